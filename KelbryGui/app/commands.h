// Command ids (WM_COMMAND, id in the low word) of the whole program.
// Plain defines only: the resource compiler reads this file for the menus.
#pragma once

// Frame groups of the ribbon, handled by the main window.
#define ID_NAV_SYSTEM 1000
#define ID_NAV_SETTINGS 1001
#define ID_NAV_INTERACT 1002
#define ID_NAV_CLOUD 1003

// Pages inside the frames, passed on to the displayed frame by the tab host.
#define ID_VIEW_PROCESS_LIST 1004
#define ID_VIEW_SERVICE_LIST 1005
#define ID_VIEW_DRIVER_LIST 1006
#define ID_VIEW_PROCESS_HISTORY 1007
#define ID_VIEW_CLOUD_SCAN 1008
#define ID_VIEW_CLOUD_HISTORY 1009
#define ID_VIEW_OPTION_GENERAL 1010
#define ID_VIEW_OPTION_ADVANCED 1011
#define ID_VIEW_ABOUT 1012
#define ID_VIEW_NEWS 1013
#define ID_RIBBON_RESERVED 1014
#define ID_START_SYSTEM_TASKMGR 1015
#define ID_VIEW_CLOUD_GLOBAL_SCAN 1028

// Tray menu 203: window and system commands.
#define ID_TRAY_SHOW 1018
#define ID_TRAY_HIDE 1019
#define ID_TRAY_EXIT 1020
#define ID_TRAY_LOCK 1021
#define ID_TRAY_LOGOFF 1022
#define ID_TRAY_STANDBY 1023
#define ID_TRAY_HIBERNATE 1024
#define ID_TRAY_RESTART 1025
#define ID_TRAY_SHUTDOWN 1026

// Process list, menu 204.
#define ID_PROCESS_TERMINATE 1030
#define ID_PROCESS_DETAILS 1031
#define ID_PROCESS_CLOUD_SCAN 1032
#define ID_PROCESS_TRIM_MEMORY 1033
#define ID_PROCESS_WEB_SEARCH 1034
#define ID_PROCESS_TERMINATE_TREE 1035
#define ID_PROCESS_LOCATE_FILE 1036

// Loaded files of the process detail dialog, menu 205.
#define ID_PROCDETAIL_WEB_SEARCH 1040
#define ID_PROCDETAIL_CLOUD_SCAN 1041
#define ID_PROCDETAIL_LOCATE_FILE 1042

// Drivers page, menu 206.
#define ID_DRIVER_WEB_SEARCH 1050
#define ID_DRIVER_LOCATE_FILE 1051
#define ID_DRIVER_DETAILS 1052
#define ID_DRIVER_CLOUD_SCAN 1053

// Services page, menu 207.
#define ID_SERVICE_WEB_SEARCH 1060
#define ID_SERVICE_GOTO_PROCESS 1061

// Process-history page, menu 208.
#define ID_PROCHISTORY_WEB_SEARCH 1070
#define ID_PROCHISTORY_CLOUD_SCAN 1071
#define ID_PROCHISTORY_LOCATE_FILE 1072
#define ID_PROCHISTORY_DETAILS 1073

// Cloud history page, menu 209.
#define ID_CLOUDHISTORY_WEB_SEARCH 1081
#define ID_CLOUDHISTORY_LOCATE_FILE 1082

// Global scan file lists, menus 210 and 211.
#define ID_CLOUDFILE_WEB_SEARCH 1091
#define ID_CLOUDFILE_LOCATE_FILE 1092
#define ID_CLOUDFILE_CLOUD_SCAN 1094

// Engine detail dialog, menu 212.
#define ID_ENGINEDETAIL_SEARCH_FILE 1101
#define ID_ENGINEDETAIL_SEARCH_VIRUS 1102
#define ID_ENGINEDETAIL_LOCATE_FILE 1103

// Global scan start and status pages and the defense popup, to the global scan view.
#define ID_CLOUDGLOBAL_CLOUD_SCAN 2258
#define ID_CLOUDGLOBAL_CO_SCAN 2259
#define ID_CLOUDGLOBAL_BACK 2260
#define ID_CLOUDGLOBAL_SHOW_RESULT 2261
