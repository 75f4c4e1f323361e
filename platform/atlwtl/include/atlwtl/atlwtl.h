// Torvane's window class library: window wrappers and implementations, message maps, dialogs,
// frames, the application module and message loop, GDI and control wrappers.
//
// Names follow the widely known Windows class-library conventions: window classes live in
// namespace ATL, the application-level classes in namespace WTL. Both are opened here unless
// ATLWTL_NO_AUTOMATIC_NAMESPACE is defined.
#pragma once

#include "core.h"
#include "types.h"
#include "window.h"
#include "msgmap.h"
#include "thunk.h"
#include "windowimpl.h"
#include "dialog.h"
#include "app.h"
#include "gdi.h"
#include "controls.h"
#include "doublebuffer.h"
#include "frame.h"
#include "crack.h"

namespace WTL {
using ATL::CWindow;
}

#ifndef ATLWTL_NO_AUTOMATIC_NAMESPACE
using namespace ATL;
using namespace WTL;
#endif
