// Message crackers for maps opened with BEGIN_MSG_MAP_EX: each unpacks its message into typed
// arguments. A handler that wants the message to go on calls SetMsgHandled(FALSE).
#pragma once

#include "gdi.h"
#include "msgmap.h"
#include "window.h"

#include <shellapi.h>

#ifndef GET_X_LPARAM
// The cast through short keeps the sign of each 16-bit half: a low word of 0xFFF6 becomes -10, as
// happens left of the primary monitor or while the mouse is captured. LOWORD alone would give
// 65526. The guard tests only this name, so both macros are defined or skipped together.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
#endif

// Opens an if block that ATLWTL_CRACK_END closes, so the two must be used as a pair. The place of
// use has to supply uMsg, wParam, lParam, lResult and a this with SetMsgHandled. The flag is set
// to TRUE before the handler runs, so a handler that says nothing has handled the message.
#define ATLWTL_CRACK_BEGIN(msg) \
    if (uMsg == (msg)) {        \
        this->SetMsgHandled(TRUE);
// Reads the flag after the handler has returned. TRUE leaves the enclosing function with lResult
// as the answer; FALSE falls through to the next map entry, which may overwrite lResult. Since
// this is still used here, a handler must not delete its own object.
#define ATLWTL_CRACK_END()                 \
    if (this->IsMsgHandled()) return TRUE; \
    }

// The handler's result goes back as the answer to WM_CREATE: 0 lets creation continue, -1 makes
// the system destroy the window and the create call return null.
#define MSG_WM_CREATE(func)                                                          \
    ATLWTL_CRACK_BEGIN(WM_CREATE)                                                    \
    lResult = static_cast<LRESULT>(func(reinterpret_cast<LPCREATESTRUCTW>(lParam))); \
    ATLWTL_CRACK_END()
#define MSG_WM_DESTROY(func)               \
    ATLWTL_CRACK_BEGIN(WM_DESTROY) func(); \
    lResult = 0;                           \
    ATLWTL_CRACK_END()
#define MSG_WM_NCDESTROY(func)               \
    ATLWTL_CRACK_BEGIN(WM_NCDESTROY) func(); \
    lResult = 0;                             \
    ATLWTL_CRACK_END()
// Once handled, the message does not reach the default processing that would destroy the window,
// so func has to call DestroyWindow itself or pass the message on with SetMsgHandled(FALSE). That
// also makes it the place to refuse closing.
#define MSG_WM_CLOSE(func)               \
    ATLWTL_CRACK_BEGIN(WM_CLOSE) func(); \
    lResult = 0;                         \
    ATLWTL_CRACK_END()
