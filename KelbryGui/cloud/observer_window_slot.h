// The window that an observer callback on the scheduling worker sends its events to. The GUI
// thread sets and clears it; the worker reads it under the lock and sends without holding it.
#pragma once
#include <windows.h>

class ObserverWindowSlot {
public:
    void Set(HWND window) {
        AcquireSRWLockExclusive(&lock_);
        window_ = window;
        ReleaseSRWLockExclusive(&lock_);
    }
    // Clears the slot only when it still holds this window (a newer page may have taken it).
    void Clear(HWND window) {
        AcquireSRWLockExclusive(&lock_);
        if (window_ == window) window_ = nullptr;
        ReleaseSRWLockExclusive(&lock_);
    }
    // The window while it exists, else nullptr.
    HWND Get() {
        AcquireSRWLockShared(&lock_);
        HWND window = window_;
        ReleaseSRWLockShared(&lock_);
        return window && IsWindow(window) ? window : nullptr;
    }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
    HWND window_ = nullptr;
};
