// One finding of the global scan: an engine found a virus in a file.
#pragma once
#include <windows.h>
#include <shlwapi.h>

#include <string>

struct EngineResultRecord {
    std::wstring engine;
    std::wstring path;
    std::wstring virus;  // the engine's result text
};

inline bool EqualsIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Two records are the same finding when all three texts agree, ignoring case.
inline bool IsSameFinding(const EngineResultRecord& a, const EngineResultRecord& b) {
    return EqualsIgnoringCase(a.engine, b.engine) && EqualsIgnoringCase(a.path, b.path) &&
           EqualsIgnoringCase(a.virus, b.virus);
}

// The text an engine gives for a clean file, in any letter case.
inline bool IsCleanResult(const std::wstring& text) { return EqualsIgnoringCase(text, L"no found"); }
