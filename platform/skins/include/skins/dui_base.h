// The DirectUI engine of the skin library: windowless controls described by XML page files,
// laid out, painted and fed with mouse input by a paint manager that sits on one window.
// This header holds what every part of the engine shares: the export macro, the
// notification record handed to a page, and the input event record handed to a control.
#pragma once

#include <windows.h>

#include <string>

#ifdef SKINS_BUILD
#define DUI_API __declspec(dllexport)
#else
#define DUI_API __declspec(dllimport)
#endif

class CControlUI;
class CPaintManagerUI;

// One notification: what happened ("click", "selectchanged", "setfocus", "killfocus", "link",
// "windowinit") and the control it happened to.
struct TNotifyUI {
    std::wstring sType;
    CControlUI* pSender = nullptr;
    DWORD dwTimestamp = 0;
    POINT ptMouse = {0, 0};
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// What a page implements to hear the notifications of its controls.
class INotifyUI {
public:
    virtual void Notify(TNotifyUI& msg) = 0;

protected:
    ~INotifyUI() = default;
};

enum DuiEventType {
    DUIEVENT_MOUSEENTER,
    DUIEVENT_MOUSELEAVE,
    DUIEVENT_BUTTONDOWN,
    DUIEVENT_BUTTONUP,
    DUIEVENT_DBLCLICK,
    DUIEVENT_SETFOCUS,
    DUIEVENT_KILLFOCUS,
    DUIEVENT_SETCURSOR,
    DUIEVENT_KEYDOWN,
};

// One input event, as the paint manager hands it to the control concerned.
struct TEventUI {
    DuiEventType Type = DUIEVENT_MOUSEENTER;
    CControlUI* pSender = nullptr;
    POINT ptMouse = {0, 0};
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
