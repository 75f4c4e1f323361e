// What the engine rows of the report page and the defense popup share: the link areas of a
// row (the engine's icon and the start of its name), which open the engine's information
// page, the double click reported to the parent, and the engine strip's cell drawing.
#pragma once
#include "controls/list_ctrl_data.h"

// The icon (32 x 32 from the row's top left) and the start of the name (80 x 20 right of it).
bool IsOnEngineLink(const RECT& row, POINT point);

// WM_LBUTTONDOWN: when the row that was selected before the press is pressed on one of its
// link areas, the engine (column 0) information page opens.
void OpenEngineLinkOnPress(const CVistaListCtrl& list, POINT point);
// WM_MOUSEMOVE: the hand over the selected row's link areas, the arrow elsewhere.
void SetEngineLinkCursor(const CVistaListCtrl& list, POINT point, HCURSOR hand);
// WM_LBUTTONDBLCLK: NM_DBLCLK to the parent under the list's control id.
void SendDoubleClickToParent(HWND list);

// Draws the engine's 24 x 24 cell of the skin's engine strip at (x, y). The strip is asked
// for and released here; an index outside the strip is brought into it.
void DrawEngineIcon(HDC dc, int index, int x, int y);

// The underlined message-box font of the engine names, made once for the program's life.
HFONT EngineNameFont();