// The first argument is the kind of resize, such as SIZE_MINIMIZED, and the second the new client
// size, not the outer window size. A minimised window reports 0 by 0, so layout code must cope
// with empty sizes.
#define MSG_WM_SIZE(func)                                                                    \
    ATLWTL_CRACK_BEGIN(WM_SIZE)                                                              \
    func(static_cast<UINT>(wParam), WTL::CSize(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); \
    lResult = 0;                                                                             \
    ATLWTL_CRACK_END()
// The system sends WM_PAINT without a device context in wParam, so the handle is normally null and
// func must obtain one through BeginPaint. If it handles the message without validating the update
// region, WM_PAINT keeps coming back.
#define MSG_WM_PAINT(func)                               \
    ATLWTL_CRACK_BEGIN(WM_PAINT)                         \
    func(WTL::CDCHandle(reinterpret_cast<HDC>(wParam))); \
    lResult = 0;                                         \
    ATLWTL_CRACK_END()
// Here wParam does carry a device context, supplied by the sender; func draws into it and must not
// call BeginPaint. The second argument holds the PRF_ flags that say which parts are wanted.
#define MSG_WM_PRINTCLIENT(func)                                                    \
    ATLWTL_CRACK_BEGIN(WM_PRINTCLIENT)                                              \
    func(WTL::CDCHandle(reinterpret_cast<HDC>(wParam)), static_cast<UINT>(lParam)); \
    lResult = 0;                                                                    \
    ATLWTL_CRACK_END()
// A non-zero result tells the system that the background is erased; with 0 the window stays marked
// for erasing, and BeginPaint reports that in fErase.
#define MSG_WM_ERASEBKGND(func)                                                          \
    ATLWTL_CRACK_BEGIN(WM_ERASEBKGND)                                                    \
    lResult = static_cast<LRESULT>(func(WTL::CDCHandle(reinterpret_cast<HDC>(wParam)))); \
    ATLWTL_CRACK_END()
#define MSG_WM_TIMER(func)                                            \
    ATLWTL_CRACK_BEGIN(WM_TIMER) func(static_cast<UINT_PTR>(wParam)); \
    lResult = 0;                                                      \
    ATLWTL_CRACK_END()
// Matches every WM_COMMAND whatever its id or code, so the command entries placed after it are
// reached only if func calls SetMsgHandled(FALSE). The window argument wraps null for menu and
// accelerator commands, because only controls fill lParam.
#define MSG_WM_COMMAND(func)                                                  \
    ATLWTL_CRACK_BEGIN(WM_COMMAND)                                            \
    func(static_cast<UINT>(HIWORD(wParam)), static_cast<int>(LOWORD(wParam)), \
         ATL::CWindow(reinterpret_cast<HWND>(lParam)));                       \
    lResult = 0;                                                              \
    ATLWTL_CRACK_END()
// Takes all notifications in the same way, so func should decline the codes it does not know if
// later entries are to see them. Its result is passed back, since some notifications, custom draw
// among them, are steered by it.
#define MSG_WM_NOTIFY(func)                                                      \
    ATLWTL_CRACK_BEGIN(WM_NOTIFY)                                                \
    lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam)); \
    ATLWTL_CRACK_END()

// The first argument holds the MK_ key and button flags, the second the position in client
// coordinates. The result is fixed at 0, so func can influence further handling only through
// SetMsgHandled.
#define ATLWTL_CRACK_MOUSE(msg, func)                                                         \
    ATLWTL_CRACK_BEGIN(msg)                                                                   \
    func(static_cast<UINT>(wParam), WTL::CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); \
    lResult = 0;                                                                              \
    ATLWTL_CRACK_END()
#define MSG_WM_MOUSEMOVE(func) ATLWTL_CRACK_MOUSE(WM_MOUSEMOVE, func)
#define MSG_WM_LBUTTONDOWN(func) ATLWTL_CRACK_MOUSE(WM_LBUTTONDOWN, func)
#define MSG_WM_LBUTTONUP(func) ATLWTL_CRACK_MOUSE(WM_LBUTTONUP, func)
// Arrives only if the window class has CS_DBLCLKS. It replaces the second button-down message, so
// the sequence is down, up, double-click, up.
#define MSG_WM_LBUTTONDBLCLK(func) ATLWTL_CRACK_MOUSE(WM_LBUTTONDBLCLK, func)
#define MSG_WM_RBUTTONDOWN(func) ATLWTL_CRACK_MOUSE(WM_RBUTTONDOWN, func)
#define MSG_WM_RBUTTONUP(func) ATLWTL_CRACK_MOUSE(WM_RBUTTONUP, func)
#define MSG_WM_RBUTTONDBLCLK(func) ATLWTL_CRACK_MOUSE(WM_RBUTTONDBLCLK, func)
#define MSG_WM_MBUTTONDOWN(func) ATLWTL_CRACK_MOUSE(WM_MBUTTONDOWN, func)
#define MSG_WM_MBUTTONUP(func) ATLWTL_CRACK_MOUSE(WM_MBUTTONUP, func)
#define MSG_WM_MOUSEHOVER(func) ATLWTL_CRACK_MOUSE(WM_MOUSEHOVER, func)
// Sent only after a TrackMouseEvent request with TME_LEAVE, and each request is used up by one
// message, so tracking has to be requested again when the mouse returns.
#define MSG_WM_MOUSELEAVE(func)               \
    ATLWTL_CRACK_BEGIN(WM_MOUSELEAVE) func(); \
    lResult = 0;                              \
    ATLWTL_CRACK_END()
