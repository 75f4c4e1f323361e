#include "app/shell_actions.h"

#include "app/cloud_handover.h"
#include "app/process_actions.h"
#include "app/shell_effects.h"

#include <string>

void SearchTextOnWeb(LPCWSTR text) {
    if (text == nullptr) return;
    CurrentShellEffects().openAddress(BuildWebSearchAddress(text).c_str());
}

void OpenWebSearch(LPCWSTR text) {
    if (text != nullptr && *text != 0) SearchTextOnWeb(text);
}

void OpenEngineInformation(LPCWSTR engine) {
    if (engine == nullptr || *engine == 0) return;
    CurrentShellEffects().openAddress(BuildEngineInfoAddress(engine).c_str());
}

void ExploreFile(HWND owner, LPCWSTR path) {
    if (path == nullptr || *path == 0) return;
    std::wstring copy(path);
    if (copy.size() > MAX_PATH - 1) copy.resize(MAX_PATH - 1);
    CurrentShellEffects().exploreFile(owner, copy.c_str());
}
