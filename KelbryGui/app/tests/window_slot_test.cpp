#include "app/window_slot.h"

#include <gtest/gtest.h>

#include <thread>
#include <test_window_class.h>

namespace {

constexpr UINT kClearYourSlot = WM_APP + 1;

// Kept for the whole run: in a failed run a thread may still wait on it.
WindowSlot g_slot;

LRESULT CALLBACK ClearingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kClearYourSlot) return DefWindowProcW(window, message, wParam, lParam);
    g_slot.Clear(window);  // as a page does when it is destroyed during a worker's send
    return 1;
}

HWND CreateClearingWindow() {
    RegisterTestWindowClass(L"WindowSlotTestWindow", ClearingWindowProc);
    return CreateWindowExW(0, L"WindowSlotTestWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

TEST(WindowSlot, ClearsOnlyTheWindowItHoldsAndSendsOnlyToALiveOne) {
    WindowSlot slot;
    HWND older = CreateClearingWindow();
    HWND newer = CreateClearingWindow();
    ASSERT_TRUE(older && newer);

    slot.Set(older);
    slot.Set(newer);  // a newer page took the slot before the older one went
    slot.Clear(older);
    EXPECT_EQ(slot.Window(), newer);
    slot.Clear(newer);
    EXPECT_EQ(slot.Window(), nullptr);
    EXPECT_EQ(slot.Send(WM_NULL, 0, 0), 0);

    DestroyWindow(older);
    slot.Set(older);
    EXPECT_EQ(slot.Window(), older) << "the handle as it was set";
    EXPECT_EQ(slot.LiveWindow(), nullptr);
    EXPECT_EQ(slot.Send(kClearYourSlot, 0, 0), 0) << "nothing is sent to a window that is gone";
    DestroyWindow(newer);
}

// A worker sends while the window's thread clears the slot in its handler. Were the lock held
// across the send, each thread would wait for the other.
TEST(WindowSlot, SendsWithTheLockFreeSoTheWindowMayClearItMeanwhile) {
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE sent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD windowThreadId = 0;
    std::thread windowThread([&] {
        windowThreadId = GetCurrentThreadId();
        HWND window = CreateClearingWindow();
        g_slot.Set(window);
        SetEvent(ready);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        DestroyWindow(window);
    });
    ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
    ASSERT_NE(g_slot.Window(), nullptr);

    LRESULT answer = 0;
    std::thread worker([&] {
        answer = g_slot.Send(kClearYourSlot, 0, 0);
        SetEvent(sent);
    });
    if (WaitForSingleObject(sent, 10000) != WAIT_OBJECT_0) {
        windowThread.detach();  // both wait on each other for good; the run ends them
        worker.detach();
        FAIL() << "the send and the clearing waited for each other";
    }
    worker.join();
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(g_slot.Window(), nullptr);

    PostThreadMessageW(windowThreadId, WM_QUIT, 0, 0);
    windowThread.join();
    CloseHandle(ready);
    CloseHandle(sent);
}
