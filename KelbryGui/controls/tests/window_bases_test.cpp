// The program's window bases: layout on resize, double-buffered painting, the frames that own
// themselves, and the handled flag across nested messages.
#include <gtest/gtest.h>

#include "controls/window_bases.h"

#include <string>
#include <vector>

namespace {

// Values from WM_APP up are free for private use, so neither message collides with one the system
// sends.
const UINT WM_OUTER = WM_APP + 40;
const UINT WM_INNER = WM_APP + 41;

// A tab frame in the shape the program's frames have: one child that fills it.
class CTestChildFrame : public CExtendChildFrame<CTestChildFrame> {
public:
    HWND child = nullptr;
    int layouts = 0;
    int* destroyed;
    std::vector<std::string> log;

    explicit CTestChildFrame(int* counter) : destroyed(counter) {}
    ~CTestChildFrame() override { ++*destroyed; }

    BEGIN_MSG_MAP_EX(CTestChildFrame)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER_EX(WM_OUTER, OnOuter)
        MESSAGE_HANDLER_EX(WM_INNER, OnInner)
        CHAIN_MSG_MAP(CExtendChildFrame<CTestChildFrame>)
    END_MSG_MAP()

    bool refuse = false;

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled) {
        if (refuse) return -1;
        child =
            ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, m_hWnd, nullptr, nullptr, nullptr);
        bHandled = FALSE;
        return 0;
    }
    LRESULT OnOuter(UINT, WPARAM, LPARAM) {
        SetMsgHandled(FALSE);
        SendMessage(WM_INNER);
        return 99;
    }
    LRESULT OnInner(UINT, WPARAM, LPARAM) {
        log.push_back("inner");
        return 0;
    }

    void UpdateLayout() override {
        ++layouts;
        RECT rc;
        GetClientRect(&rc);
        ::SetWindowPos(child, nullptr, 0, 0, rc.right, rc.bottom, SWP_NOACTIVATE | SWP_NOZORDER);
    }
};

class CHost {
public:
    HWND hWnd;
    CHost() {
        hWnd = ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 50, 50, 400, 300,
                                 nullptr, nullptr, nullptr, nullptr);
    }
    ~CHost() {
        if (::IsWindow(hWnd)) ::DestroyWindow(hWnd);
    }
};

