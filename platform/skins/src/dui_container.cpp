#include <skins/dui_container.h>
#include <skins/dui_manager.h>

#include <algorithm>
#include <cwchar>

// ---- CContainerUI ---------------------------------------------------------------------------

CContainerUI::~CContainerUI() {
    for (CControlUI* item : m_items) delete item;
    m_items.clear();
}

LPCWSTR CContainerUI::GetClass() const { return L"ContainerUI"; }

LPVOID CContainerUI::GetInterface(LPCWSTR name) {
    if (wcscmp(name, L"IContainer") == 0) return static_cast<IContainerUI*>(this);
    if (wcscmp(name, L"Container") == 0) return this;
    return CControlUI::GetInterface(name);
}

CControlUI* CContainerUI::GetItemAt(int index) const {
    return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)] : nullptr;
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
    auto it = std::find(m_items.begin(), m_items.end(), control);
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

bool CContainerUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CContainerUI::AddAt(CControlUI* control, int index) {
    if (control == nullptr || index < 0 || index > GetCount() || GetItemIndex(control) >= 0) return false;
    m_items.insert(m_items.begin() + index, control);
    control->SetManager(m_manager, this);
    if (m_manager) m_manager->NeedUpdate();
    return true;
}

bool CContainerUI::Remove(CControlUI* control) {
    const int index = GetItemIndex(control);
    if (index < 0) return false;
    m_items.erase(m_items.begin() + index);
    delete control;
    if (m_manager) m_manager->NeedUpdate();
    return true;
}

void CContainerUI::RemoveAll() {
    std::vector<CControlUI*> items;
    items.swap(m_items);
    for (CControlUI* item : items) delete item;
    if (m_manager) m_manager->NeedUpdate();
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent) {
    CControlUI::SetManager(manager, parent);
    for (CControlUI* item : m_items) item->SetManager(manager, this);
}

RECT CContainerUI::InsetRect(RECT rc) const {
    rc.left += m_inset.left;
    rc.top += m_inset.top;
    rc.right -= m_inset.right;
    rc.bottom -= m_inset.bottom;
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    return rc;
}

void CContainerUI::PlaceFloat(CControlUI* child, const RECT& area) {
    const RECT& xy = child->GetFixedXY();
    RECT rc = {area.left + xy.left, area.top + xy.top, 0, 0};
    rc.right = rc.left + child->GetFixedWidth();
    rc.bottom = rc.top + child->GetFixedHeight();
    child->SetPos(rc);
}

// Every visible child covers the inset area less its padding (or its fixed size from the top
// left, when it has one).
void CContainerUI::SetPos(RECT rc) {
    CControlUI::SetPos(rc);
    const RECT area = InsetRect(m_pos);
    for (CControlUI* item : m_items) {
        if (!item->IsVisible()) continue;
        if (item->IsFloat()) {
            PlaceFloat(item, area);
            continue;
        }
        const RECT& pad = item->GetPadding();
        RECT child = {area.left + pad.left, area.top + pad.top, area.right - pad.right, area.bottom - pad.bottom};
        if (item->GetFixedWidth() > 0) child.right = std::min<LONG>(child.right, child.left + item->GetFixedWidth());
        if (item->GetFixedHeight() > 0) child.bottom = std::min<LONG>(child.bottom, child.top + item->GetFixedHeight());
        item->SetPos(child);
    }
}

void CContainerUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
    if (wcscmp(name, L"inset") == 0) m_inset = DuiParseRect(value);
    else if (wcscmp(name, L"childpadding") == 0) m_childPadding = _wtoi(value);
    else CControlUI::SetAttribute(name, value);
}

void CContainerUI::DoPaint(HDC dc, const RECT& paint) {
    RECT overlap;
    if (!IntersectRect(&overlap, &paint, &m_pos)) return;
    CControlUI::DoPaint(dc, paint);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, m_pos.left, m_pos.top, m_pos.right, m_pos.bottom);
    for (CControlUI* item : m_items)
        if (item->IsVisible()) item->DoPaint(dc, overlap);
    RestoreDC(dc, saved);
}

CControlUI* CContainerUI::FindControlByName(LPCWSTR name) {
    if (CControlUI* self = CControlUI::FindControlByName(name)) return self;
    for (CControlUI* item : m_items)
        if (CControlUI* found = item->FindControlByName(name)) return found;
    return nullptr;
}

// Children drawn later lie on top, so they are asked first.
CControlUI* CContainerUI::FindControlAt(POINT pt) {
    if (!m_visible || !PtInRect(&m_pos, pt)) return nullptr;
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        if (CControlUI* found = (*it)->FindControlAt(pt)) return found;
    return m_mouseEnabled ? this : nullptr;
}

// ---- Stacked layouts -------------------------------------------------------------------------

