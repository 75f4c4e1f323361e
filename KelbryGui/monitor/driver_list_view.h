// The drivers page of the system frame: the kernel and file-system drivers the scheduling core
// reports on channel 2, the running ones unless the check box asks for all, with the cloud
// verdict of each running driver's file. Its menu searches the web, shows the file, opens the
// driver detail dialog and submits the file to the cloud scan.
#pragma once
#include "monitor/service_page.h"

class CDriverListctrl : public CServiceRowList {
public:
    void InitColumns() override;
    void DrawCustomCell(HDC dc, int row, int position, const RECT& cell) override;

    // The level word column 3 shows for the row: "安全" for a driver that is not running,
    // otherwise the verdict of its traced file, "查询中" until the file is rated.
    std::wstring VerdictText(int row) const;
    std::wstring AutomationText(int row, int column) const override;

    BEGIN_MSG_MAP(CDriverListctrl)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnDoubleClick)
        MESSAGE_HANDLER(WM_RBUTTONUP, OnRButtonUp)
        CHAIN_MSG_MAP(CServiceRowList)
    END_MSG_MAP()

private:
    LRESULT OnSize(UINT, WPARAM, LPARAM lParam, BOOL& handled);
    LRESULT OnDoubleClick(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnRButtonUp(UINT, WPARAM, LPARAM lParam, BOOL& handled);
    void DrawVerdictCell(HDC dc, int row, const RECT& cell);
};

class CDriverListView : public CServicePageImpl<CDriverListView, CDriverListctrl> {
    typedef CServicePageImpl<CDriverListView, CDriverListctrl> Base;

public:
    DECLARE_WND_CLASS_EX(L"driver_list_view", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)
    static constexpr const wchar_t* kCheckText = L"显示系统未运行的驱动";
    static constexpr const wchar_t* kPageName = L"driver_list_view";
    static constexpr const wchar_t* kListName = L"driver_list_ctrl";

    static bool ShowsType(ULONG type) { return type == SERVICE_KERNEL_DRIVER || type == SERVICE_FILE_SYSTEM_DRIVER; }
    void FillRow(int row, const EX_SERVICE_ITEM& item);

    void OnCreatePage();
    void OnDestroyPage();
    void OnFinalMessage(HWND hWnd) override { DeleteOnFinalMessage(hWnd); }

    BEGIN_MSG_MAP(CDriverListView)
        COMMAND_ID_HANDLER(ID_DRIVER_WEB_SEARCH, OnWebSearch)
        COMMAND_ID_HANDLER(ID_DRIVER_LOCATE_FILE, OnLocateFile)
        COMMAND_ID_HANDLER(ID_DRIVER_DETAILS, OnDetails)
        COMMAND_ID_HANDLER(ID_DRIVER_CLOUD_SCAN, OnCloudScan)
        CHAIN_MSG_MAP(Base)
    END_MSG_MAP()

private:
    LRESULT OnWebSearch(WORD, WORD, HWND, BOOL&);
    LRESULT OnLocateFile(WORD, WORD, HWND, BOOL&);
    LRESULT OnDetails(WORD, WORD, HWND, BOOL&);
    LRESULT OnCloudScan(WORD, WORD, HWND, BOOL&);
};

// The drivers page's observer on channel 2 (scheduling worker).
void DriverListObserverProc(ObserverEvent* event);

// The image path of the driver the entry shows, or nullptr when it has none: the menu greys
// the actions that need it.
PCWSTR DriverImagePath(const ServiceItemCacheEntry* entry);
// Menu 206 for the row's entry: the actions that need the file greyed when it has none.
void PrepareDriverMenu(HMENU popup, const ServiceItemCacheEntry* entry);
// Opens the driver detail dialog for the selected row of the list (parent: the page or the
// list), creating its window when needed.
void ShowDriverDetailOfSelection(const CDriverListctrl& list, HWND parent);
