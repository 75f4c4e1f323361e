// The one way a worker thread (the scheduling worker's observers) reaches a window: through a
// handle kept in a slot under a lock. The rules:
//   - the GUI thread sets the slot once the window exists, and clears it first thing when the
//     window is destroyed, with Clear(its own handle): a slot that a newer window has taken
//     meanwhile stays with that window;
//   - a reader takes the handle under the lock and sends without holding it. A send made under
//     the lock could deadlock: the window's thread may be waiting for the same lock to clear
//     the slot while the sender waits for it to answer;
//   - a handle read from the slot may name a window that is being destroyed: the window's own
//     code, not the slot, decides what a late message still does.
#pragma once
#include <windows.h>

class WindowSlot {
public:
    // The slot now names this window (nullptr empties it).
    void Set(HWND window) {
        AcquireSRWLockExclusive(&lock_);
        window_ = window;
        ReleaseSRWLockExclusive(&lock_);
    }

    // Empties the slot only while it still names this window.
    void Clear(HWND window) {
        AcquireSRWLockExclusive(&lock_);
        if (window_ == window) window_ = nullptr;
        ReleaseSRWLockExclusive(&lock_);
    }

    // The handle as it was set, whether or not its window still exists.
    HWND Window() const {
        AcquireSRWLockShared(&lock_);
        HWND window = window_;
        ReleaseSRWLockShared(&lock_);
        return window;
    }

    // The window while it exists, else nullptr.
    HWND LiveWindow() const {
        HWND window = Window();
        return window && IsWindow(window) ? window : nullptr;
    }

    // Sends the message to the window while it exists; 0 when there is none. The lock is free
    // while the window handles it, so the window may clear the slot meanwhile.
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const {
        HWND window = LiveWindow();
        return window ? SendMessageW(window, message, wParam, lParam) : 0;
    }

private:
    mutable SRWLOCK lock_ = SRWLOCK_INIT;
    HWND window_ = nullptr;
};
