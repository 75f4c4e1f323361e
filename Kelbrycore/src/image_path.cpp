#include "image_path.h"
#include "internal.h"

namespace kc {
namespace {

bool StartsWithIgnoreCase(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

std::wstring_view Trim(std::wstring_view s) {
    while (!s.empty() && (s.front() == L' ' || s.front() == L'\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == L' ' || s.back() == L'\t' || s.back() == L'\0')) s.remove_suffix(1);
    return s;
}

bool IsAbsoluteWin32(std::wstring_view s) {
    return (s.size() >= 3 && s[1] == L':' && (s[2] == L'\\' || s[2] == L'/')) || StartsWithIgnoreCase(s, L"\\\\");
}

// Replaces the system's own prefixes with the Win32 form of the path.
std::wstring ResolvePrefixes(std::wstring_view s, bool isDriver, const ImagePathContext& context) {
    const std::wstring& windows = context.WindowsDirectory;
    struct Prefix {
        std::wstring_view Text;
        int Replacement;  // 0 nothing, 1 the Windows folder
    };
    static const Prefix prefixes[] = {
        {L"\\SystemRoot\\", 1}, {L"%SystemRoot%\\", 1}, {L"%windir%\\", 1}, {L"\\??\\UNC\\", 2},
        {L"\\\\?\\UNC\\", 2},   {L"\\??\\", 0},         {L"\\\\?\\", 0},    {L"\\DosDevices\\", 0},
    };
    for (const Prefix& p : prefixes) {
        if (!StartsWithIgnoreCase(s, p.Text)) continue;
        std::wstring rest(s.substr(p.Text.size()));
        if (p.Replacement == 1) return windows + L"\\" + rest;
        if (p.Replacement == 2) return L"\\\\" + rest;
        return rest;
    }
    if (IsAbsoluteWin32(s)) return std::wstring(s);
    if (!s.empty() && s[0] == L'\\') return std::wstring(s);  // an NT device path: left as it is
    // Relative paths ("system32\drivers\x.sys") are relative to the Windows folder for drivers
    // and for the service control manager alike.
    (void)isDriver;
    return windows + L"\\" + std::wstring(s);
}

bool EndsWithExecutableExtension(std::wstring_view s) {
    for (std::wstring_view ext : {L".exe", L".sys", L".dll", L".com"})
        if (s.size() >= ext.size() && EqualsIgnoreCase(s.substr(s.size() - ext.size()), ext)) return true;
    return false;
}

// "C:\Program Files\app.exe -k x": the longest leading part that names a file, as the system
// reads an unquoted command line; failing that, up to the first program extension.
std::wstring CutArguments(const std::wstring& path, const ImagePathContext& context) {
    if (context.FileExists && context.FileExists(path)) return path;
    size_t firstExtensionCut = std::wstring::npos;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != L' ') continue;
        std::wstring candidate = path.substr(0, i);
        if (context.FileExists && (context.FileExists(candidate) || context.FileExists(candidate + L".exe")))
            return context.FileExists(candidate) ? candidate : candidate + L".exe";
        if (firstExtensionCut == std::wstring::npos && EndsWithExecutableExtension(candidate)) firstExtensionCut = i;
    }
    if (firstExtensionCut != std::wstring::npos) return path.substr(0, firstExtensionCut);
    return path;
}

}  // namespace

std::wstring NormalizeImagePath(std::wstring_view raw, bool isDriver, std::wstring_view serviceName,
                                const ImagePathContext& context) {
    std::wstring_view s = Trim(raw);
    if (s.empty()) {
        if (isDriver && !serviceName.empty())
            return context.WindowsDirectory + L"\\System32\\drivers\\" + std::wstring(serviceName) + L".sys";
        return {};
    }
    bool quoted = false;
    if (s.front() == L'"') {
        s.remove_prefix(1);
        size_t end = s.find(L'"');
        if (end != std::wstring_view::npos) s = s.substr(0, end);
        s = Trim(s);
        quoted = true;
    }
    if (s.empty()) return {};
    std::wstring resolved = ResolvePrefixes(s, isDriver, context);
    return quoted ? resolved : CutArguments(resolved, context);
}

}  // namespace kc
