// The message loop: filters, idle handlers, the frame that ends the loop, the module's table of
// loops per thread.
#include <gtest/gtest.h>

#include "test_support.h"

#include <string>
#include <thread>
#include <vector>

namespace {

// Runs a real CMessageLoop with a frame window and records which filters, idle handlers and map
// entries the messages reach. A timer starts the chain: OnTimer posts step 1, step 1 posts
// WM_SWALLOW and step 2, and step 2 destroys the frame, which ends Run. The filters share one log,
// so their relative order can be compared, while the frame keeps its own list of what was
// dispatched. Other tests call the idle handling directly and check how a child frame arranges its
// windows.
const UINT WM_SWALLOW = WM_APP + 20;
const UINT WM_STEP = WM_APP + 21;

class CRecordingFilter : public CMessageFilter {
public:
    const char* name;
    UINT swallow;
    std::vector<std::string>* log;
    CMessageLoop* loop = nullptr;
    bool removeSelf = false;
    CRecordingFilter(const char* n, UINT s, std::vector<std::string>* l) : name(n), swallow(s), log(l) {}
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message != WM_SWALLOW && pMsg->message != WM_STEP) return FALSE;
        log->push_back(name);
        if (removeSelf && loop) loop->RemoveMessageFilter(this);
        return pMsg->message == swallow;
    }
};

class CCountingIdle : public CIdleHandler {
public:
    int calls = 0;
    BOOL OnIdle() override {
        ++calls;
        return FALSE;
    }
};

// A top-level frame that records what reached it and drives the test from a timer.
class CTestFrame : public CFrameWindowImpl<CTestFrame> {
public:
    std::vector<std::string> dispatched;
    CCountingIdle* idle = nullptr;
    int idleAtFirstStep = -1;

    BEGIN_MSG_MAP(CTestFrame)
        MESSAGE_HANDLER(WM_SWALLOW, OnSwallow)
        MESSAGE_HANDLER(WM_STEP, OnStep)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        CHAIN_MSG_MAP(CFrameWindowImpl<CTestFrame>)
    END_MSG_MAP()

    LRESULT OnSwallow(UINT, WPARAM, LPARAM, BOOL&) {
        dispatched.push_back("swallow");
        return 0;
    }
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&) {
        KillTimer(1);
        PostMessage(WM_STEP, 1);
        return 0;
    }
    LRESULT OnStep(UINT, WPARAM wParam, LPARAM, BOOL&) {
        dispatched.push_back("step" + std::to_string(wParam));
        if (wParam == 1) {
            idleAtFirstStep = idle ? idle->calls : -1;
            PostMessage(WM_SWALLOW);
            PostMessage(WM_STEP, 2);
        } else {
            DestroyWindow();  // a top-level frame ends the loop
        }
        return 0;
    }
};

