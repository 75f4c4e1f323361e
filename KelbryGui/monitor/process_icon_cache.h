// Large program icons of the process list, by image path. The list draws each visible row's icon
// on every paint; extracting it from the file each time costs more than the paint itself, so
// the icons are kept until the list goes (or the cache grows past its bound and starts again).
#pragma once
#include <windows.h>

#include <string>
#include <unordered_map>

class CProcessIconCache {
public:
    static constexpr size_t kMostIcons = 256;

    CProcessIconCache() = default;
    ~CProcessIconCache() { Clear(); }
    CProcessIconCache(const CProcessIconCache&) = delete;
    CProcessIconCache& operator=(const CProcessIconCache&) = delete;

    // The first large icon of the file, or nullptr when it has none. The cache owns the icon.
    HICON IconOf(const std::wstring& path);
    void Clear();
    size_t Size() const { return icons_.size(); }

private:
    std::unordered_map<std::wstring, HICON> icons_;  // nullptr remembers a file without icon
};
