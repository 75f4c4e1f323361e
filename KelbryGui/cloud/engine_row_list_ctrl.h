// What the engine rows of the report page and the defense popup share: the link areas of a
// row (the engine's icon and the start of its name), which open the engine's information
// page, the double click reported to the parent, the width of the drawn column, and the
// pieces the rows are drawn with.
#pragma once
#include "controls/list_ctrl_data.h"

#include <string>

class CEngineRowListCtrl : public CVistaListCtrl {
public:
    CEngineRowListCtrl() = default;
    ~CEngineRowListCtrl() override = default;

    // The icon (32 x 32 from the row's top left) and the start of the name (80 x 20 right of it).
    static bool IsOnEngineLink(const RECT& row, POINT point);

    BEGIN_MSG_MAP_EX(CEngineRowListCtrl)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnButtonDown)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
        MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnDoubleClick)
        CHAIN_MSG_MAP(CVistaListCtrl)
    END_MSG_MAP()

protected:
    // Draws the engine's 24 x 24 cell of the skin's engine strip at (x, y). The strip is asked
    // for and released here; an index outside the strip is brought into it.
    static void DrawEngineIcon(HDC dc, int index, int x, int y);
    // The row's frame: a border in the given colour round a white line, inset from the cell
    // (2 left and top, 1 right); the rectangle inside it.
    static RECT DrawRowFrame(HDC dc, const RECT& cell, COLORREF border);
    static void FillSolid(HDC dc, const RECT& rect, COLORREF colour);
    static void DrawTextAt(HDC dc, HFONT font, COLORREF colour, int x, int y, const std::wstring& text);
    // A new underlined message-box font; the lists keep theirs for the program's life.
    static HFONT CreateUnderlinedNameFont();

private:
    // Whether the point lies on a link area of the row selected now (before a press selects).
    bool SelectedRowLinkHit(POINT point, int* row) const;

    // Column 0 follows the client width.
    LRESULT OnSize(UINT, WPARAM, LPARAM lParam, BOOL& handled);
    // The engine's information page opens when the selected row is pressed on a link area.
    LRESULT OnButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& handled);
    // The hand over the selected row's link areas, the arrow elsewhere.
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL& handled);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL& handled);
    // NM_DBLCLK to the parent under the list's control id.
    LRESULT OnDoubleClick(UINT, WPARAM, LPARAM, BOOL& handled);
};
