// The DirectUI engine of the skin library, all in one include.
#pragma once

#include "dui_base.h"
#include "dui_builder.h"
#include "dui_container.h"
#include "dui_control.h"
#include "dui_controls.h"
#include "dui_manager.h"
#include "dui_window.h"