TEST(PlatformAtlWtlLoop, FiltersIdleHandlersAndTheFrameThatEndsTheLoop) {
    CAppModule module;
    ASSERT_EQ(module.Init(nullptr, ::GetModuleHandleW(nullptr)), S_OK);
    CMessageLoop loop;
    ASSERT_TRUE(module.AddMessageLoop(&loop));
    EXPECT_FALSE(module.AddMessageLoop(&loop));  // one per thread
    EXPECT_EQ(module.GetMessageLoop(), &loop);
    EXPECT_EQ(CAppModule::FindMessageLoop(), &loop);

    std::vector<std::string> filterLog;
    CRecordingFilter older("older", 0, &filterLog);
    CRecordingFilter newer("newer", WM_SWALLOW, &filterLog);
    CRecordingFilter once("once", 0, &filterLog);
    once.loop = &loop;
    once.removeSelf = true;
    ASSERT_TRUE(loop.AddMessageFilter(&older));
    ASSERT_TRUE(loop.AddMessageFilter(&once));
    ASSERT_TRUE(loop.AddMessageFilter(&newer));
    EXPECT_FALSE(loop.AddMessageFilter(&newer));
    CCountingIdle idle;
    ASSERT_TRUE(loop.AddIdleHandler(&idle));

    CTestFrame frame;
    frame.idle = &idle;
    ASSERT_NE(frame.Create(nullptr, CRect(0, 0, 200, 100), L"loop"), nullptr);
    frame.SetTimer(1, 50);  // the queue stays empty until then: idle time

    EXPECT_EQ(loop.Run(), 1);  // the frame's WM_QUIT code

    // Newest filter first; "once" removed itself after its first look; WM_SWALLOW was translated
    // by "newer" and never dispatched.
    EXPECT_EQ(filterLog, (std::vector<std::string>{"newer", "once", "older", "newer", "newer", "older"}));
    EXPECT_EQ(frame.dispatched, (std::vector<std::string>{"step1", "step2"}));
    EXPECT_GT(frame.idleAtFirstStep, 0);
    EXPECT_EQ(loop.GetMessageFilterCount(), 2);
    EXPECT_EQ(frame.m_hWnd, nullptr);

    // Another thread has no loop of its own.
    CMessageLoop* other = &loop;
    std::thread([&] { other = CAppModule::FindMessageLoop(); }).join();
    EXPECT_EQ(other, nullptr);

    EXPECT_TRUE(module.RemoveMessageLoop());
    EXPECT_EQ(module.GetMessageLoop(), nullptr);
    module.Term();
}

TEST(PlatformAtlWtlLoop, IdleHandlersRunAgainAfterActivityButNotForMouseMoves) {
    CMessageLoop loop;
    CCountingIdle idle;
    loop.AddIdleHandler(&idle);
    MSG move = {nullptr, WM_MOUSEMOVE};
    MSG key = {nullptr, WM_KEYDOWN};
    EXPECT_FALSE(CMessageLoop::IsIdleMessage(&move));
    EXPECT_TRUE(CMessageLoop::IsIdleMessage(&key));
    EXPECT_FALSE(loop.OnIdle(0));
    EXPECT_EQ(idle.calls, 1);
    EXPECT_TRUE(loop.RemoveIdleHandler(&idle));
    EXPECT_FALSE(loop.RemoveIdleHandler(&idle));
    loop.OnIdle(0);
    EXPECT_EQ(idle.calls, 1);
}

// A child frame lays out its bars and client, and does not end the loop when destroyed.
class CChildFrame : public CFrameWindowImpl<CChildFrame, CWindow, CWinTraits<WS_CHILD | WS_VISIBLE, 0>> {
public:
    BEGIN_MSG_MAP(CChildFrame)
        CHAIN_MSG_MAP(CFrameWindowImpl<CChildFrame, CWindow, CWinTraits<WS_CHILD | WS_VISIBLE, 0>>)
    END_MSG_MAP()
};

TEST(PlatformAtlWtlLoop, FrameLayoutPutsBarsAtTheEdgesAndTheClientBetween) {
    HWND host = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    CChildFrame frame;
    ASSERT_NE(frame.Create(host, CRect(0, 0, 300, 200)), nullptr);
    frame.m_hWndToolBar =
        ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 30, frame, nullptr, nullptr, nullptr);
    frame.m_hWndStatusBar =
        ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 20, frame, nullptr, nullptr, nullptr);
    frame.m_hWndClient =
        ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame, nullptr, nullptr, nullptr);
    frame.SetWindowPos(nullptr, 0, 0, 320, 240, SWP_NOZORDER);  // WM_SIZE lays out
    auto placed = [&](HWND h) {
        CRect rc;
        ::GetWindowRect(h, &rc);
        ::MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    };
    EXPECT_EQ(placed(frame.m_hWndToolBar), CRect(0, 0, 320, 30));
    EXPECT_EQ(placed(frame.m_hWndStatusBar), CRect(0, 220, 320, 240));
    EXPECT_EQ(placed(frame.m_hWndClient), CRect(0, 30, 320, 220));
    frame.DestroyWindow();
    MSG msg;
    EXPECT_FALSE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    ::DestroyWindow(host);
}

}  // namespace
