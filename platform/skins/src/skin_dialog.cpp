// A modal dialog made from an in-memory template: the system's dialog manager supplies the modal
// loop, the owner's disabling, Tab, Enter (the default button) and Escape; the skin paints the
// heading band, the icon, the content and owner-drawn buttons.
#include "skin_dialog.h"

#include "skin_objects.h"
#include "skin_theme.h"

#include <algorithm>
#include <string>
#include <vector>

namespace skins {
namespace {

using namespace palette;

// Layout sets the buttons in one row that never wraps, so this bounds the dialog's width: eight
// buttons take 8 * 94 - 10 = 742 pixels, 774 with both margins.
constexpr UINT kMaxButtons = 8;
// Control ids run from here by position, clear of IDOK and IDCANCEL, which the dialog manager
// sends by itself. The caller's own ids may have any value except 0, since they never become
// control ids.
constexpr int kFirstControlId = 100;
constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kHeadingBand = 40;
constexpr int kButtonBand = 48;
constexpr int kButtonWidth = 84;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 10;
constexpr int kMinContentWidth = 260;
constexpr int kMaxContentWidth = 440;

// Lives on the stack of ShowTaskDialog, which stays blocked while the dialog is open; DialogProc
// reaches it through DWLP_USER.
struct DialogState {
    std::wstring title;
    std::wstring heading;
    std::wstring content;
    std::vector<std::pair<int, std::wstring>> buttons;
    int default_id = 0;
    int icon_code = 0;
    int pressed = 0;
    // The icon and both fonts are released by ShowTaskDialog after the dialog has gone; Paint and
    // the buttons only borrow them.
    HICON icon = nullptr;
    HFONT heading_font = nullptr;
    HFONT text_font = nullptr;
    RECT content_rect{};
    RECT heading_rect{};
    RECT icon_rect{};
};

// Takes either a string or a string resource id packed into the pointer, as MAKEINTRESOURCE makes
// it. Null, or an id with no string, gives empty text.
std::wstring ResolveText(HINSTANCE instance, LPCWSTR text) {
    if (text == nullptr) return std::wstring();
    if (!IS_INTRESOURCE(text)) return text;
    const wchar_t* resource = nullptr;
    // With a buffer size of 0 LoadStringW copies nothing: it stores a pointer to the resource text
    // and returns its length. That text need not end in a zero, so the string must be built with
    // the length.
    const int length =
        LoadStringW(instance ? instance : GetModuleHandleW(nullptr),
                    static_cast<UINT>(reinterpret_cast<UINT_PTR>(text)), reinterpret_cast<LPWSTR>(&resource), 0);
    return length > 0 && resource ? std::wstring(resource, length) : std::wstring();
}

SIZE MeasureText(HDC dc, HFONT font, const std::wstring& text, int max_width) {
    if (text.empty()) return SIZE{0, 0};
    HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, max_width, 0};
    // These flags must match the ones Paint uses for the content; otherwise the lines could break
    // at other places and the measured height would not fit the text.
    DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    SelectObject(dc, old);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// Runs once, from WM_INITDIALOG, with the fonts and the icon already in the state. The buttons are
// created last because their places depend on the final client size.
void Layout(HWND dialog, DialogState& s) {
    HDC dc = GetDC(dialog);
    const SIZE heading = MeasureText(dc, s.heading_font, s.heading, kMaxContentWidth);
    SIZE content = MeasureText(dc, s.text_font, s.content, kMaxContentWidth);
    // A word longer than the line (a path) is broken as an edit control breaks it.
    content.cx = std::min(content.cx, static_cast<LONG>(kMaxContentWidth));
    ReleaseDC(dialog, dc);

    const int buttons_width = static_cast<int>(s.buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    const int text_width = std::max({kMinContentWidth, static_cast<int>(content.cx), static_cast<int>(heading.cx)});
    const int icon_space = s.icon ? kIconSize + kMargin : 0;
    // The wider of the text row and the button row wins. Content 300 wide with an icon needs 16 +
    // 48 + 300 + 16 = 380; two buttons need 32 + 178 = 210, so the client is 380 wide.
    const int client_width = std::max(kMargin + icon_space + text_width + kMargin, kMargin * 2 + buttons_width);
    const int heading_height = s.heading.empty() ? 0 : kHeadingBand;
    const int body_height = std::max(static_cast<int>(content.cy), s.icon ? kIconSize : 0);
    const int client_height = heading_height + kMargin + body_height + kMargin + kButtonBand;

    s.heading_rect = RECT{kMargin, 0, client_width - kMargin, heading_height};
    const int body_top = heading_height + kMargin;
    s.icon_rect = RECT{kMargin, body_top, kMargin + kIconSize, body_top + kIconSize};
    s.content_rect =
        RECT{kMargin + icon_space, body_top + std::max(0, (body_height - static_cast<int>(content.cy)) / 2),
             client_width - kMargin, body_top + body_height};

    RECT frame{0, 0, client_width, client_height};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;

    // Centred over the owner, or over the work area without one; kept on the screen.
    RECT area;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT around = area;
    HWND owner = GetWindow(dialog, GW_OWNER);
    // A hidden or minimized owner has no useful place on the screen, so the work area is used
    // instead.
    if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &around);
    int x = around.left + ((around.right - around.left) - width) / 2;
    int y = around.top + ((around.bottom - around.top) - height) / 2;
    // The lower bound is applied last, so a dialog too large for the work area keeps its left and
    // top edges in view. With an area of 0 to 800 and a width of 900, x becomes -100 and then 0.
    x = std::max(static_cast<int>(area.left), std::min(x, static_cast<int>(area.right) - width));
    y = std::max(static_cast<int>(area.top), std::min(y, static_cast<int>(area.bottom) - height));
    SetWindowPos(dialog, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

    int bx = client_width - kMargin - buttons_width;
    const int by = client_height - kButtonBand + (kButtonBand - kButtonHeight) / 2;
    for (size_t i = 0; i < s.buttons.size(); ++i) {
        // BS_NOTIFY makes the button report BN_SETFOCUS, which DialogProc needs to move the
        // default button; BS_OWNERDRAW brings WM_DRAWITEM. For a child window the menu argument
        // carries the control id.
        HWND button =
            CreateWindowExW(0, L"BUTTON", s.buttons[i].second.c_str(),
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW | BS_NOTIFY, bx, by, kButtonWidth,
                            kButtonHeight, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + i)),
                            reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE)), nullptr);
        if (button) SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(s.text_font), FALSE);
        bx += kButtonWidth + kButtonGap;
    }
}

