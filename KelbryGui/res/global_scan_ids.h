// Control ids of the global scan windows (plain defines: the dialog script reads this file).
#pragma once

// Both file lists report their double clicks under this id.
#define IDC_GLOBAL_FILE_LIST 30001
// The report page's engine list; the defense popup's engine list has the same id.
#define IDC_GLOBAL_ENGINE_LIST 30002
#define IDC_GLOBAL_FILE_RESULT_LIST 30011
#define IDC_GLOBAL_RISKY_LIST 30012
#define IDC_GLOBAL_SUSPICION_LABEL 30013

// Buttons of the status page and the report page.
#define IDC_GLOBAL_CANCEL 262
#define IDC_GLOBAL_LOCATE_FILE 263
#define IDC_GLOBAL_SHOW_OVERVIEW 264
#define IDC_GLOBAL_CO_SCAN 265
#define IDC_GLOBAL_CLOUD_SCAN 266
#define IDC_GLOBAL_BACK 267

// The result tip's button.
#define IDC_GLOBAL_TIP_DETAILS 10245

// The engine detail dialog (IDD_CLOUDGLOBAL_DETAIL).
#define IDC_ENGINE_DETAIL_LABEL 42001
#define IDC_ENGINE_DETAIL_NAME 42003
#define IDC_ENGINE_DETAIL_TIME 42004
#define IDC_ENGINE_DETAIL_TABS 41001
