// The cloud-security tab of the main window: the single-file scan, the cloud history and the
// global scan page in a host whose tab strip stays hidden. The ribbon's commands switch the
// pages; files dropped from the shell go to the single-file scan.
#pragma once
#include "app/commands.h"
#include "cloud/cloudsec_history_view.h"
#include "cloud/cloudsec_scan_view.h"
#include "controls/window_bases.h"

#include <oleidl.h>
#include <shellapi.h>
#include <wtlext/tabbedframe.h>

class CCloudscanFrame : public CExtendChildFrame<CCloudscanFrame>, public WTL::CMessageFilter, public IDropTarget {
public:
    DECLARE_WND_CLASS_EX(L"TorvaneCloudscanFrame", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr wchar_t kScanPageName[] = L"cloudsec_scan";
    static constexpr wchar_t kHistoryPageName[] = L"cloudsec_history";
    static constexpr wchar_t kGlobalPageName[] = L"cloudgloab_scan";

    BOOL PreTranslateMessage(MSG*) override { return FALSE; }
    void UpdateLayout() override;

    CCloudsecScanView& ScanPage() { return scanPage_; }
    CCloudsecHistoryView& HistoryPage() { return historyPage_; }
    HWND GlobalPage() const { return globalPage_; }
    HWND DisplayedPage() const { return tabHost_.GetActiveView(); }

    // Hands every file of a drop to the single-file scan, from the last to the first. A path
    // is read at its full length, so the scan sees it whole (and refuses one too long).
    static void HandOverDroppedFiles(HDROP drop);

    // IDropTarget. The frame lives as long as its window, so no reference is counted.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
    STDMETHODIMP DragOver(DWORD keys, POINTL point, DWORD* effect) override;
    STDMETHODIMP DragLeave() override;
    STDMETHODIMP Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;

    BEGIN_MSG_MAP_EX(CCloudscanFrame)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_DROPFILES, OnDropFiles)
        COMMAND_ID_HANDLER(ID_VIEW_CLOUD_GLOBAL_SCAN, OnShowPage)
        COMMAND_ID_HANDLER(ID_VIEW_CLOUD_SCAN, OnShowPage)
        COMMAND_ID_HANDLER(ID_VIEW_CLOUD_HISTORY, OnShowPage)
        MESSAGE_HANDLER(WM_COMMAND, OnOtherCommand)
        CHAIN_MSG_MAP(CExtendChildFrame<CCloudscanFrame>)
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnDropFiles(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnShowPage(WORD, WORD id, HWND, BOOL&);
    LRESULT OnOtherCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL&);
    void DisplayPage(HWND page);
    void AddPage(HWND page, LPCWSTR name);
    static bool HoldsFiles(IDataObject* data);

    CCloudsecScanView scanPage_;
    CCloudsecHistoryView historyPage_;
    HWND globalPage_ = nullptr;  // the global scan view owns itself
    WTL::CTabbedChildWindow<> tabHost_;
    bool dropRegistered_ = false;
    bool dragHoldsFiles_ = false;
};

// The main window's factory: a new frame as a child of the tab host (WS_EX_ACCEPTFILES), or
// nullptr. The frame owns itself.
HWND CreateCloudscanFrame(HWND tabHost);
