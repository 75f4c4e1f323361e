#include "shell/path_handover.h"

#include "app/messages.h"

#include <cwchar>

namespace {

constexpr size_t kMappingUnits = kHandOverMappingBytes / sizeof(WCHAR);
constexpr size_t kLongestMappedPath = kMappingUnits - 1;  // units, without the terminator

HANDLE OpenHandOverMapping() {
    return CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kHandOverMappingBytes,
                              kHandOverMappingName);
}

}  // namespace

bool SendPathToRunningInstance(const wchar_t* path) {
    HWND window = FindWindowW(kMainWindowClass, nullptr);
    if (!window) return false;
    if (!path) path = L"";
    // A path that does not fit keeps its end, with the file's name: such a path is far too long
    // to scan, and the running instance refuses it by its length without opening anything.
    const size_t length = wcslen(path);
    const wchar_t* mapped = length > kLongestMappedPath ? path + (length - kLongestMappedPath) : path;

    static HANDLE mapping = nullptr;  // kept until the process ends
    if (!mapping) mapping = OpenHandOverMapping();
    if (mapping) {
        if (auto* view = static_cast<WCHAR*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0))) {
            wcscpy(view, mapped);
            UnmapViewOfFile(view);
        }
    }
    SendMessageW(window, UM_HANDOVER_PATH, 0, 0);
    return true;
}

std::wstring ReceiveHandedOverPath() {
    std::wstring path;
    HANDLE mapping = OpenHandOverMapping();
    if (!mapping) return path;
    if (auto* view = static_cast<const WCHAR*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0))) {
        // The content comes from another process: never trust it to be terminated.
        size_t length = wcsnlen(view, kMappingUnits);
        if (length < kMappingUnits) path.assign(view, length);
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);

    // Only a path that can be scanned is worth its long form (and the system's path helpers
    // are not asked about longer ones).
    WCHAR longPath[MAX_PATH];
    DWORD n = path.empty() || path.size() >= MAX_PATH ? 0 : GetLongPathNameW(path.c_str(), longPath, MAX_PATH);
    if (n > 0 && n < MAX_PATH) path = longPath;
    return path;
}
