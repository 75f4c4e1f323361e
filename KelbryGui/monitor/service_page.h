// The skeleton that the services and drivers pages share: a check box that adds the items that
// are not running, a filler strip, and a list whose rows show entries of the service-item
// cache. Each page says which items it shows and how a row reads (T::ShowsType, T::FillRow)
// and names its check-box text (T::kCheckText).
#pragma once
#include "app/messages.h"
#include "controls/drawing_helpers.h"
#include "controls/list_ctrl_data.h"
#include "controls/window_bases.h"
#include "monitor/service_item_cache.h"

#include <brannock/brannock.h>
#include <skins/skins.h>

#include <string>

// Control id of the check box of both pages.
constexpr UINT kServicePageCheckBoxId = 50000;

// A strip filled with the skin's filler colour.
class CFillerCtrl : public CWindowImplSafe<CFillerCtrl> {
public:
    DECLARE_WND_CLASS_EX(L"WTL_Filler", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    CFillerCtrl() : colour_(skins_Querycolor(SKIN_CLR_FILLER)) {}
    COLORREF Colour() const { return colour_; }

    BEGIN_MSG_MAP(CFillerCtrl)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    END_MSG_MAP()

private:
    LRESULT OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&) {
        RECT client;
        GetClientRect(&client);
        HBRUSH brush = CreateSolidBrush(colour_);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        DeleteObject(brush);
        return 1;
    }

    COLORREF colour_;
};

// The list of either page: each row's data word is a cache entry on which the row holds a
// reference. Column 0 shows the item's state icon before its name.
class CServiceRowList : public CVistaListCtrl {
public:
    ~CServiceRowList() override;

    ServiceItemCacheEntry* EntryAt(int row) const;
    // The row that shows the item (found through the entries, so also for an entry that has
    // already left the cache), or -1.
    int FindRowOfItem(PEX_SERVICE_ITEM item) const;
    // Appends a row for the entry, which the row then references; the row's index or -1.
    int AppendEntryRow(ServiceItemCacheEntry* entry);
    // The selected row's entry, or nullptr.
    ServiceItemCacheEntry* SelectedEntry() const;

    void OnDeleteItemData(ULONG_PTR data) override;
    BEGIN_MSG_MAP(CServiceRowList)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        CHAIN_MSG_MAP(CVistaListCtrl)
    END_MSG_MAP()

protected:
    // The state icon and the name, as column 0 draws them.
    void DrawStateCell(HDC dc, int row, const RECT& cell);
    // The colour a cell's text is drawn in.
    COLORREF CellTextColour(int row, int column) const;

private:
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);

    HBITMAP states_ = nullptr;  // skin bitmap 48, taken on the first drawn cell
};

template <class T, class TList>
class CServicePageImpl : public CExtendWindowImpl<T> {
public:
    ~CServicePageImpl() override {
        if (font_ != nullptr) DeleteObject(font_);
    }

