// The sample frame: a top-level frame whose client is a tabbed child window with two views, a
// command bar for its popup menu, a modeless and a modal dialog and the skinned message box, all
// running in one message loop with a filter and an idle handler. A script on a thread timer
// plays the user; its steps also run inside the modal loops of menus and dialogs.
#include <gtest/gtest.h>

#include <atlwtl/atlwtl.h>
#include <skins/skins.h>
#include <wtlext/commandbar.h>
#include <wtlext/tabbedframe.h>

#include "sample_resource.h"
#include "test_support.h"

#include <string>
#include <vector>

namespace {

// The three ids must stay consecutive, with DETAILS lowest and LOCATE highest: the view catches
// them as one range, 2001 to 2003.
const WORD ID_SAMPLE_DETAILS = 2001;
const WORD ID_SAMPLE_SEARCH = 2002;
const WORD ID_SAMPLE_LOCATE = 2003;

class CSampleView : public CWindowImpl<CSampleView>, public CDoubleBufferImpl<CSampleView> {
public:
    DECLARE_WND_CLASS_EX(L"TorvaneSampleView", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    const wchar_t* m_title;
    COLORREF m_top, m_bottom;
    std::vector<WORD> commands;
    std::vector<UINT> reflected;

    CSampleView(const wchar_t* title, COLORREF top, COLORREF bottom) : m_title(title), m_top(top), m_bottom(bottom) {}

    BEGIN_MSG_MAP(CSampleView)
        COMMAND_RANGE_HANDLER(ID_SAMPLE_DETAILS, ID_SAMPLE_LOCATE, OnCommand)
        MESSAGE_HANDLER(OCM_NOTIFY, OnReflectedNotify)
        CHAIN_MSG_MAP(CDoubleBufferImpl<CSampleView>)
    END_MSG_MAP()

    LRESULT OnCommand(WORD, WORD id, HWND, BOOL&) {
        commands.push_back(id);
        return 0;
    }
    LRESULT OnReflectedNotify(UINT, WPARAM, LPARAM lParam, BOOL&) {
        reflected.push_back(reinterpret_cast<LPNMHDR>(lParam)->code);
        return 1;
    }

    // Tells the parent (the tab host) something, as a control would.
    LRESULT Notify(UINT code) {
        NMHDR nm = {m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), code};
        return ::SendMessageW(GetParent(), WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
    }

    void DoPaint(CDCHandle dc) {
        CRect rc;
        GetClientRect(&rc);
        dc.GradientFillRect(rc, m_top, m_bottom, true);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(0x20, 0x40, 0x70));
        HFONT old = dc.SelectFont(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
        CRect text = rc;
        text.DeflateRect(16, 16);
        CString caption;
        caption.Format(L"%s视图：%d 个命令", m_title, static_cast<int>(commands.size()));
        dc.DrawText(caption, -1, &text, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        dc.SelectFont(old);
    }
};

class CSampleDialog : public CDialogImpl<CSampleDialog> {
public:
    enum { IDD = IDD_SAMPLE_DIALOG };
    bool modal = false;
    int finals = 0;

    BEGIN_MSG_MAP(CSampleDialog)
        COMMAND_ID_HANDLER(IDOK, OnClose)
        COMMAND_ID_HANDLER(IDCANCEL, OnClose)
    END_MSG_MAP()

    LRESULT OnClose(WORD, WORD id, HWND, BOOL&) {
        if (modal) EndDialog(id);
        else DestroyWindow();
        return 0;
    }
    void OnFinalMessage(HWND) override { ++finals; }
};

class CSampleFrame : public CFrameWindowImpl<CSampleFrame>, public CMessageFilter, public CIdleHandler {
public:
    DECLARE_FRAME_WND_CLASS_EX(L"TorvaneSampleFrame", 0, CS_HREDRAW | CS_VREDRAW, -1)

    CTabbedChildWindow<> m_host;
    CSampleView m_processes{L"进程", RGB(0xF4, 0xF8, 0xFD), RGB(0xC8, 0xDC, 0xF4)};
    CSampleView m_cloud{L"云查杀", RGB(0xFD, 0xFB, 0xF0), RGB(0xE9, 0xF0, 0xC8)};
    CCommandBarXPCtrl m_bar;
    CSampleDialog m_modeless;
    int filtered = 0;
    int idles = 0;

    BOOL PreTranslateMessage(MSG* pMsg) override {
        ++filtered;
        if (CFrameWindowImpl<CSampleFrame>::PreTranslateMessage(pMsg)) return TRUE;
        if (m_modeless.m_hWnd != nullptr && ::IsDialogMessageW(m_modeless, pMsg)) return TRUE;
        return m_host.IsWindow() && m_host.SendMessage(WM_FORWARDMSG, 0, reinterpret_cast<LPARAM>(pMsg)) != 0;
    }
    BOOL OnIdle() override {
        ++idles;
        return FALSE;
    }

    BEGIN_MSG_MAP(CSampleFrame)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
        CHAIN_MSG_MAP(CFrameWindowImpl<CSampleFrame>)
        REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
        CMessageLoop* loop = CAppModule::FindMessageLoop();
        if (loop == nullptr) return -1;
        loop->AddMessageFilter(this);
        loop->AddIdleHandler(this);

        m_bar.Create(m_hWnd, rcDefault, nullptr, 0x5600184C);
        m_bar.Prepare();
        const COLORREF colors[14] = {0xBEA069, 0xF8E7D4, 0xF4CE9E, 0xAD6807, 0xAD6807, 0x00FFFF, 0x0000FF,
                                     0x969696, 0x7F4716, 0xFFFFFF, 0x0000FF, 0xFFFFFF, 0xFBF7F2, 0xC8C8C8};
        m_bar.SetMenuColors(colors, 14);
        if (m_bar.GetImageList() == nullptr)
            m_bar.SetImageList(static_cast<HIMAGELIST>(skins_Queryobject(SKIN_OBJ_MENU_IMAGES)));
        m_bar.SetCommandImage(ID_SAMPLE_DETAILS, 9);
        m_bar.SetCommandImage(ID_SAMPLE_SEARCH, 14);
        m_bar.SetCommandImage(ID_SAMPLE_LOCATE, 15);

        m_host.SetReflectNotifications(true);
        m_host.Create(m_hWnd, rcDefault, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        m_host.ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
        const DWORD viewStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
        m_processes.Create(m_host, rcDefault, nullptr, viewStyle, 0, 1U);
        m_cloud.Create(m_host, rcDefault, nullptr, viewStyle, 0, 2U);
        m_host.AddTab(m_processes, L"进程");
        m_host.AddTab(m_cloud, L"云查杀");
        m_host.DisplayTab(m_processes);
        m_hWndClient = m_host;
        SetWindowText(L"Torvane进程管家 — 示例");
        return 0;
    }

    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
        if (CMessageLoop* loop = CAppModule::FindMessageLoop()) {
            loop->RemoveMessageFilter(this);
            loop->RemoveIdleHandler(this);
        }
        bHandled = FALSE;  // the frame base ends the loop
        return 0;
    }

    // Every command goes to the tab host, which hands it to the displayed view.
    LRESULT OnCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL&) {
        return m_host.IsWindow() ? m_host.SendMessage(uMsg, wParam, lParam) : 0;
    }
};

// ---- the script ------------------------------------------------------------------------------

BOOL CALLBACK FindVisibleOfClass(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<std::pair<const wchar_t*, HWND>*>(param);
    wchar_t cls[32] = {};
    ::GetClassNameW(window, cls, 32);
    if (lstrcmpW(cls, search->first) == 0 && ::IsWindowVisible(window)) {
        search->second = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindThreadWindow(const wchar_t* cls) {
    std::pair<const wchar_t*, HWND> search(cls, nullptr);
    ::EnumThreadWindows(::GetCurrentThreadId(), FindVisibleOfClass, reinterpret_cast<LPARAM>(&search));
    return search.second;
}

struct Shot {
    std::wstring name;
    bool saved = false;
};

// What a modal helper does once its window shows: save a picture, then press keys or a button.
struct ModalDriver {
    const wchar_t* windowClass = nullptr;
    Shot* shot = nullptr;
    std::vector<WPARAM> keys;         // for menus
    const wchar_t* button = nullptr;  // for dialogs: the text of the button to press
    bool seen = false;
    bool found = false;
};
// A timer callback without a window gets no user pointer, so the driver is reached through this
// global. It points to a local of the running step and must be cleared before that step returns.
ModalDriver* g_driver = nullptr;

void SaveShot(HWND window, Shot* shot) {
    if (shot == nullptr) return;
    shot->saved = atlwtl_test::SaveWindowShot(window, shot->name);
}

void CALLBACK DriveModal(HWND, UINT, UINT_PTR timer, DWORD) {
    if (g_driver == nullptr) {
        ::KillTimer(nullptr, timer);
        return;
    }
    HWND window = FindThreadWindow(g_driver->windowClass);
    if (window == nullptr) return;  // not up yet
    if (!g_driver->seen) {
        g_driver->seen = true;  // give it one more tick to paint itself
        return;
    }
    ::KillTimer(nullptr, timer);
    g_driver->found = true;
    SaveShot(window, g_driver->shot);
    for (WPARAM key : g_driver->keys) {
        ::PostMessageW(window, WM_KEYDOWN, key, 0);
        ::PostMessageW(window, WM_KEYUP, key, 0xC0000000);
    }
    if (g_driver->button != nullptr) {
        HWND button = ::FindWindowExW(window, nullptr, L"Button", g_driver->button);
        if (button != nullptr) ::PostMessageW(button, BM_CLICK, 0, 0);
    }
}

struct Scenario {
    CSampleFrame* frame = nullptr;
    int step = 0;
    bool busy = false;
    bool finished = false;
    UINT_PTR timer = 0;

    Shot processesShot{L"sample_frame_processes.bmp"};
    Shot cloudShot{L"sample_frame_cloud.bmp"};
    Shot menuShot{L"sample_frame_menu.bmp"};
    Shot modelessShot{L"sample_frame_modeless.bmp"};
    Shot modalShot{L"sample_frame_modal.bmp"};
    Shot boxShot{L"sample_frame_messagebox.bmp"};

    LRESULT reflectedAnswer = 0;
    int menuReturned = -1;
    int menuSent = -1;
    bool menuFound = false;
    int idlesBeforeModal = -1;
    INT_PTR modalResult = 0;
    HRESULT boxResult = E_UNEXPECTED;
    int boxPressed = -1;

    int Track(const std::vector<WPARAM>& keys, UINT flags) {
        ModalDriver driver;
        driver.windowClass = L"#32768";
        driver.keys = keys;
        driver.shot = (flags & TPM_RETURNCMD) ? &menuShot : nullptr;
        g_driver = &driver;
        ::SetTimer(nullptr, 0, 150, DriveModal);
        CRect rc;
        frame->m_host.GetWindowRect(&rc);
        int result = frame->m_bar.TrackPopupMenu(menu, flags | TPM_LEFTALIGN | TPM_TOPALIGN, rc.left + 60, rc.top + 60);
        menuFound = menuFound || driver.found;
        g_driver = nullptr;
        return result;
    }

    void Next() {
        switch (step++) {
            case 0:
                SaveShot(*frame, &processesShot);
                // Commands reach the displayed view only.
                frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_SAMPLE_DETAILS, 0), 0);
                frame->m_host.DisplayTab(frame->m_cloud);
                frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_SAMPLE_SEARCH, 0), 0);
                frame->m_cloud.Invalidate();
                break;
            case 1:
                SaveShot(*frame, &cloudShot);
                reflectedAnswer = frame->m_cloud.Notify(NM_CLICK);
                break;
            case 2:
                menu = ::CreatePopupMenu();
                ::AppendMenuW(menu, MF_STRING, ID_SAMPLE_DETAILS, L"进程详细信息");
                ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
                ::AppendMenuW(menu, MF_STRING, ID_SAMPLE_SEARCH, L"百度一下此进程");
                ::AppendMenuW(menu, MF_STRING, ID_SAMPLE_LOCATE, L"定位文件");
                menuReturned = Track({VK_DOWN, VK_DOWN, VK_RETURN}, TPM_RETURNCMD);  // the separator is skipped
                // Without TPM_RETURNCMD the choice travels as WM_COMMAND: frame, tab host, displayed view.
                menuSent = Track({VK_DOWN, VK_RETURN}, 0);
                ::DestroyMenu(menu);
                break;
            case 3:
                frame->m_modeless.Create(*frame);
                frame->m_modeless.ShowWindow(SW_SHOW);
                break;
            case 4:
                SaveShot(frame->m_modeless, &modelessShot);
                ::PostMessageW(frame->m_modeless.GetDlgItem(IDOK), BM_CLICK, 0, 0);
                break;
            case 5: {
                idlesBeforeModal = frame->idles;
                ModalDriver driver;
                driver.windowClass = L"#32770";
                driver.shot = &modalShot;
                driver.button = L"取消";
                g_driver = &driver;
                ::SetTimer(nullptr, 0, 150, DriveModal);
                CSampleDialog dialog;
                dialog.modal = true;
                modalResult = dialog.DoModal(*frame);
                g_driver = nullptr;
                break;
            }
            case 6: {
                ModalDriver driver;
                driver.windowClass = L"#32770";
                driver.shot = &boxShot;
                driver.button = L"否";
                g_driver = &driver;
                ::SetTimer(nullptr, 0, 200, DriveModal);
                const TaskCommonButton buttons[] = {{6, L"是"}, {7, L"否"}};
                boxResult = TaskCommonDialogDef(*frame, nullptr, L"Torvane进程管家", L"结束进程",
                                                L"终止一个进程将可能造成未保存的数据丢失。\r\n您确定要继续吗?", buttons,
                                                2, 6, SKIN_DLGICON_QUESTION, &boxPressed);
                g_driver = nullptr;
                break;
            }
            default:
                finished = true;
                ::KillTimer(nullptr, timer);
                frame->DestroyWindow();  // the frame's WM_DESTROY ends the loop
                break;
        }
    }

    HMENU menu = nullptr;
};
Scenario* g_scenario = nullptr;