// The wheel distance is signed: a high word of 0xFF88 becomes -120, one notch towards the user.
// The point is in screen coordinates, unlike that of the other mouse messages, and must be
// converted before it is compared with client positions.
#define MSG_WM_MOUSEWHEEL(func)                                                                                \
    ATLWTL_CRACK_BEGIN(WM_MOUSEWHEEL)                                                                          \
    lResult = static_cast<LRESULT>(func(static_cast<UINT>(LOWORD(wParam)), static_cast<short>(HIWORD(wParam)), \
                                        WTL::CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))));             \
    ATLWTL_CRACK_END()

// The argument is the window that loses the focus. It can wrap null, so func must check it before
// use.
#define MSG_WM_SETFOCUS(func)                           \
    ATLWTL_CRACK_BEGIN(WM_SETFOCUS)                     \
    func(ATL::CWindow(reinterpret_cast<HWND>(wParam))); \
    lResult = 0;                                        \
    ATLWTL_CRACK_END()
#define MSG_WM_KILLFOCUS(func)                          \
    ATLWTL_CRACK_BEGIN(WM_KILLFOCUS)                    \
    func(ATL::CWindow(reinterpret_cast<HWND>(wParam))); \
    lResult = 0;                                        \
    ATLWTL_CRACK_END()
#define MSG_WM_CAPTURECHANGED(func)                     \
    ATLWTL_CRACK_BEGIN(WM_CAPTURECHANGED)               \
    func(ATL::CWindow(reinterpret_cast<HWND>(lParam))); \
    lResult = 0;                                        \
    ATLWTL_CRACK_END()
#define MSG_WM_SHOWWINDOW(func)                                 \
    ATLWTL_CRACK_BEGIN(WM_SHOWWINDOW)                           \
    func(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); \
    lResult = 0;                                                \
    ATLWTL_CRACK_END()
#define MSG_WM_ACTIVATE(func)                                                  \
    ATLWTL_CRACK_BEGIN(WM_ACTIVATE)                                            \
    func(static_cast<UINT>(LOWORD(wParam)), static_cast<BOOL>(HIWORD(wParam)), \
         ATL::CWindow(reinterpret_cast<HWND>(lParam)));                        \
    lResult = 0;                                                               \
    ATLWTL_CRACK_END()
// The point is in screen coordinates. When the menu is requested from the keyboard lParam is -1,
// which unpacks to (-1, -1); func then has to choose a position itself.
#define MSG_WM_CONTEXTMENU(func)                                                                                 \
    ATLWTL_CRACK_BEGIN(WM_CONTEXTMENU)                                                                           \
    func(ATL::CWindow(reinterpret_cast<HWND>(wParam)), WTL::CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); \
    lResult = 0;                                                                                                 \
    ATLWTL_CRACK_END()
// A non-zero result stops further processing, so func returns it after setting a cursor. The
// hit-test code is widened without its sign: HTERROR, which is -2, arrives as 65534.
#define MSG_WM_SETCURSOR(func)                                                                                  \
    ATLWTL_CRACK_BEGIN(WM_SETCURSOR)                                                                            \
    lResult = static_cast<LRESULT>(func(ATL::CWindow(reinterpret_cast<HWND>(wParam)),                           \
                                        static_cast<UINT>(LOWORD(lParam)), static_cast<UINT>(HIWORD(lParam)))); \
    ATLWTL_CRACK_END()

// Splits lParam into repeat count and flags. The mask after the shift removes the copies of the
// sign bit: 0xC01E0001, a typical key release, gives count 1 and flags 0xC01E. Bit 31 of lParam is
// therefore tested as 0x8000 in the flags.
#define ATLWTL_CRACK_KEY(msg, func)                                                                                  \
    ATLWTL_CRACK_BEGIN(msg)                                                                                          \
    func(static_cast<UINT>(wParam), static_cast<UINT>(lParam & 0xFFFF), static_cast<UINT>((lParam >> 16) & 0xFFFF)); \
    lResult = 0;                                                                                                     \
    ATLWTL_CRACK_END()
