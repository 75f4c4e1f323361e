// Scroll bars drawn in the skin's look over a window's own scroll bars.
#pragma once

#include <windows.h>

namespace skins {

bool EnableSkinnedScrollbars(HWND window);

}  // namespace skins
