// The services page of the system frame: every Win32 service the scheduling core reports on
// channel 2 (kernel and file-system drivers are the drivers page's), the running ones unless
// the check box asks for all. Its menu searches the web for a service and goes to the process
// that runs it.
#pragma once
#include "monitor/service_page.h"

class CServiceListctrl : public CServiceRowList {
public:
    void InitColumns() override;
    void DrawCustomCell(HDC dc, int row, int position, const RECT& cell) override;

    BEGIN_MSG_MAP(CServiceListctrl)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_RBUTTONUP, OnRButtonUp)
        CHAIN_MSG_MAP(CServiceRowList)
    END_MSG_MAP()

private:
    LRESULT OnSize(UINT, WPARAM, LPARAM lParam, BOOL& handled);
    LRESULT OnRButtonUp(UINT, WPARAM, LPARAM lParam, BOOL& handled);
};

class CServiceListView : public CServicePageImpl<CServiceListView, CServiceListctrl> {
    typedef CServicePageImpl<CServiceListView, CServiceListctrl> Base;

public:
    DECLARE_WND_CLASS_EX(L"service_list_view", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)
    static constexpr const wchar_t* kCheckText = L"显示系统未运行的服务";
    static constexpr const wchar_t* kPageName = L"service_list_view";
    static constexpr const wchar_t* kListName = L"service_list_ctrl";

    // Every service type but the two driver types.
    static bool ShowsType(ULONG type) { return type != SERVICE_KERNEL_DRIVER && type != SERVICE_FILE_SYSTEM_DRIVER; }
    void FillRow(int row, const EX_SERVICE_ITEM& item);

    void OnCreatePage();
    void OnDestroyPage();
    void OnFinalMessage(HWND hWnd) override { DeleteOnFinalMessage(hWnd); }

    BEGIN_MSG_MAP(CServiceListView)
        COMMAND_ID_HANDLER(ID_SERVICE_WEB_SEARCH, OnWebSearch)
        COMMAND_ID_HANDLER(ID_SERVICE_GOTO_PROCESS, OnGotoProcess)
        CHAIN_MSG_MAP(Base)
    END_MSG_MAP()

private:
    LRESULT OnWebSearch(WORD, WORD, HWND, BOOL&);
    LRESULT OnGotoProcess(WORD, WORD, HWND, BOOL&);
};

// The services page's observer on channel 2 (scheduling worker).
void ServiceListObserverProc(ObserverEvent* event);

// The page behind the observers' slot, for its owner's tests: the window or nullptr.
HWND ServiceListPageWindow();

// The web search text of a row of either page: its name, a blank, its display name.
std::wstring ServiceSearchText(const CServiceRowList& list, int row);
// Menu 207 for the row's entry: "转到相应进程" greyed for a service without an owning process.
void PrepareServiceMenu(HMENU popup, const ServiceItemCacheEntry* entry);
// The message of a service event for the pages (0 for none).
UINT ServiceEventMessage(const ObserverEvent* event);