#define MSG_WM_KEYDOWN(func) ATLWTL_CRACK_KEY(WM_KEYDOWN, func)
#define MSG_WM_KEYUP(func) ATLWTL_CRACK_KEY(WM_KEYUP, func)
#define MSG_WM_CHAR(func) ATLWTL_CRACK_KEY(WM_CHAR, func)
#define MSG_WM_SYSKEYDOWN(func) ATLWTL_CRACK_KEY(WM_SYSKEYDOWN, func)
// The MSG pointer is null when the dialog manager asks in general and not about a particular key,
// so func must test it. The result is a combination of DLGC_ bits.
#define MSG_WM_GETDLGCODE(func)                                            \
    ATLWTL_CRACK_BEGIN(WM_GETDLGCODE)                                      \
    lResult = static_cast<LRESULT>(func(reinterpret_cast<LPMSG>(lParam))); \
    ATLWTL_CRACK_END()

// The position has meaning only for SB_THUMBPOSITION and SB_THUMBTRACK and is limited to 16 signed
// bits; larger ranges need GetScrollInfo. The window wraps null when the message comes from a
// standard scroll bar of the window and not from a control.
#define ATLWTL_CRACK_SCROLL(msg, func)                                         \
    ATLWTL_CRACK_BEGIN(msg)                                                    \
    func(static_cast<int>(LOWORD(wParam)), static_cast<short>(HIWORD(wParam)), \
         ATL::CWindow(reinterpret_cast<HWND>(lParam)));                        \
    lResult = 0;                                                               \
    ATLWTL_CRACK_END()
#define MSG_WM_HSCROLL(func) ATLWTL_CRACK_SCROLL(WM_HSCROLL, func)
#define MSG_WM_VSCROLL(func) ATLWTL_CRACK_SCROLL(WM_VSCROLL, func)

// The window is the control due to receive the focus. A non-zero result lets the system focus it;
// func returns 0 if it has set the focus elsewhere.
#define MSG_WM_INITDIALOG(func)                                                                 \
    ATLWTL_CRACK_BEGIN(WM_INITDIALOG)                                                           \
    lResult = static_cast<LRESULT>(func(ATL::CWindow(reinterpret_cast<HWND>(wParam)), lParam)); \
    ATLWTL_CRACK_END()

// The func must return a plain brush handle, because reinterpret_cast does not apply a wrapper
// class's conversion operator. The system does not delete the brush, so its owner must keep it
// alive while the control paints with it.
#define ATLWTL_CRACK_CTLCOLOR(msg, func)                                                                    \
    ATLWTL_CRACK_BEGIN(msg)                                                                                 \
    lResult = reinterpret_cast<LRESULT>(                                                                    \
        func(WTL::CDCHandle(reinterpret_cast<HDC>(wParam)), ATL::CWindow(reinterpret_cast<HWND>(lParam)))); \
    ATLWTL_CRACK_END()
#define MSG_WM_CTLCOLORSTATIC(func) ATLWTL_CRACK_CTLCOLOR(WM_CTLCOLORSTATIC, func)
#define MSG_WM_CTLCOLORBTN(func) ATLWTL_CRACK_CTLCOLOR(WM_CTLCOLORBTN, func)
#define MSG_WM_CTLCOLOREDIT(func) ATLWTL_CRACK_CTLCOLOR(WM_CTLCOLOREDIT, func)
#define MSG_WM_CTLCOLORDLG(func) ATLWTL_CRACK_CTLCOLOR(WM_CTLCOLORDLG, func)
#define MSG_WM_CTLCOLORLISTBOX(func) ATLWTL_CRACK_CTLCOLOR(WM_CTLCOLORLISTBOX, func)

// The answer is given by changing the structure in place; it is already filled with default
// values, so func writes only the fields it wants to restrict.
#define MSG_WM_GETMINMAXINFO(func)                \
    ATLWTL_CRACK_BEGIN(WM_GETMINMAXINFO)          \
    func(reinterpret_cast<LPMINMAXINFO>(lParam)); \
    lResult = 0;                                  \
    ATLWTL_CRACK_END()
