// The one command bar of the program: every popup menu of the views and controls is tracked
// through it, so that menus share its colours and images. The main window creates its window
// and destroys it with itself; while no window exists, nothing tracks a menu.
#pragma once
#include <atlwtl/atlwtl.h>
#include <wtlext/commandbar.h>

WTL::CCommandBarXPCtrl& GlobalCommandBar();
