#include "monitor/system_page_actions.h"

#include "app/shell_effects.h"
#include "shell/process_actions.h"

void SearchTextOnWeb(LPCWSTR text) {
    if (text == nullptr) return;
    CurrentShellEffects().openAddress(BuildWebSearchAddress(text).c_str());
}