// The low four bits of wParam are used by the system and are passed through here, so func must
// mask the command with 0xFFF0 before comparing it with an SC_ constant.
#define MSG_WM_SYSCOMMAND(func)                                                               \
    ATLWTL_CRACK_BEGIN(WM_SYSCOMMAND)                                                         \
    func(static_cast<UINT>(wParam), WTL::CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); \
    lResult = 0;                                                                              \
    ATLWTL_CRACK_END()
#define MSG_WM_DRAWITEM(func)                                                   \
    ATLWTL_CRACK_BEGIN(WM_DRAWITEM)                                             \
    func(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); \
    lResult = TRUE;                                                             \
    ATLWTL_CRACK_END()
// The func answers by writing itemWidth and itemHeight. For fixed-height owner-drawn list and
// combo boxes in a dialog this arrives before WM_INITDIALOG, so it cannot rely on anything set up
// there.
#define MSG_WM_MEASUREITEM(func)                                                   \
    ATLWTL_CRACK_BEGIN(WM_MEASUREITEM)                                             \
    func(static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); \
    lResult = TRUE;                                                                \
    ATLWTL_CRACK_END()
// The text names the changed area, but the pointer can be null and must be checked before any
// comparison.
#define MSG_WM_SETTINGCHANGE(func)                                      \
    ATLWTL_CRACK_BEGIN(WM_SETTINGCHANGE)                                \
    func(static_cast<UINT>(wParam), reinterpret_cast<LPCWSTR>(lParam)); \
    lResult = 0;                                                        \
    ATLWTL_CRACK_END()
// The sender keeps ownership of the font, so func may store the handle but must not delete it. A
// null handle asks for the system font.
#define MSG_WM_SETFONT(func)                                                                    \
    ATLWTL_CRACK_BEGIN(WM_SETFONT)                                                              \
    func(WTL::CFontHandle(reinterpret_cast<HFONT>(wParam)), static_cast<BOOL>(LOWORD(lParam))); \
    lResult = 0;                                                                                \
    ATLWTL_CRACK_END()
// Taking this message means taking over the drop handle: func must release it with DragFinish
// after reading the file names.
#define MSG_WM_DROPFILES(func)             \
    ATLWTL_CRACK_BEGIN(WM_DROPFILES)       \
    func(reinterpret_cast<HDROP>(wParam)); \
    lResult = 0;                           \
    ATLWTL_CRACK_END()

#define MESSAGE_HANDLER_EX(msg, func)                             \
    ATLWTL_CRACK_BEGIN(msg) lResult = func(uMsg, wParam, lParam); \
    ATLWTL_CRACK_END()
// Both bounds are included. The handler gets the raw arguments, uMsg among them, so that one
// function can tell the messages of the range apart.
#define MESSAGE_RANGE_HANDLER_EX(msgFirst, msgLast, func) \
    if (uMsg >= (msgFirst) && uMsg <= (msgLast)) {        \
        this->SetMsgHandled(TRUE);                        \
        lResult = func(uMsg, wParam, lParam);             \
        if (this->IsMsgHandled()) return TRUE;            \
    }

#define COMMAND_ID_HANDLER_EX(id, func)                                           \
    if (uMsg == WM_COMMAND && (id) == LOWORD(wParam)) {                           \
        this->SetMsgHandled(TRUE);                                                \
        func(static_cast<UINT>(HIWORD(wParam)), static_cast<int>(LOWORD(wParam)), \
             ATL::CWindow(reinterpret_cast<HWND>(lParam)));                       \
        lResult = 0;                                                              \
        if (this->IsMsgHandled()) return TRUE;                                    \
    }
// The code alone decides, whichever control sent it, and codes of different sources overlap: 0 is
// both BN_CLICKED and a menu choice, 1 is an accelerator as well as LBN_SELCHANGE and
// CBN_SELCHANGE. Where that matters func must look at the id or the window.
#define COMMAND_CODE_HANDLER_EX(code, func)                                       \
    if (uMsg == WM_COMMAND && (code) == HIWORD(wParam)) {                         \
        this->SetMsgHandled(TRUE);                                                \
        func(static_cast<UINT>(HIWORD(wParam)), static_cast<int>(LOWORD(wParam)), \
             ATL::CWindow(reinterpret_cast<HWND>(lParam)));                       \
        lResult = 0;                                                              \
        if (this->IsMsgHandled()) return TRUE;                                    \
    }
