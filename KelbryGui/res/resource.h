// Resource ids of Torvane.exe. Plain defines only: the resource compiler reads this file.
#pragma once

// Program icon, string and main window creation title.
#define IDI_TORVANE 128
#define IDS_TORVANE 128

// Popup menus; each holds one popup whose items the views track through the command bar.
#define IDR_MENU_TRAY 203
#define IDR_MENU_PROCESS 204
#define IDR_MENU_PROCDETAIL 205
#define IDR_MENU_DRIVER 206
#define IDR_MENU_SERVICE 207
#define IDR_MENU_PROCHISTORY 208
#define IDR_MENU_CLOUDHISTORY 209
#define IDR_MENU_CLOUDGLOBAL_FILE 210
#define IDR_MENU_CLOUDGLOBAL_SUSPECT 211
#define IDR_MENU_ENGINEDETAIL 212

// Detail dialogs (one script each under dialogs/).
#define IDD_DRIVER_DETAIL 2000
#define IDD_PROCHISTORY_DETAIL 2001
#define IDD_PROCESS_DETAIL 2002
#define IDD_CLOUDHISTORY_DETAIL 2003
#define IDD_CLOUDGLOBAL_DETAIL 2004
