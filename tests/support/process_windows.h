// The top-level windows of another process, for tests and benchmarks that drive a program
// from outside.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

// Calls visit(window) for each top-level window of the process, in EnumWindows' order, until
// it returns false.
inline void ForEachProcessWindow(DWORD pid, const std::function<bool(HWND)>& visit) {
    struct Search {
        DWORD pid;
        const std::function<bool(HWND)>* visit;
    } search = {pid, &visit};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            return owner != s->pid || (*s->visit)(window);
        },
        reinterpret_cast<LPARAM>(&search));
}

// The first top-level window of the process for which matches(window) holds, or nullptr.
inline HWND FirstProcessWindow(DWORD pid, const std::function<bool(HWND)>& matches) {
    HWND found = nullptr;
    ForEachProcessWindow(pid, [&](HWND window) {
        if (!matches(window)) return true;
        found = window;
        return false;
    });
    return found;
}

// The window's class name ("" when it has none to tell).
inline std::wstring WindowClassName(HWND window) {
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    return name;
}
