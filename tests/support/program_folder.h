// The folder of the running test program: the build's bin folder, where the build puts the
// programs, libraries and data files the tests start and read.
#pragma once
#include <windows.h>

#include <string>

// With its trailing backslash.
inline std::wstring ProgramFolder() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}
