#include "monitor/system_page_actions.h"

#include "app/cloud_handover.h"
#include "app/process_actions.h"
#include "app/shell_effects.h"
#include <kelbrycore/kelbrycore.h>

void SearchTextOnWeb(LPCWSTR text) {
    if (text == nullptr) return;
    CurrentShellEffects().openAddress(BuildWebSearchAddress(text).c_str());
}
