// Private window messages between the program's windows, and the command-bar image map.
//
// Most messages carry the address of an ObserverEvent in lParam: an observer callback on the
// scheduling worker sends them synchronously, so the event and what it points to stay valid
// while the handler runs. A handler that keeps an item takes its own reference.
#pragma once
#include <windows.h>
#include "app/commands.h"

// Main window: a second instance wrote a path into the hand-over mapping. wParam 0, lParam 0.
constexpr UINT UM_HANDOVER_PATH = WM_USER + 74;

// Process list (and the process detail dialog for REFRESH); lParam: event (REFRESH also 0).
constexpr UINT UM_PROCESS_ADDED = WM_USER + 100;
constexpr UINT UM_PROCESS_REMOVED = WM_USER + 101;
constexpr UINT UM_PROCESS_REFRESH = WM_USER + 102;
constexpr UINT UM_PROCESS_CHANGED = WM_USER + 103;

// Process detail dialog; MODULE_ADDED also goes to the defense popup. lParam: event.
constexpr UINT UM_MODULE_ADDED = WM_USER + 104;
constexpr UINT UM_MODULE_REMOVED = WM_USER + 105;
constexpr UINT UM_MODULE_CHANGED = WM_USER + 106;
constexpr UINT UM_MODULE_REFRESH = WM_USER + 107;

// Connections of one process, to the process detail dialog. lParam: event.
constexpr UINT UM_NETCONN_ADDED = WM_USER + 120;
constexpr UINT UM_NETCONN_REMOVED = WM_USER + 121;
constexpr UINT UM_NETCONN_REFRESH = WM_USER + 122;
constexpr UINT UM_NETCONN_CHANGED = WM_USER + 123;

// Process-history list; lParam: event whose param word is the list of ProcessRecord.
constexpr UINT UM_PROCHISTORY_UPDATE = WM_USER + 132;
// Main window; lParam: event whose param word is the address of the SystemInfoBlock.
constexpr UINT UM_SYSINFO_UPDATE = WM_USER + 133;
// Main window; wParam: command id of a ribbon item to select. lParam 0.
constexpr UINT UM_SELECT_NAV_ITEM = WM_USER + 135;

// Services and drivers pages. lParam: event.
constexpr UINT UM_SERVICE_ADDED = WM_USER + 140;
constexpr UINT UM_SERVICE_REMOVED = WM_USER + 141;
constexpr UINT UM_SERVICE_REFRESH = WM_USER + 142;
constexpr UINT UM_SERVICE_CHANGED = WM_USER + 143;

// Cloud security.
// wParam: number of engines; lParam: list of CloudsecAntiItem.
constexpr UINT UM_CLOUDSEC_ENGINE_LIST = WM_USER + 170;
// wParam 0; lParam: CloudsecTrackItem with engine results.
constexpr UINT UM_CLOUDSEC_RESULT = WM_USER + 171;
// wParam 1; lParam: CloudsecTrackItem with upload progress.
constexpr UINT UM_CLOUDSEC_UPLOAD_PROGRESS = WM_USER + 172;
// wParam: number of files; lParam: list of CloudsecTrackItem.
constexpr UINT UM_CLOUDSEC_HISTORY = WM_USER + 173;
// Main window, from the services page; wParam ID_VIEW_PROCESS_LIST; lParam: process id.
constexpr UINT UM_SELECT_PROCESS = WM_USER + 180;
// wParam: number of files; lParam: list of every CloudsecTrackItem.
constexpr UINT UM_CLOUDSEC_FILE_LIST = WM_USER + 181;
// wParam 0; lParam: address of the CloudSysverStats (its first two words are the shares).
constexpr UINT UM_CLOUDSEC_RATIO = WM_USER + 182;
// Defense popup to its owner, the global scan view; lParam: CloudsecTrackItem.
constexpr UINT UM_DEFENSE_RESULT = WM_USER + 183;
// History page: the server rated one file; lParam: CloudsecTrackItem.
constexpr UINT UM_CLOUDSEC_HISTORY_CHANGED = WM_USER + 184;

// Image index in the command bar's strip for each menu command that shows an image.
struct CommandImage {
    UINT command;
    int image;
};

inline constexpr CommandImage kCommandBarImages[] = {
    {ID_TRAY_SHOW, 1},
    {ID_TRAY_HIDE, 2},
    {ID_TRAY_LOCK, 3},
    {ID_TRAY_LOGOFF, 4},
    {ID_TRAY_STANDBY, 5},
    {ID_TRAY_HIBERNATE, 6},
    {ID_TRAY_RESTART, 7},
    {ID_TRAY_SHUTDOWN, 8},
    // details
    {ID_PROCESS_DETAILS, 9},
    {ID_DRIVER_DETAILS, 9},
    {ID_PROCHISTORY_DETAILS, 9},
    // submit to cloud scan
    {ID_PROCESS_CLOUD_SCAN, 10},
    {ID_PROCDETAIL_CLOUD_SCAN, 10},
    {ID_DRIVER_CLOUD_SCAN, 10},
    {ID_PROCHISTORY_CLOUD_SCAN, 10},
    {ID_CLOUDFILE_CLOUD_SCAN, 10},
    {ID_PROCESS_TRIM_MEMORY, 11},
    {ID_PROCESS_TERMINATE, 12},
    {ID_PROCESS_TERMINATE_TREE, 13},
    // web search
    {ID_PROCESS_WEB_SEARCH, 14},
    {ID_PROCDETAIL_WEB_SEARCH, 14},
    {ID_DRIVER_WEB_SEARCH, 14},
    {ID_SERVICE_WEB_SEARCH, 14},
    {ID_PROCHISTORY_WEB_SEARCH, 14},
    {ID_CLOUDHISTORY_WEB_SEARCH, 14},
    {ID_CLOUDFILE_WEB_SEARCH, 14},
    {ID_ENGINEDETAIL_SEARCH_FILE, 14},
    {ID_ENGINEDETAIL_SEARCH_VIRUS, 14},
    // locate file
    {ID_PROCESS_LOCATE_FILE, 15},
    {ID_PROCDETAIL_LOCATE_FILE, 15},
    {ID_DRIVER_LOCATE_FILE, 15},
    {ID_PROCHISTORY_LOCATE_FILE, 15},
    {ID_CLOUDHISTORY_LOCATE_FILE, 15},
    {ID_CLOUDFILE_LOCATE_FILE, 15},
    {ID_ENGINEDETAIL_LOCATE_FILE, 15},
    {ID_SERVICE_GOTO_PROCESS, 16},
};
