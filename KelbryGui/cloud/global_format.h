// printf-style formatting into a wide string for the global scan windows' texts.
#pragma once
#include <cstdarg>
#include <cwchar>
#include <string>

inline std::wstring FormatWide(const wchar_t* format, ...) {
    wchar_t buffer[2048];
    va_list args;
    va_start(args, format);
    int n = vswprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), format, args);
    va_end(args);
    return n < 0 ? std::wstring() : std::wstring(buffer, static_cast<size_t>(n));
}
