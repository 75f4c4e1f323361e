// What the program's detail dialogs (process, driver, process history, cloud history, engine
// findings) do alike, as one mix-in with a chained message map.
#pragma once
#include <atlwtl/atlwtl.h>

// The smallest size a detail dialog may be dragged to, unless it names its own.
constexpr int kDetailDialogMinWidth = 600;
constexpr int kDetailDialogMinHeight = 374;

// Shows the dialog and brings it in front of the program's other windows, also when it was on
// the screen already. The list whose double click opened it takes the focus back while that
// click is still being handled, which puts the main window on top again (under Wine the screen
// then shows the main window above the dialog). So the dialog comes forward once more after
// that click has been handled: it is posted kDetailDialogBringForward.
void ShowDetailDialogInFront(HWND dialog);
constexpr UINT kDetailDialogBringForward = WM_APP + 0x7E5;

// The dialog only hides; its top-level owner (the main window) is shown. The window stays, so
// the next details reuse it. Also for the dialog's own ways to close (Escape).
void OnDetailDialogClose(HWND dialog);

// The handlers behind the mix-in's map.
void OnDetailDialogGetMinMaxInfo(LPARAM minMaxInfo, SIZE minimum);
void OnDetailDialogBringForward(HWND dialog);
void OnDetailDialogMouseMove(HWND dialog, WPARAM keys);

// Whether a press and drag on the dialog's free surface moves it, as its caption does.
enum class DetailDialogDrag { kByCaption, kBySurface };

// The mix-in:
//   class CMyDialog : public ATL::CDialogImpl<CMyDialog>, public CDetailDialogBehavior<CMyDialog>
// constructed with the dialog's minimum size and drag, and chained from the dialog's map with
// CHAIN_MSG_MAP(CDetailDialogBehavior<CMyDialog>). Its map:
//   - WM_GETMINMAXINFO: no smaller than the minimum; default processing follows;
//   - WM_CLOSE: OnDetailDialogClose. A dialog that ends otherwise (a modal one) handles
//     WM_CLOSE in its own map before the chain;
//   - kDetailDialogBringForward: activates the dialog on top while it is shown;
//   - WM_MOUSEMOVE, with DetailDialogDrag::kBySurface: moves the dialog while the left button
//     is down; otherwise the message goes on unhandled.
template <class T>
class CDetailDialogBehavior {
public:
    explicit CDetailDialogBehavior(SIZE minimum = {kDetailDialogMinWidth, kDetailDialogMinHeight},
                                   DetailDialogDrag drag = DetailDialogDrag::kByCaption)
        : minimum_(minimum), drag_(drag) {}

    BEGIN_MSG_MAP(CDetailDialogBehavior)
        MESSAGE_HANDLER(WM_GETMINMAXINFO, OnGetMinMaxInfo)
        MESSAGE_HANDLER(WM_CLOSE, OnClose)
        MESSAGE_HANDLER(kDetailDialogBringForward, OnBringForward)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    END_MSG_MAP()

private:
    HWND Dialog() const { return static_cast<const T*>(this)->m_hWnd; }

    LRESULT OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
        OnDetailDialogGetMinMaxInfo(lParam, minimum_);
        handled = FALSE;
        return 0;
    }
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&) {
        OnDetailDialogClose(Dialog());
        return 0;
    }
    LRESULT OnBringForward(UINT, WPARAM, LPARAM, BOOL&) {
        OnDetailDialogBringForward(Dialog());
        return 0;
    }
    LRESULT OnMouseMove(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
        if (drag_ == DetailDialogDrag::kBySurface) OnDetailDialogMouseMove(Dialog(), wParam);
        else handled = FALSE;
        return 0;
    }

    SIZE minimum_;
    DetailDialogDrag drag_;
};
