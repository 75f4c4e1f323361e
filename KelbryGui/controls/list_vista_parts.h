// What the source files of the owner-drawn list share; not part of the list's interface.
#pragma once
#include "controls/list_ctrl_data.h"
#include "controls/drawing_helpers.h"

#include <windowsx.h>
#include <shlobj.h>
#include <vssym32.h>

#include <algorithm>
#include <cwctype>

#include <skins/skins.h>

// The one list type the program uses; each source file instantiates the members it defines.
using VistaList = CVistaStyleListImpl<CVistaListCtrlData<ULONG_PTR>>;

namespace list_vista {

inline COLORREF SkinColour(int index) {
    COLORREF colour = skins_Querycolor(index);
    return colour == CLR_INVALID ? ::GetSysColor(COLOR_BTNFACE) : colour;
}

inline void FillSolid(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &rect, brush);
    ::DeleteObject(brush);
}

inline void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, x1, y1, nullptr);
    ::LineTo(dc, x2, y2);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

inline SIZE IconSize(HIMAGELIST images) {
    int cx = 0, cy = 0;
    if (images != nullptr) ::ImageList_GetIconSize(images, &cx, &cy);
    return SIZE{cx, cy};
}

}  // namespace list_vista
