// Lets automation read the program's lists the way it reads a report list view: the row count,
// a cell's text, the selection and a row's rectangle (LVM_GETITEMCOUNT, LVM_GETITEMW,
// LVM_GETITEMRECT). A drawn cell answers the text it draws. Every list has these answers
// through CVistaListCtrlData.
#pragma once
#include <windows.h>
#include <commctrl.h>

template <class List>
BOOL AnswerListViewItem(const List& list, LVITEMW* item) {
    if (item == nullptr || item->iItem < 0 || item->iItem >= list.GetItemCount()) return FALSE;
    if ((item->mask & LVIF_TEXT) && item->pszText != nullptr && item->cchTextMax > 0)
        lstrcpynW(item->pszText, list.AutomationText(item->iItem, item->iSubItem).c_str(), item->cchTextMax);
    if (item->mask & LVIF_PARAM) item->lParam = list.IsGroupRow(item->iItem) ? 1 : 0;
    if (item->mask & LVIF_STATE) item->state = list.IsItemSelected(item->iItem) ? LVIS_SELECTED : 0;
    return TRUE;
}

#define LIST_AUTOMATION_HANDLERS()                       \
    MESSAGE_HANDLER(LVM_GETITEMCOUNT, OnAutomationCount) \
    MESSAGE_HANDLER(LVM_GETITEMW, OnAutomationItem)      \
    MESSAGE_HANDLER(LVM_GETITEMRECT, OnAutomationRect)

#define LIST_AUTOMATION_METHODS()                                                           \
    LRESULT OnAutomationCount(UINT, WPARAM, LPARAM, BOOL&) { return this->GetItemCount(); } \
    LRESULT OnAutomationItem(UINT, WPARAM, LPARAM lParam, BOOL&) {                          \
        return AnswerListViewItem(*this, reinterpret_cast<LVITEMW*>(lParam));               \
    }                                                                                       \
    LRESULT OnAutomationRect(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {                   \
        auto* rect = reinterpret_cast<RECT*>(lParam);                                       \
        return rect != nullptr && this->GetItemRect(static_cast<int>(wParam), -1, *rect);   \
    }