void FillSolid(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void GradientRect(HDC dc, const RECT& r, COLORREF top, COLORREF bottom) {
    TRIVERTEX v[2] = {
        {r.left, r.top, static_cast<COLOR16>(GetRValue(top) << 8), static_cast<COLOR16>(GetGValue(top) << 8),
         static_cast<COLOR16>(GetBValue(top) << 8), 0xFF00},
        {r.right, r.bottom, static_cast<COLOR16>(GetRValue(bottom) << 8), static_cast<COLOR16>(GetGValue(bottom) << 8),
         static_cast<COLOR16>(GetBValue(bottom) << 8), 0xFF00}};
    GRADIENT_RECT g{0, 1};
    GradientFill(dc, v, 2, &g, 1, GRADIENT_FILL_RECT_V);
}

void Paint(HWND dialog, const DialogState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    RECT client;
    GetClientRect(dialog, &client);
    FillSolid(dc, client, kWhite);
    SetBkMode(dc, TRANSPARENT);
    if (!s.heading.empty()) {
        RECT band{0, 0, client.right, s.heading_rect.bottom};
        GradientRect(dc, band, RGB(236, 245, 255), RGB(206, 227, 250));
        RECT line{0, band.bottom - 1, client.right, band.bottom};
        FillSolid(dc, line, RGB(160, 192, 232));
        HGDIOBJ old = SelectObject(dc, s.heading_font);
        SetTextColor(dc, kDeepBlue);
        RECT r = s.heading_rect;
        DrawTextW(dc, s.heading.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(dc, old);
    }
    if (s.icon) DrawIconEx(dc, s.icon_rect.left, s.icon_rect.top, s.icon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
    if (!s.content.empty()) {
        HGDIOBJ old = SelectObject(dc, s.text_font);
        SetTextColor(dc, kInk);
        RECT r = s.content_rect;
        DrawTextW(dc, s.content.c_str(), -1, &r, DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
        SelectObject(dc, old);
    }
    RECT band{0, client.bottom - kButtonBand, client.right, client.bottom};
    FillSolid(dc, band, RGB(240, 246, 253));
    RECT line{0, band.top, client.right, band.top + 1};
    FillSolid(dc, line, RGB(214, 228, 246));
    EndPaint(dialog, &ps);
}

void DrawButton(const DRAWITEMSTRUCT& item, const DialogState& s) {
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool focused = (item.itemState & ODS_FOCUS) != 0;
    const int index = static_cast<int>(item.CtlID) - kFirstControlId;
    const bool is_default =
        index >= 0 && index < static_cast<int>(s.buttons.size()) && s.buttons[index].first == s.default_id;
    FillSolid(dc, r, RGB(240, 246, 253));
    HPEN pen = CreatePen(PS_SOLID, 1, is_default || focused ? kBlue : RGB(150, 182, 222));
    HBRUSH brush = CreateSolidBrush(pressed ? RGB(190, 218, 250) : RGB(250, 252, 255));
    HGDIOBJ old_pen = SelectObject(dc, pen);
    HGDIOBJ old_brush = SelectObject(dc, brush);
    RoundRect(dc, r.left, r.top, r.right, r.bottom, 6, 6);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(brush);
    DeleteObject(pen);
    if (!pressed) {
        RECT lower{r.left + 2, (r.top + r.bottom) / 2, r.right - 2, r.bottom - 2};
        GradientRect(dc, lower, RGB(250, 252, 255), RGB(218, 234, 252));
    }
    wchar_t text[128] = {};
    GetWindowTextW(item.hwndItem, text, 128);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kInk);
    HGDIOBJ old_font = SelectObject(dc, s.text_font);
    if (pressed) OffsetRect(&r, 1, 1);
    DrawTextW(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old_font);
    if (focused) {
        // DrawFocusRect inverts what is below it, so it comes last, over a face just repainted. It
        // uses the item's own rectangle, since r may have been shifted by the pressed look.
        RECT f = item.rcItem;
        InflateRect(&f, -3, -3);
        DrawFocusRect(dc, &f);
    }
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    // Null until WM_INITDIALOG has stored it; messages sent earlier during creation find no state,
    // hence the tests below.
    auto* s = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            s = reinterpret_cast<DialogState*>(lparam);
            SetWindowLongPtrW(dialog, DWLP_USER, lparam);
            SetWindowTextW(dialog, s->title.c_str());
            Layout(dialog, *s);
            // The first button whose id equals default_id becomes the default and takes the focus.
            // Without a match TRUE is returned and the dialog manager focuses the first control
            // with a tab stop.
            for (size_t i = 0; i < s->buttons.size(); ++i)
                if (s->buttons[i].first == s->default_id) {
                    SendMessageW(dialog, DM_SETDEFID, kFirstControlId + i, 0);
                    SetFocus(GetDlgItem(dialog, static_cast<int>(kFirstControlId + i)));
                    return FALSE;  // the focus is set
                }
            return TRUE;
        }
        case WM_PAINT:
            if (s) {
                Paint(dialog, *s);
                return TRUE;
            }
            break;
        case WM_ERASEBKGND:
            // Claims the erase as done, so the background does not flash before Paint fills the
            // whole client area.
            return TRUE;
        case WM_DRAWITEM:
            if (s) {
                DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam), *s);
                // The procedure's return value only says that the message was handled; the result
                // for the sender goes through DWLP_MSGRESULT.
                SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
                return TRUE;
            }
            break;
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            if (id == IDCANCEL) {  // Escape or the close box
                // Zero cannot be a button's id, because ShowTaskDialog refuses it, so the caller
                // can tell this way out from a click.
                if (s) s->pressed = 0;
                EndDialog(dialog, 0);
                return TRUE;
            }
            const int index = id - kFirstControlId;
            if (s && index >= 0 && index < static_cast<int>(s->buttons.size()) && HIWORD(wparam) == BN_SETFOCUS) {
                // Enter presses the button that has the focus, as in any dialog.
                SendMessageW(dialog, DM_SETDEFID, id, 0);
                return TRUE;
            }
            if (s && index >= 0 && index < static_cast<int>(s->buttons.size()) && HIWORD(wparam) == BN_CLICKED) {
                // Back from the control id to the caller's id: with buttons 6 and 7, a click on
                // control 101 gives index 1 and so 7.
                s->pressed = s->buttons[index].first;
                EndDialog(dialog, 1);
                return TRUE;
            }
            break;
        }
        default:
            break;
    }
    return FALSE;
}

