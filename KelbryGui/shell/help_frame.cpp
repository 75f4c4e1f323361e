#include "shell/help_frame.h"

#include <new>

HWND CreateHelpFrame(HWND tabHost) {
    auto* frame = new (std::nothrow) CHelpFrame;
    if (!frame) return nullptr;
    HWND window = frame->Create(tabHost, ATL::CWindow::rcDefault, nullptr, 0, WS_EX_ACCEPTFILES);
    if (!window) delete frame;  // a frame that never became a window is still ours
    return window;
}
