// The cloud-scan frame: its pages and commands, and files dropped as WM_DROPFILES and through
// OLE, which reach the single-file scan.
#include <gtest/gtest.h>

#include "app/cloud_handover.h"
#include "cloud/cloudscan_frame.h"
#include "cloud/tests/cloudscan_test_support.h"
#include "shell/run.h"

#include <commctrl.h>
#include <shlobj.h>

#include <cstring>

using namespace cloudtest;

namespace {

// A DROPFILES block with the paths, as the shell hands it over.
HGLOBAL MakeDropBlock(const std::vector<std::wstring>& paths) {
    // The count starts at one for the empty string that ends the list, and each path adds its
    // length plus its own terminator. For "a" and "bc" that gives 1 + 2 + 3 = 6 units.
    size_t units = 1;
    for (const std::wstring& path : paths) units += path.size() + 1;
    // The zero fill is what ends the list: the loop below copies each path with its terminator but
    // writes no extra one after the last. It also leaves the drop point at 0,0.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + units * sizeof(wchar_t));
    auto* block = static_cast<DROPFILES*>(GlobalLock(memory));
    // pFiles is an offset in bytes from the start of the block, so the header's size puts the text
    // directly behind it, where `block + 1` points.
    block->pFiles = sizeof(DROPFILES);
    block->fWide = TRUE;
    auto* text = reinterpret_cast<wchar_t*>(block + 1);
    for (const std::wstring& path : paths) {
        std::memcpy(text, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
        text += path.size() + 1;
    }
    GlobalUnlock(memory);
    // The block passes to the caller. The tests free none themselves: it travels on in
    // WM_DROPFILES or in a storage medium, and the receiver releases it.
    return memory;
}

// A data object with one format at most: CF_HDROP over the given paths, or some text.
class TestDataObject : public IDataObject {
public:
    // With files set to false, QueryGetData refuses whatever it is asked, so the object stands for
    // a drag that offers no files.
    explicit TestDataObject(std::vector<std::wstring> paths, bool files = true)
        : paths_(std::move(paths)), files_(files) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed because the objects live on a test's stack: their scope ends them, and
    // a Release must not delete anything.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override {
        // Asking QueryGetData here keeps the two in step: a format that was refused is not
        // delivered either.
        if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = MakeDropBlock(paths_);
        // With no pUnkForRelease, ReleaseStgMedium frees the handle itself. Each call therefore
        // hands out a block of its own.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC* format) override {
        // tymed is a bit mask, so a caller that accepts several media still matches as long as
        // global memory is among them.
        return files_ && format && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) ? S_OK
                                                                                                   : DV_E_FORMATETC;
    }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    std::vector<std::wstring> paths_;
    bool files_;
};

// OLE and the dialog class are set up once for the suite, while each test gets its own host
// window, message loop and frame. OleInitialize has to come before any RegisterDragDrop on this
// thread, and the frame registers its scan page as a drop target.
class GuiCloudscanFrame : public testing::Test {
protected:
    static void SetUpTestSuite() {
        rtlInitializeBaseLibrary();
        OleInitialize(nullptr);
        RegisterTorvaneDialogClass(GetModuleHandleW(nullptr));
    }
    static void TearDownTestSuite() { OleUninitialize(); }

    void SetUp() override {
        loop_ = std::make_unique<WTL::CMessageLoop>();
        module_.AddMessageLoop(loop_.get());
        host_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 900, 600, nullptr,
                                nullptr, nullptr, nullptr);
        SetMainWindow(host_);  // the hand-over goes through the main window
        // As the factory makes it, with the object at hand (the frame deletes itself).
        frame_ = new CCloudscanFrame;
        window_ = frame_->Create(host_, RECT{0, 0, 900, 600}, nullptr, 0, WS_EX_ACCEPTFILES);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        // A test may have destroyed the frame already, as the last one does. From then on frame_
        // dangles, so the check goes by the window handle.
        if (::IsWindow(window_)) ::DestroyWindow(window_);
        SetMainWindow(nullptr);
        DestroyWindow(host_);
        // The module maps this thread to a bare pointer, so the loop is taken off the map before
        // it is deleted.
        module_.RemoveMessageLoop();
        loop_.reset();
    }
    CCloudsecScanView& ScanPage() { return frame_->ScanPage(); }

    RecordedEffects effects_;
    WTL::CAppModule module_;
    std::unique_ptr<WTL::CMessageLoop> loop_;
    HWND host_ = nullptr;
    HWND window_ = nullptr;
    CCloudscanFrame* frame_ = nullptr;
    TempFile first_{L"dropped first.exe", "MZ first"};
    TempFile second_{L"dropped second.exe", "MZ second"};
};

