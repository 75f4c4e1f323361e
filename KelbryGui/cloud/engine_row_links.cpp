/*
 * Hit-tests the link areas of the selected engine row, opens the engine's information page,
 * switches the cursor, passes double clicks to the parent and draws engine icons. The press and
 * cursor functions share SelectedRowLinkHit, which reads the list's current selection, so
 * OpenEngineLinkOnPress has to run before the list handles the press and selects another row.
 */
#include "cloud/engine_row_links.h"

#include "cloud/global_shell_actions.h"
#include "cloud/skin_handles.h"
#include "controls/drawing_helpers.h"

namespace {
constexpr int kIconLink = 32;
constexpr int kNameLinkWidth = 80, kNameLinkHeight = 20;
constexpr int kCell = 24;
}  // namespace

bool IsOnEngineLink(const RECT& row, POINT point) {
    RECT icon = {row.left, row.top, row.left + kIconLink, row.top + kIconLink};
    // With the row's corner at (0, 0) the name area covers x 32 to 111 and y 0 to 19, since
    // PtInRect leaves out the right and bottom edges.
    RECT name = {row.left + kIconLink, row.top, row.left + kIconLink + kNameLinkWidth, row.top + kNameLinkHeight};
    return ::PtInRect(&icon, point) || ::PtInRect(&name, point);
}

namespace {
bool SelectedRowLinkHit(const CVistaListCtrl& list, POINT point, int* row) {
    *row = list.GetSelectedIndex();
    RECT rect;
    return *row >= 0 && list.GetItemRect(*row, 0, rect) && IsOnEngineLink(rect, point);
}
}  // namespace

void OpenEngineLinkOnPress(const CVistaListCtrl& list, POINT point) {
    int row;
    if (SelectedRowLinkHit(list, point, &row)) OpenEngineInformation(list.GetItemText(row, 0).c_str());
}

void SetEngineLinkCursor(const CVistaListCtrl& list, POINT point, HCURSOR hand) {
    int row;
    ::SetCursor(SelectedRowLinkHit(list, point, &row) && hand ? hand : ::LoadCursorW(nullptr, IDC_ARROW));
}

void SendDoubleClickToParent(HWND list) {
    NMHDR header = {list, static_cast<UINT_PTR>(::GetDlgCtrlID(list)), static_cast<UINT>(NM_DBLCLK)};
    ::SendMessageW(::GetParent(list), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void DrawEngineIcon(HDC dc, int index, int x, int y) {
    OwnedBitmap strip(QuerySkinBitmap(SKIN_OBJ_ENGINE_ICONS));
    if (!strip) return;
    HDC memory = ::CreateCompatibleDC(dc);
    // The old bitmap goes back before DeleteDC, so that the strip is selected nowhere when its
    // destructor releases it.
    HGDIOBJ old = ::SelectObject(memory, strip.Get());
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(dc, x, y, kCell, kCell, memory, ClampEngineIconCell(index) * kCell, 0, kCell, kCell, blend);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

HFONT EngineNameFont() {
    static HFONT font = [] {
        LOGFONTW lf;
        GetMessageBoxLogFont(&lf);
        lf.lfUnderline = TRUE;
        return ::CreateFontIndirectW(&lf);
    }();
    return font;
}
