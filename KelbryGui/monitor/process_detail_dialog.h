// The process detail dialog: a header with the program's icon, names and file facts, the
// buttons of the process actions, and five pages (CPU, disk, memory, the process's network
// connections and the files it has loaded). One dialog window serves the whole program
// (process_detail_window.h); it follows the process last shown until another one is set.
#pragma once
#include "app/messages.h"
#include "controls/bitmap_button.h"
#include "controls/detail_dialog_handlers.h"
#include "controls/detail_tab.h"
#include "controls/dialog_layout.h"
#include "controls/list_ctrl_data.h"
#include "controls/separator_line.h"
#include "monitor/process_detail_load_file_list_ctrl.h"
#include "res/resource.h"

#include <kelbrycore/kelbrycore.h>

#include <string>

class CProcDetailcontext : public ATL::CDialogImpl<CProcDetailcontext>,
                           public CDialogLayout<CProcDetailcontext>,
                           public CDetailDialogBehavior<CProcDetailcontext> {
public:
    enum { IDD = IDD_PROCESS_DETAIL };
    enum Page { kPageCpu = 0, kPageDisk, kPageMemory, kPageConnections, kPageFiles, kPageCount };
    enum { kButtonCount = 4 };
    // The smallest size the dialog may be dragged to, in pixels.
    static constexpr int kMinWidth = 750;
    static constexpr int kMinHeight = 450;

    CProcDetailcontext();
    ~CProcDetailcontext() override;

    // The object goes with its window (for dialogs made with new).
    void DeleteWithWindow() { deleteWithWindow_ = true; }
    void OnFinalMessage(HWND) override;

    BEGIN_MSG_MAP(CProcDetailcontext)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
        MESSAGE_HANDLER(UM_PROCESS_REFRESH, OnProcessRefresh)
        MESSAGE_HANDLER(UM_MODULE_ADDED, OnModuleUpdate)
        MESSAGE_HANDLER(UM_MODULE_CHANGED, OnModuleUpdate)
        MESSAGE_HANDLER(UM_MODULE_REMOVED, OnModuleRemoved)
        MESSAGE_HANDLER(UM_MODULE_REFRESH, OnNothing)
        MESSAGE_HANDLER(UM_NETCONN_ADDED, OnConnectionUpdate)
        MESSAGE_HANDLER(UM_NETCONN_CHANGED, OnConnectionUpdate)
        MESSAGE_HANDLER(UM_NETCONN_REFRESH, OnConnectionRefresh)
        MESSAGE_HANDLER(UM_NETCONN_REMOVED, OnConnectionRemoved)
        CHAIN_MSG_MAP(CDetailDialogBehavior<CProcDetailcontext>)
        CHAIN_MSG_MAP(CDialogLayout<CProcDetailcontext>)
    END_MSG_MAP()

    // Shows a process (nothing for NULL). The same process again keeps the header and the
    // loaded files, empties the connections and asks for connections and modules again.
    void SetProcess(PEX_PROCESS_ITEM item);
    PEX_PROCESS_ITEM GetProcess() const { return process_; }

    // Lays the dialog out for its present client size (nothing when that was done already).
    void LayOutNow();
    // WM_CLOSE to every list and page host, then the window goes.
    void CloseForGood();

    // The layout tree of the dialog (from WM_INITDIALOG) and its hooks.
    void BuildLayout();
    void OnBeginLayout() override;
    void OnEndLayout() override;

    // For the tests and the process list.
    CVistaListCtrl& ValueList(int page) { return valueLists_[page]; }
    CVistaListCtrl& Connections() { return connections_; }
    CLoadFileListViewCtrl& LoadedFiles() { return files_; }
    CExtDetailTabbed& PageHost(int page) { return hosts_[page]; }
    HICON GetShownIcon() const { return icon_; }

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnProcessRefresh(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnModuleUpdate(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnModuleRemoved(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnNothing(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnConnectionUpdate(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnConnectionRefresh(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnConnectionRemoved(UINT, WPARAM, LPARAM lParam, BOOL&);

    void SetUpButtons();
    void CreatePages();
    void CreateValuePage(int page, LPCWSTR tabName);
    void CreateEventPage(int page, CVistaListCtrl& list, LPCWSTR tabName);
    CVistaListCtrl& ListOf(int page);

    void ShowHeader(const EX_PROCESS_ITEM& item);
    void ShowIcon(const EX_PROCESS_ITEM& item);
    void FillValueRows(bool insert);
    void UpdateConnectionCaption();
    void UpdateFilesCaption();
    void AskForDetails(ULONG pid, bool restartModules);

    std::wstring ControlText(UINT id) const;
    std::wstring SelectedFileText(int column) const;
    void RunHeaderCommand(UINT id);
    void RunFilesCommand(UINT id);
    using ProcessAction = bool (*)(HWND owner, PEX_PROCESS_ITEM* items, ULONG count);
    void ActOnShownProcess(ProcessAction action);

    CSeparatorLine separator_;
    CBitmapBtnEx buttons_[kButtonCount];
    HBITMAP buttonImages_[kButtonCount] = {};
    HICON icon_ = nullptr;
    PEX_PROCESS_ITEM process_ = nullptr;
    CVistaListCtrl valueLists_[3];
    CVistaListCtrl connections_;
    CLoadFileListViewCtrl files_;
    CExtDetailTabbed hosts_[kPageCount];
    bool deleteWithWindow_ = false;
};