namespace {

// Splits `length` among the visible, non-floating children along one axis: fixed sizes are
// kept, the rest share what is left.
template <class FixedOf, class PadBefore, class PadAfter>
std::vector<int> ShareLength(const std::vector<CControlUI*>& items, int length, int childPadding, FixedOf fixedOf,
                             PadBefore before, PadAfter after) {
    std::vector<int> sizes(items.size(), 0);
    int used = 0, flexible = 0, counted = 0;
    for (CControlUI* item : items) {
        if (!item->IsVisible() || item->IsFloat()) continue;
        used += before(item) + after(item) + fixedOf(item);
        if (fixedOf(item) <= 0) ++flexible;
        ++counted;
    }
    if (counted > 1) used += childPadding * (counted - 1);
    const int share = flexible > 0 ? std::max(0, length - used) / flexible : 0;
    int remainder = flexible > 0 ? std::max(0, length - used) - share * flexible : 0;
    for (size_t i = 0; i < items.size(); ++i) {
        CControlUI* item = items[i];
        if (!item->IsVisible() || item->IsFloat()) continue;
        if (fixedOf(item) > 0) {
            sizes[i] = fixedOf(item);
        } else {
            sizes[i] = share + (remainder > 0 ? 1 : 0);
            if (remainder > 0) --remainder;
        }
    }
    return sizes;
}

}  // namespace

LPCWSTR CVerticalLayoutUI::GetClass() const { return L"VerticalLayoutUI"; }

LPVOID CVerticalLayoutUI::GetInterface(LPCWSTR name) {
    return wcscmp(name, L"VerticalLayout") == 0 ? this : CContainerUI::GetInterface(name);
}

void CVerticalLayoutUI::SetPos(RECT rc) {
    CControlUI::SetPos(rc);
    const RECT area = InsetRect(m_pos);
    const std::vector<int> heights = ShareLength(
        m_items, area.bottom - area.top, m_childPadding, [](CControlUI* c) { return c->GetFixedHeight(); },
        [](CControlUI* c) { return static_cast<int>(c->GetPadding().top); },
        [](CControlUI* c) { return static_cast<int>(c->GetPadding().bottom); });
    int y = area.top;
    for (size_t i = 0; i < m_items.size(); ++i) {
        CControlUI* item = m_items[i];
        if (!item->IsVisible()) continue;
        if (item->IsFloat()) {
            PlaceFloat(item, area);
            continue;
        }
        const RECT& pad = item->GetPadding();
        y += pad.top;
        RECT child = {area.left + pad.left, y, area.right - pad.right, y + heights[i]};
        if (item->GetFixedWidth() > 0) child.right = std::min<LONG>(child.right, child.left + item->GetFixedWidth());
        item->SetPos(child);
        y += heights[i] + pad.bottom + m_childPadding;
    }
}

LPCWSTR CHorizontalLayoutUI::GetClass() const { return L"HorizontalLayoutUI"; }

LPVOID CHorizontalLayoutUI::GetInterface(LPCWSTR name) {
    return wcscmp(name, L"HorizontalLayout") == 0 ? this : CContainerUI::GetInterface(name);
}

void CHorizontalLayoutUI::SetPos(RECT rc) {
    CControlUI::SetPos(rc);
    const RECT area = InsetRect(m_pos);
    const std::vector<int> widths = ShareLength(
        m_items, area.right - area.left, m_childPadding, [](CControlUI* c) { return c->GetFixedWidth(); },
        [](CControlUI* c) { return static_cast<int>(c->GetPadding().left); },
        [](CControlUI* c) { return static_cast<int>(c->GetPadding().right); });
    int x = area.left;
    for (size_t i = 0; i < m_items.size(); ++i) {
        CControlUI* item = m_items[i];
        if (!item->IsVisible()) continue;
        if (item->IsFloat()) {
            PlaceFloat(item, area);
            continue;
        }
        const RECT& pad = item->GetPadding();
        x += pad.left;
        RECT child = {x, area.top + pad.top, x + widths[i], area.bottom - pad.bottom};
        if (item->GetFixedHeight() > 0) child.bottom = std::min<LONG>(child.bottom, child.top + item->GetFixedHeight());
        item->SetPos(child);
        x += widths[i] + pad.right + m_childPadding;
    }
}

// ---- CTabLayoutUI ----------------------------------------------------------------------------

LPCWSTR CTabLayoutUI::GetClass() const { return L"TabLayoutUI"; }

LPVOID CTabLayoutUI::GetInterface(LPCWSTR name) {
    return wcscmp(name, L"TabLayout") == 0 ? this : CContainerUI::GetInterface(name);
}

void CTabLayoutUI::ShowOnly(int index) {
    for (int i = 0; i < GetCount(); ++i) m_items[static_cast<size_t>(i)]->SetVisible(i == index);
}

bool CTabLayoutUI::SelectItem(int index) {
    if (index < 0 || index >= GetCount()) return false;
    if (index == m_curSel) return true;
    m_curSel = index;
    ShowOnly(index);
    if (m_manager) m_manager->NeedUpdate();
    Invalidate();
    return true;
}

bool CTabLayoutUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index)) return false;
    // A selection named before its item exists (selectedid in the file) waits for that item.
    if (m_curSel < 0) m_curSel = 0;
    ShowOnly(m_curSel);
    return true;
}

bool CTabLayoutUI::Remove(CControlUI* control) {
    const int index = GetItemIndex(control);
    if (!CContainerUI::Remove(control)) return false;
    if (GetCount() == 0) m_curSel = -1;
    else if (index < m_curSel || m_curSel >= GetCount()) m_curSel = std::max(0, m_curSel - 1);
    ShowOnly(m_curSel);
    return true;
}

void CTabLayoutUI::RemoveAll() {
    CContainerUI::RemoveAll();
    m_curSel = -1;
}

void CTabLayoutUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
    if (wcscmp(name, L"selectedid") == 0) {
        const int index = _wtoi(value);
        if (index >= 0 && !SelectItem(index)) m_curSel = index;  // applied when the item comes
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}
