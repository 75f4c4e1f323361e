#include "controls/global_command_bar.h"

namespace {

WTL::CCommandBarXPCtrl g_commandBar;

}  // namespace

WTL::CCommandBarXPCtrl& GlobalCommandBar() { return g_commandBar; }
