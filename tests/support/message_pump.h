// The tests' message pump: runs the calling thread's queue for a while or until a condition
// holds, and polls a condition without pumping for work that other threads or processes do.
#pragma once
#include <windows.h>

namespace message_pump {

// Dispatches what the queue holds now. preTranslate(msg) returning true keeps a message from
// being dispatched, as a message loop's filters do.
template <class PreTranslate>
void DispatchQueued(PreTranslate preTranslate) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT || preTranslate(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

inline void DispatchQueued() {
    DispatchQueued([](MSG*) { return false; });
}

// Runs the queue for that long (0: only what is queued now), waking at each new message.
template <class PreTranslate>
void Pump(DWORD milliseconds, PreTranslate preTranslate) {
    const DWORD start = GetTickCount();
    DispatchQueued(preTranslate);
    while (GetTickCount() - start < milliseconds) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        DispatchQueued(preTranslate);
    }
}

inline void Pump(DWORD milliseconds = 0) {
    Pump(milliseconds, [](MSG*) { return false; });
}

// Runs the queue until the condition holds or the time is up; the condition's last value.
template <class Condition>
bool PumpUntil(Condition condition, DWORD milliseconds = 5000) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > milliseconds) return false;
        DispatchQueued();
        if (!condition()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

// Polls the condition without touching the queue, until it holds or the time is up; the
// condition's last value.
template <class Condition>
bool WaitFor(Condition condition, DWORD milliseconds, DWORD pollMilliseconds = 50) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > milliseconds) return false;
        Sleep(pollMilliseconds);
    }
    return true;
}

}  // namespace message_pump