TEST_F(GuiCloudscanFrame, OpensOnTheGlobalScanAndSwitchesOnTheRibbonCommands) {
    ASSERT_NE(frame_->GlobalPage(), nullptr);
    EXPECT_EQ(frame_->DisplayedPage(), frame_->GlobalPage());
    ::SendMessageW(window_, WM_COMMAND, ID_VIEW_CLOUD_HISTORY, 0);
    EXPECT_EQ(frame_->DisplayedPage(), frame_->HistoryPage().m_hWnd);
    ::SendMessageW(window_, WM_COMMAND, ID_VIEW_CLOUD_GLOBAL_SCAN, 0);
    EXPECT_EQ(frame_->DisplayedPage(), frame_->GlobalPage());
    EXPECT_TRUE(::IsWindowVisible(frame_->GlobalPage()));
    ::SendMessageW(window_, WM_COMMAND, ID_VIEW_CLOUD_SCAN, 0);
    EXPECT_EQ(frame_->DisplayedPage(), ScanPage().m_hWnd);
    EXPECT_TRUE(ScanPage().IsWindowVisible());
    // Switching has to hide the page that was left, not just show the new one on top of it.
    EXPECT_FALSE(frame_->HistoryPage().IsWindowVisible());

    // SetUp passes WS_EX_ACCEPTFILES by hand, so the factory's own window is checked separately
    // for the style.
    HWND made = CreateCloudscanFrame(host_);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(GetWindowLongW(made, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
    ::DestroyWindow(made);
}

TEST_F(GuiCloudscanFrame, DroppedFilesGoToTheScanLastFirst) {
    // Two files: the last starts the scan, the first meets the busy dialog.
    HGLOBAL drop = MakeDropBlock({first_.Path(), second_.Path()});
    ::SendMessageW(window_, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    // SendMessage returns after the whole drop was handled, so no pumping is needed: the second
    // file is still the current one although the first was offered after it.
    EXPECT_EQ(ScanPage().CurrentPath(), second_.Path());
    ASSERT_EQ(Record().asked.size(), 1u);
    EXPECT_NE(Record().asked[0].find(L"dropped second.exe 正在扫描中"), std::wstring::npos);

    // A path longer than a path may be reaches the scan whole, which refuses it: never cut.
    ScanPage().SendMessage(WM_COMMAND, MAKEWPARAM(CCloudsecScanView::kButtonId, BN_CLICKED), 0);  // cancel
    Record().asked.clear();
    // Takes off the four characters of ".exe", adds 300 letters and puts the extension back, which
    // is beyond MAX_PATH (260) however short the temporary folder is.
    const std::wstring tooLong = first_.Path().substr(0, first_.Path().size() - 4) + std::wstring(300, L'x') + L".exe";
    ::SendMessageW(window_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDropBlock({tooLong})), 0);
    EXPECT_TRUE(ScanPage().CurrentPath().empty());
    ASSERT_EQ(Record().asked.size(), 1u);
    EXPECT_NE(Record().asked[0].find(L"路径过长"), std::wstring::npos);
}

TEST_F(GuiCloudscanFrame, OleDropOfFilesIsACopyAndAnythingElseIsRefused) {
    // The interface is called directly, so no real drag or mouse movement takes part.
    IDropTarget* target = frame_;
    TestDataObject files({first_.Path()});
    TestDataObject text({}, false);
    POINTL point = {10, 10};
    // Whatever the source allows (a move only here), files are copied and nothing else taken.
    DWORD effect = DROPEFFECT_MOVE;
    // A refusal shows in the effect, not in the return value: the call succeeds and sets
    // DROPEFFECT_NONE.
    EXPECT_EQ(target->DragEnter(&text, MK_LBUTTON, point, &effect), S_OK);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_NONE);
    // The effect goes in as what the source allows and comes out as the answer, so it is set anew
    // before each call.
    effect = DROPEFFECT_MOVE;
    EXPECT_EQ(target->Drop(&text, MK_LBUTTON, point, &effect), S_OK);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_NONE);
    EXPECT_TRUE(ScanPage().CurrentPath().empty());

    effect = DROPEFFECT_MOVE;
    EXPECT_EQ(target->DragEnter(&files, MK_LBUTTON, point, &effect), S_OK);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_COPY);
    // DragOver is handed no data object, so this checks the answer that carries over from the
    // DragEnter just before.
    effect = DROPEFFECT_MOVE | DROPEFFECT_LINK;
    EXPECT_EQ(target->DragOver(MK_LBUTTON, point, &effect), S_OK);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_COPY);
    effect = DROPEFFECT_MOVE;
    EXPECT_EQ(target->Drop(&files, MK_LBUTTON, point, &effect), S_OK);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_COPY);
    EXPECT_EQ(ScanPage().CurrentPath(), first_.Path());

    void* object = nullptr;
    EXPECT_EQ(target->QueryInterface(IID_IDropTarget, &object), S_OK);
    EXPECT_EQ(object, static_cast<void*>(target));
    // object still holds the pointer from the successful query, so the null check that follows
    // proves that a failed query clears it.
    EXPECT_EQ(target->QueryInterface(IID_IDataObject, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}

TEST_F(GuiCloudscanFrame, ScanPageIsADropTargetUntilTheFrameGoes) {
    HWND page = ScanPage().m_hWnd;
    TestDataObject files({first_.Path()});
    // A second registration fails while the frame's stands.
    EXPECT_EQ(RegisterDragDrop(page, frame_), DRAGDROP_E_ALREADYREGISTERED);
    // The frame revokes it in WM_DESTROY, while its page still exists: seen from the page.
    struct Probe {
        static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                     DWORD_PTR data) {
            // RevokeDragDrop succeeds while a registration stands, so its result tells whether the
            // frame had already taken its own away.
            if (message == WM_DESTROY) *reinterpret_cast<HRESULT*>(data) = RevokeDragDrop(window);
            return DefSubclassProc(window, message, wParam, lParam);
        }
    };
    // S_FALSE marks a probe that did not run: the final comparison then fails instead of passing
    // by accident.
    HRESULT revokeAtPageDestroy = S_FALSE;
    SetWindowSubclass(page, Probe::Proc, 1, reinterpret_cast<DWORD_PTR>(&revokeAtPageDestroy));
    ::DestroyWindow(window_);
    // A parent gets WM_DESTROY before its children, so by the time the page sees the message the
    // frame's handler has run.
    EXPECT_EQ(revokeAtPageDestroy, DRAGDROP_E_NOTREGISTERED);
}

}  // namespace