// Both ends belong to the range: 100 to 102 takes ids 100, 101 and 102.
#define COMMAND_RANGE_HANDLER_EX(idFirst, idLast, func)                                    \
    if (uMsg == WM_COMMAND && LOWORD(wParam) >= (idFirst) && LOWORD(wParam) <= (idLast)) { \
        this->SetMsgHandled(TRUE);                                                         \
        func(static_cast<UINT>(HIWORD(wParam)), static_cast<int>(LOWORD(wParam)),          \
             ATL::CWindow(reinterpret_cast<HWND>(lParam)));                                \
        lResult = 0;                                                                       \
        if (this->IsMsgHandled()) return TRUE;                                             \
    }
// The message test has to come first, since lParam points to an NMHDR only for WM_NOTIFY. The id
// is taken from that header and not from wParam. The cast brings a negative code to the unsigned
// form of the field: -2 matches 0xFFFFFFFE.
#define NOTIFY_HANDLER_EX(id, cd, func)                                           \
    if (uMsg == WM_NOTIFY && (id) == reinterpret_cast<LPNMHDR>(lParam)->idFrom && \
        static_cast<UINT>(cd) == reinterpret_cast<LPNMHDR>(lParam)->code) {       \
        this->SetMsgHandled(TRUE);                                                \
        lResult = func(reinterpret_cast<LPNMHDR>(lParam));                        \
        if (this->IsMsgHandled()) return TRUE;                                    \
    }
#define NOTIFY_CODE_HANDLER_EX(cd, func)                                                         \
    if (uMsg == WM_NOTIFY && static_cast<UINT>(cd) == reinterpret_cast<LPNMHDR>(lParam)->code) { \
        this->SetMsgHandled(TRUE);                                                               \
        lResult = func(reinterpret_cast<LPNMHDR>(lParam));                                       \
        if (this->IsMsgHandled()) return TRUE;                                                   \
    }
// Used in the control's own map, for a notification its parent has sent back: OCM_NOTIFY is 0x2000
// + 0x4E = 0x204E, so it cannot be confused with a WM_NOTIFY from the control's own children.
#define REFLECTED_NOTIFY_CODE_HANDLER_EX(cd, func)                                                \
    if (uMsg == OCM_NOTIFY && static_cast<UINT>(cd) == reinterpret_cast<LPNMHDR>(lParam)->code) { \
        this->SetMsgHandled(TRUE);                                                                \
        lResult = func(reinterpret_cast<LPNMHDR>(lParam));                                        \
        if (this->IsMsgHandled()) return TRUE;                                                    \
    }
// In a reflected command the window argument is the control itself, the one whose map this entry
// stands in.
#define REFLECTED_COMMAND_CODE_HANDLER_EX(code, func)                             \
    if (uMsg == OCM_COMMAND && (code) == HIWORD(wParam)) {                        \
        this->SetMsgHandled(TRUE);                                                \
        func(static_cast<UINT>(HIWORD(wParam)), static_cast<int>(LOWORD(wParam)), \
             ATL::CWindow(reinterpret_cast<HWND>(lParam)));                       \
        lResult = 0;                                                              \
        if (this->IsMsgHandled()) return TRUE;                                    \
    }
#define MSG_OCM_DRAWITEM(func)                                                  \
    ATLWTL_CRACK_BEGIN(OCM_DRAWITEM)                                            \
    func(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); \
    lResult = TRUE;                                                             \
    ATLWTL_CRACK_END()
// Only the message number differs from the parent's version, so the same cracker serves both and
// the same rule for the returned brush applies.
#define MSG_OCM_CTLCOLORSTATIC(func) ATLWTL_CRACK_CTLCOLOR(OCM_CTLCOLORSTATIC, func)