    TList& List() { return list_; }
    HWND CheckBox() const { return checkBox_; }
    bool ShowsStopped() const {
        return checkBox_ != nullptr && SendMessageW(checkBox_, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }

    // The check box 3 px in from the top left, the filler strip below it, the list below that.
    void UpdateLayout() override {
        RECT client;
        this->GetClientRect(&client);
        const int width = client.right, height = client.bottom;
        if (checkBox_ != nullptr && IsWindow(checkBox_))
            SetWindowPos(checkBox_, nullptr, 3, 3, width - 3, 16, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        if (filler_.m_hWnd != nullptr) filler_.SetWindowPos(nullptr, 0, 20, width, 2, SWP_NOZORDER | SWP_NOACTIVATE);
        if (list_.m_hWnd != nullptr)
            list_.SetWindowPos(nullptr, 0, 22, width, height > 22 ? height - 22 : 0, SWP_NOZORDER);
    }

    void DoPaint(WTL::CDCHandle dc) {
        RECT area;
        dc.GetClipBox(&area);
        const COLORREF background = skins_Querycolor(SKIN_CLR_PAGE_BACKGROUND);
        FillGradientRectV(dc, background, background, area);
    }

    // The row of the entry brought up to date (added when the page shows it and has none).
    void UpdateRow(ServiceItemCacheEntry* entry) {
        if (entry == nullptr || entry->item == nullptr || entry->item->Name == nullptr) return;
        const EX_SERVICE_ITEM& item = *entry->item;
        if (!T::ShowsType(item.Type)) return;
        if (item.State != SERVICE_RUNNING && !ShowsStopped()) return;
        int row = list_.FindItemByData(reinterpret_cast<ULONG_PTR>(entry));
        if (row < 0) row = list_.AppendEntryRow(entry);
        if (row < 0) return;
        static_cast<T*>(this)->FillRow(row, item);
    }

    void UpdateAllRows() {
        PMX_LIST entries = ServiceItemCacheList();
        if (entries == nullptr) return;
        for (ULONG i = 0; i < entries->Count; ++i) UpdateRow(static_cast<ServiceItemCacheEntry*>(entries->Items[i]));
    }

    BEGIN_MSG_MAP_EX(CServicePageImpl)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        COMMAND_ID_HANDLER(kServicePageCheckBoxId, OnCheckBox)
        MESSAGE_HANDLER(UM_SERVICE_ADDED, OnServiceAdded)
        MESSAGE_HANDLER(UM_SERVICE_CHANGED, OnServiceChanged)
        MESSAGE_HANDLER(UM_SERVICE_REFRESH, OnServiceRefresh)
        MESSAGE_HANDLER(UM_SERVICE_REMOVED, OnServiceRemoved)
        CHAIN_MSG_MAP(CExtendWindowImpl<T>)
    END_MSG_MAP()

protected:
    static PEX_SERVICE_ITEM EventItem(LPARAM lParam) {
        auto* event = reinterpret_cast<const ObserverEvent*>(lParam);
        return event != nullptr ? reinterpret_cast<PEX_SERVICE_ITEM>(event->ItemOrCount) : nullptr;
    }

    // The parts every page makes in WM_CREATE: font, filler, check box, list and its columns.
    void CreateControls() {
        LOGFONTW logFont;
        if (GetMessageBoxLogFont(&logFont)) font_ = CreateFontIndirectW(&logFont);
        RECT none = {0, 0, 0, 0};
        filler_.Create(this->m_hWnd, none, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        checkBox_ =
            CreateWindowExW(0, L"BUTTON", T::kCheckText,
                            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP | BS_CHECKBOX, 0, 0,
                            0, 0, this->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kServicePageCheckBoxId)),
                            ATL::AtlGetModuleInstance(), nullptr);
        if (checkBox_ != nullptr && font_ != nullptr)
            SendMessageW(checkBox_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        list_.CreateListWindow(this->m_hWnd, none, T::kListName);
        if (list_.m_hWnd != nullptr) list_.InitColumns();
    }

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
        static_cast<T*>(this)->OnCreatePage();
        handled = FALSE;
        return 0;
    }

    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
        static_cast<T*>(this)->OnDestroyPage();
        // The rows' references go now, while the list still has its window.
        if (list_.m_hWnd != nullptr) list_.DeleteAllItems();
        handled = FALSE;
        return 0;
    }

    LRESULT OnCheckBox(WORD, WORD, HWND, BOOL&) {
        if (checkBox_ == nullptr) return 0;
        SendMessageW(checkBox_, BM_SETCHECK, ShowsStopped() ? BST_UNCHECKED : BST_CHECKED, 0);
        list_.DeleteAllItems();
        UpdateAllRows();
        return 0;
    }

    LRESULT OnServiceAdded(UINT, WPARAM, LPARAM lParam, BOOL&) {
        UpdateRow(ServiceItemCacheAdd(EventItem(lParam)));
        return 0;
    }
    LRESULT OnServiceChanged(UINT, WPARAM, LPARAM lParam, BOOL&) {
        UpdateRow(ServiceItemCacheFind(EventItem(lParam)));
        return 0;
    }
    LRESULT OnServiceRefresh(UINT, WPARAM, LPARAM, BOOL&) {
        UpdateAllRows();
        return 0;
    }
    // The row goes first, found by the item: the other page may have taken the entry out of
    // the cache already. Then the entry leaves the cache, if it is still there.
    LRESULT OnServiceRemoved(UINT, WPARAM, LPARAM lParam, BOOL&) {
        PEX_SERVICE_ITEM item = EventItem(lParam);
        if (item == nullptr) return 0;
        int row = list_.FindRowOfItem(item);
        if (row >= 0) list_.DeleteItem(row);
        ServiceItemCacheRemove(item);
        return 0;
    }

    TList list_;
    HWND checkBox_ = nullptr;
    CFillerCtrl filler_;
    HFONT font_ = nullptr;
};