// An empty modal dialog template: popup with caption and close box, no controls.
std::vector<WORD> EmptyTemplate() {
    // DLGTEMPLATE takes 18 bytes, or 9 words; the 3 added words are the menu, class and title that
    // must follow it.
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD) + 3, 0);
    auto* t = reinterpret_cast<DLGTEMPLATE*>(words.data());
    // Without DS_SETFONT no font data has to follow the title word. Without WS_VISIBLE the window
    // stays hidden while Layout sizes and places it; the modal call shows it after WM_INITDIALOG.
    t->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t->dwExtendedStyle = WS_EX_DLGMODALFRAME;
    t->cdit = 0;
    t->cx = 200;
    t->cy = 100;
    // Menu, class and title words stay 0: none, the dialog class, no title.
    return words;
}

}  // namespace

// Blocks until the dialog closes. S_OK with *pressed at 0 means it was closed without a button;
// bad arguments give E_INVALIDARG and a dialog that could not be made gives E_FAIL, both with
// *pressed at 0.
HRESULT ShowTaskDialog(HWND owner, HINSTANCE instance, LPCWSTR title, LPCWSTR heading, LPCWSTR content,
                       const TaskCommonButton* buttons, UINT count, int default_id, int icon, int* pressed) {
    if (pressed) *pressed = 0;
    if (buttons == nullptr || count == 0 || count > kMaxButtons) return E_INVALIDARG;
    DialogState state;
    for (UINT i = 0; i < count; ++i) {
        if (buttons[i].id == 0 || buttons[i].text == nullptr) return E_INVALIDARG;
        state.buttons.emplace_back(buttons[i].id, ResolveText(instance, buttons[i].text));
    }
    state.title = ResolveText(instance, title);
    state.heading = ResolveText(instance, heading);
    state.content = ResolveText(instance, content);
    state.default_id = default_id;
    state.icon_code = icon;
    state.icon = CreateDialogIcon(icon, kIconSize);
    state.heading_font = PictureFont(16, true);
    state.text_font = PictureFont(13, false);

    HWND root = owner && IsWindow(owner) ? GetAncestor(owner, GA_ROOT) : nullptr;
    std::vector<WORD> dialog_template = EmptyTemplate();
    HMODULE self = nullptr;
    // Finds the module that holds this function, which may be a DLL and not the program. The
    // reference count is unchanged, so there is nothing to free. Layout reads this instance back
    // for the buttons.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ShowTaskDialog), &self);
    const INT_PTR result = DialogBoxIndirectParamW(self, reinterpret_cast<LPCDLGTEMPLATEW>(dialog_template.data()),
                                                   root, DialogProc, reinterpret_cast<LPARAM>(&state));
    if (state.icon) DestroyIcon(state.icon);
    if (state.heading_font) DeleteObject(state.heading_font);
    if (state.text_font) DeleteObject(state.text_font);
    if (result == -1) return E_FAIL;
    if (pressed) *pressed = state.pressed;
    return S_OK;
}

}  // namespace skins
