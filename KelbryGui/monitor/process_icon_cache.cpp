/*
 * Looks icons up by path and extracts them on a miss; Clear destroys the handles, so one returned
 * earlier must not be used after it.
 */
#include "monitor/process_icon_cache.h"

#include <shellapi.h>

HICON CProcessIconCache::IconOf(const std::wstring& path) {
    if (path.empty()) return nullptr;
    auto found = icons_.find(path);
    if (found != icons_.end()) return found->second;
    if (icons_.size() >= kMostIcons) Clear();
    HICON large = nullptr;
    if (ExtractIconExW(path.c_str(), 0, &large, nullptr, 1) == 0) large = nullptr;
    try {
        icons_.emplace(path, large);
    } catch (...) {
        // The map did not take the icon, so it is destroyed here.
        if (large) DestroyIcon(large);
        return nullptr;
    }
    return large;
}

void CProcessIconCache::Clear() {
    for (auto& entry : icons_)
        if (entry.second) DestroyIcon(entry.second);
    icons_.clear();
}
