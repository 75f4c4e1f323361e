// The window of a page as its observer sees it from the scheduling worker: kept under a lock,
// set when the page's window is created and cleared first thing when it is destroyed. The
// observer never touches the page object, only this handle.
#pragma once
#include <windows.h>

class CPageWindowSlot {
public:
    void Set(HWND window) {
        AcquireSRWLockExclusive(&lock_);
        window_ = window;
        ReleaseSRWLockExclusive(&lock_);
    }
    HWND Window() {
        AcquireSRWLockShared(&lock_);
        HWND window = window_;
        ReleaseSRWLockShared(&lock_);
        return window;
    }
    // Sends the message to the page when it has a live window; 0 otherwise. The lock is not
    // held while the page handles it, so the page may clear the slot meanwhile.
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) {
        HWND window = Window();
        if (window == nullptr || !IsWindow(window)) return 0;
        return SendMessageW(window, message, wParam, lParam);
    }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
    HWND window_ = nullptr;
};
