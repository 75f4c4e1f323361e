// Modal and modeless dialogs from dialog templates.
#include <gtest/gtest.h>

#include "test_dialogs.h"
#include "test_support.h"

#include <string>

using atlwtl_test::PumpUntil;

namespace {

// Drives one dialog class built from a template through CDialogImpl, first modal and then
// modeless, and checks what happens when the template is missing. The tests set flags on the
// object before its window exists, and the message map handlers read them and record what arrived.
// The modal run ends itself through a posted button click; the modeless runs end through a posted
// cancel command or the object's destructor. finals and m_hWnd then show whether teardown
// completed.
const UINT WM_ASK = WM_APP + 30;

class CAskDialog : public CDialogImpl<CAskDialog> {
public:
    enum { IDD = IDD_ATLWTL_TEST };
    LPARAM initParam = 0;
    int finals = 0;
    bool endFromInit = false;

    BEGIN_MSG_MAP(CAskDialog)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_ASK, OnAsk)
        COMMAND_ID_HANDLER(IDOK, OnClose)
        COMMAND_ID_HANDLER(IDCANCEL, OnClose)
        COMMAND_ID_HANDLER(IDC_ATLWTL_BUTTON, OnButton)
    END_MSG_MAP()

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&) {
        initParam = lParam;
        ::SetWindowLongPtrW(m_hWnd, DWLP_USER, 100);  // the dialog's user word is free for the program
        if (endFromInit) ::PostMessageW(GetDlgItem(IDC_ATLWTL_BUTTON), BM_CLICK, 0, 0);
        return TRUE;
    }
    LRESULT OnAsk(UINT, WPARAM wParam, LPARAM, BOOL&) { return static_cast<LRESULT>(wParam * 2); }
    LRESULT OnButton(WORD, WORD, HWND, BOOL&) {
        EndDialog(1234);
        return 0;
    }
    LRESULT OnClose(WORD, WORD wID, HWND, BOOL&) {
        if (m_bModalForTest) EndDialog(wID);
        else DestroyWindow();
        return 0;
    }
    void OnFinalMessage(HWND) override { ++finals; }
    bool m_bModalForTest = false;
};

TEST(PlatformAtlWtlDialog, ModalDialogRunsUntilEndDialogAndReturnsItsResult) {
    CAskDialog dlg;
    dlg.endFromInit = true;
    dlg.m_bModalForTest = true;
    EXPECT_EQ(dlg.DoModal(nullptr, 0x5150), 1234);
    EXPECT_EQ(dlg.initParam, 0x5150);
    EXPECT_EQ(dlg.finals, 1);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(PlatformAtlWtlDialog, ModelessDialogAnswersThroughItsMapAndGoesAwayOnDestroy) {
    CAskDialog dlg;
    HWND hWnd = dlg.Create(nullptr, 77);
    ASSERT_NE(hWnd, nullptr);
    EXPECT_EQ(dlg.initParam, 77);
    // A handled message answers with the handler's result (through DWLP_MSGRESULT).
    EXPECT_EQ(::SendMessageW(hWnd, WM_ASK, 21, 0), 42);
    EXPECT_EQ(::GetWindowLongPtrW(hWnd, DWLP_USER), 100);
    wchar_t text[64] = {};
    ::GetDlgItemTextW(hWnd, IDC_ATLWTL_BUTTON, text, 64);
    EXPECT_STREQ(text, L"确定结束");
    ::ShowWindow(hWnd, SW_SHOW);
    ::PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(PumpUntil([&] { return dlg.finals == 1; }));
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(PlatformAtlWtlDialog, ModelessDialogObjectDestroyedFirstClosesTheDialog) {
    HWND hWnd;
    {
        CAskDialog dlg;
        hWnd = dlg.Create(nullptr);
        ASSERT_NE(hWnd, nullptr);
    }
    EXPECT_FALSE(::IsWindow(hWnd));
}

TEST(PlatformAtlWtlDialog, MissingTemplateFailsCleanly) {
    class CMissing : public CDialogImpl<CMissing> {
    public:
        enum { IDD = 9999 };
        BEGIN_MSG_MAP(CMissing)
        END_MSG_MAP()
    };
    CMissing dlg;
    EXPECT_EQ(dlg.DoModal(nullptr), -1);
    EXPECT_EQ(dlg.Create(nullptr), nullptr);
    // No stale creation record: an ordinary window created next is untouched.
    HWND plain = ::CreateWindowExW(0, L"STATIC", L"x", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(plain, nullptr);
    ::DestroyWindow(plain);
}

}  // namespace