CRect ChildRect(HWND child, HWND parent) {
    CRect rc;
    ::GetWindowRect(child, &rc);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

TEST(GuiControlsWindowBases, ChildFrameLaysOutOnResizeButNotOnMinimise) {
    CHost host;
    int destroyed = 0;
    auto* frame = new CTestChildFrame(&destroyed);
    ASSERT_NE(frame->Create(host.hWnd, CRect(0, 0, 300, 200)), nullptr);
    DWORD style = frame->GetStyle();
    EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
              static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    EXPECT_TRUE(frame->GetExStyle() & WS_EX_ACCEPTFILES);

    frame->SetWindowPos(nullptr, 0, 0, 320, 180, SWP_NOZORDER);
    EXPECT_EQ(ChildRect(frame->child, *frame), CRect(0, 0, 320, 180));
    int before = frame->layouts;
    frame->SendMessage(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
    EXPECT_EQ(frame->layouts, before);
    EXPECT_EQ(ChildRect(frame->child, *frame), CRect(0, 0, 320, 180));
    ::DestroyWindow(host.hWnd);
    EXPECT_EQ(destroyed, 1);  // the frame went with its window
}

TEST(GuiControlsWindowBases, ChildFrameThatFailsToCreateStaysWithItsCaller) {
    CHost host;
    int destroyed = 0;
    auto* frame = new CTestChildFrame(&destroyed);
    frame->refuse = true;
    EXPECT_EQ(frame->Create(host.hWnd, CRect(0, 0, 10, 10)), nullptr);
    EXPECT_EQ(destroyed, 0);  // not deleted behind the caller's back
    delete frame;
    EXPECT_EQ(destroyed, 1);
}

TEST(GuiControlsWindowBases, ChildFrameNeverErasesAndPaintsThroughAMemoryBitmap) {
    CHost host;
    int destroyed = 0;
    auto* frame = new CTestChildFrame(&destroyed);
    ASSERT_NE(frame->Create(host.hWnd, CRect(0, 0, 200, 100)), nullptr);
    ::ShowWindow(frame->child, SW_HIDE);
    EXPECT_EQ(frame->SendMessage(WM_ERASEBKGND, 0, 0), 1);

    HDC sdc = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(sdc);
    HBITMAP bmp = ::CreateCompatibleBitmap(sdc, 200, 100);
    ::ReleaseDC(nullptr, sdc);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    RECT all = {0, 0, 200, 100};
    ::FillRect(mem, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    frame->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT);
    EXPECT_EQ(::GetPixel(mem, 100, 50), ::GetSysColor(COLOR_WINDOW));  // the class background
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    frame->DestroyWindow();
    EXPECT_EQ(destroyed, 1);
}

TEST(GuiControlsWindowBases, HandledFlagOfTheFrameMapSurvivesNestedMessages) {
    CHost host;
    int destroyed = 0;
    auto* frame = new CTestChildFrame(&destroyed);
    ASSERT_NE(frame->Create(host.hWnd, CRect(0, 0, 100, 100)), nullptr);
    // The handler left the message unhandled before sending another one: the default answer (0)
    // wins, not the handler's 99.
    EXPECT_EQ(frame->SendMessage(WM_OUTER), 0);
    EXPECT_EQ(frame->log, (std::vector<std::string>{"inner"}));
    frame->DestroyWindow();
}

// A page on the double-buffered page base that paints itself and deletes itself at the end.
class CTestPage : public CExtendWindowImpl<CTestPage> {
public:
    int layouts = 0;
    int* destroyed;
    explicit CTestPage(int* counter) : destroyed(counter) {}
    ~CTestPage() override { ++*destroyed; }

    BEGIN_MSG_MAP_EX(CTestPage)
        CHAIN_MSG_MAP(CExtendWindowImpl<CTestPage>)
    END_MSG_MAP()

    void UpdateLayout() override { ++layouts; }
    void OnFinalMessage(HWND hWnd) override { DeleteOnFinalMessage(hWnd); }
    void DoPaint(CDCHandle dc) {
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, RGB(10, 200, 30));
    }
};

TEST(GuiControlsWindowBases, PageLaysOutPaintsItselfAndMayOwnItself) {
    CHost host;
    int destroyed = 0;
    auto* page = new CTestPage(&destroyed);
    ASSERT_NE(page->Create(host.hWnd, CRect(10, 10, 110, 60)), nullptr);
    int before = page->layouts;
    page->SetWindowPos(nullptr, 0, 0, 150, 80, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(page->layouts, before + 1);
    page->SendMessage(WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(page->layouts, before + 1);

    HDC sdc = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(sdc);
    HBITMAP bmp = ::CreateCompatibleBitmap(sdc, 150, 80);
    ::ReleaseDC(nullptr, sdc);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    page->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT);
    EXPECT_EQ(::GetPixel(mem, 75, 40), RGB(10, 200, 30));
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);

    ::DestroyWindow(host.hWnd);
    EXPECT_EQ(destroyed, 1);
}

// A double-buffered superclass of STATIC with its own class attributes, deleted through the
// message-map interface.
class CTestLabel : public CDoubleBufferWindowImplSafe<CTestLabel, CStatic> {
public:
    DECLARE_WND_SUPERCLASS_EX(L"TorvaneTestLabel", L"STATIC", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)
    int* destroyed;
    explicit CTestLabel(int* counter) : destroyed(counter) {}
    ~CTestLabel() override { ++*destroyed; }
    BEGIN_MSG_MAP_EX(CTestLabel)
        CHAIN_MSG_MAP(CDoubleBufferWindowImplSafe<CTestLabel, CStatic>)
    END_MSG_MAP()
};

TEST(GuiControlsWindowBases, DoubleBufferedLabelIsASuperclassWithTheDeclaredClass) {
    CHost host;
    int destroyed = 0;
    auto* label = new CTestLabel(&destroyed);
    ASSERT_NE(label->Create(host.hWnd, CRect(0, 0, 80, 20), L"标签"), nullptr);
    wchar_t cls[64] = {};
    ::GetClassNameW(*label, cls, 64);
    EXPECT_STREQ(cls, L"TorvaneTestLabel");
    EXPECT_EQ(label->GetWindowTextString(), L"标签");
    EXPECT_EQ(label->SendMessage(WM_ERASEBKGND, 0, 0), 1);
    HWND hWnd = *label;
    ATL::CMessageMap* asMap = label;
    delete asMap;  // the deleting destructor is virtual; the window goes too
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(::IsWindow(hWnd));
}

}  // namespace