void CALLBACK RunStep(HWND, UINT, UINT_PTR, DWORD) {
    // Modal loops of earlier steps dispatch this timer too: one step at a time.
    if (g_scenario == nullptr || g_scenario->busy || g_scenario->finished) return;
    g_scenario->busy = true;
    g_scenario->Next();
    g_scenario->busy = false;
}

bool g_watchdogFired = false;
void CALLBACK Watchdog(HWND, UINT, UINT_PTR timer, DWORD) {
    ::KillTimer(nullptr, timer);
    g_watchdogFired = true;
    ::PostQuitMessage(99);
}

TEST(PlatformSampleFrame, FrameTabsMenusDialogsAndMessageBoxInOneLoop) {
    skins_InitModule(::GetModuleHandleW(nullptr), L"blue");
    CAppModule module;
    ASSERT_EQ(module.Init(nullptr, ::GetModuleHandleW(nullptr)), S_OK);
    CMessageLoop loop;
    module.AddMessageLoop(&loop);

    CSampleFrame frame;
    ASSERT_NE(frame.Create(nullptr, CRect(80, 60, 720, 500)), nullptr);
    frame.ShowWindow(SW_SHOWNORMAL);
    frame.UpdateWindow();
    frame.SetForegroundWindow();

    Scenario scenario;
    scenario.frame = &frame;
    g_scenario = &scenario;
    scenario.timer = ::SetTimer(nullptr, 0, 250, RunStep);
    UINT_PTR watchdog = ::SetTimer(nullptr, 0, 60000, Watchdog);

    const int exitCode = loop.Run();

    ::KillTimer(nullptr, watchdog);
    ::KillTimer(nullptr, scenario.timer);
    g_scenario = nullptr;
    module.RemoveMessageLoop();
    module.Term();

    ASSERT_FALSE(g_watchdogFired) << "the script stopped at step " << scenario.step;
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(frame.m_hWnd, nullptr);
    EXPECT_EQ(loop.GetMessageFilterCount(), 0);
    EXPECT_EQ(loop.GetIdleHandlerCount(), 0);

    // Commands: each reached the view that was displayed, and no other.
    EXPECT_EQ(frame.m_processes.commands, (std::vector<WORD>{ID_SAMPLE_DETAILS}));
    EXPECT_EQ(frame.m_cloud.commands, (std::vector<WORD>{ID_SAMPLE_SEARCH, ID_SAMPLE_DETAILS}));
    // The notification came back to the view that sent it.
    EXPECT_EQ(frame.m_cloud.reflected, (std::vector<UINT>{static_cast<UINT>(NM_CLICK)}));
    EXPECT_TRUE(frame.m_processes.reflected.empty());
    EXPECT_EQ(scenario.reflectedAnswer, 1);

    EXPECT_TRUE(scenario.menuFound);
    EXPECT_EQ(scenario.menuReturned, ID_SAMPLE_SEARCH);
    EXPECT_NE(scenario.menuSent, 0);

    EXPECT_EQ(frame.m_modeless.finals, 1);
    EXPECT_EQ(scenario.modalResult, IDCANCEL);
    EXPECT_EQ(scenario.boxResult, S_OK);
    EXPECT_EQ(scenario.boxPressed, 7);

    EXPECT_GT(frame.filtered, 0);
    EXPECT_GT(scenario.idlesBeforeModal, 0);

    for (const Shot* shot : {&scenario.processesShot, &scenario.cloudShot, &scenario.menuShot, &scenario.modelessShot,
                             &scenario.modalShot, &scenario.boxShot})
        EXPECT_TRUE(shot->saved) << std::string(shot->name.begin(), shot->name.end());
}

}  // namespace
