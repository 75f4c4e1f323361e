#include "shell/status_panel.h"

#include "controls/drawing_helpers.h"
#include "shell/system_info_text.h"

#include <skins/skins.h>

namespace {
constexpr COLORREF kSizeGripColor = 0x673E05;
}

CStatusNavPanelView::~CStatusNavPanelView() {
    if (font_) DeleteObject(font_);
}

LRESULT CStatusNavPanelView::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
    font_ = CreateSystemFont(SystemFont::Status, m_hWnd, &metrics_);
    SetClientHeight(m_hWnd, metrics_.tmHeight + 10);
    // Left unhandled so that WM_CREATE goes on to the base class's chained message map.
    handled = FALSE;
    return 0;
}

// The statistics come every second; most seconds of an idle machine read the same.
void CStatusNavPanelView::Refresh() {
    if (!IsWindow() || !info_) return;
    std::wstring text = FormatStatusText(*info_);
    if (text == refreshedText_) return;
    refreshedText_ = std::move(text);
    InvalidateRect(nullptr, FALSE);
}

void CStatusNavPanelView::PaintBackground(WTL::CDCHandle dc, const RECT& client) {
    // The client area's top is 0, so a height of 24 gives 10: rows 0 to 9 get the gradient, 10 to
    // 23 the solid colour.
    int middle = client.top + (client.bottom - client.top) / 2 + client.top - 2;
    RECT upper = {client.left, client.top, client.right, middle};
    RECT lower = {client.left, middle, client.right, client.bottom};
    dc.GradientFillRect(upper, skins_Querycolor(SKIN_CLR_STATUS_TOP), skins_Querycolor(SKIN_CLR_STATUS_MIDDLE), true);
    HBRUSH brush = CreateSolidBrush(skins_Querycolor(SKIN_CLR_STATUS_BOTTOM));
    dc.FillRect(&lower, brush);
    DeleteObject(brush);
}

void CStatusNavPanelView::PaintSizeGrip(WTL::CDCHandle dc, const RECT& client) {
    HPEN pen = CreatePen(PS_SOLID, 1, kSizeGripColor);
    HGDIOBJ old = dc.SelectPen(pen);
    for (int k : {9, 6, 3}) {
        dc.MoveTo(client.right - k, client.bottom);
        dc.LineTo(client.right, client.bottom - k);
    }
    // The pen must be out of the device context before it can be deleted.
    dc.SelectPen(static_cast<HPEN>(old));
    DeleteObject(pen);
}

void CStatusNavPanelView::DoPaint(WTL::CDCHandle dc) {
    RECT client;
    GetClientRect(&client);
    PaintBackground(dc, client);

    static const SystemInfoBlock kNothingYet = {};
    std::wstring text = FormatStatusText(info_ ? *info_ : kNothingYet);
    HGDIOBJ oldFont = dc.SelectFont(font_);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(skins_Querycolor(SKIN_CLR_STATUS_TEXT));
    RECT textRect = client;
    OffsetRect(&textRect, 4, 0);
    dc.DrawText(text.c_str(), (int)text.size(), &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc.SelectFont(static_cast<HFONT>(oldFont));
    PaintSizeGrip(dc, client);
}
