// Control ids of the cloud history detail dialog (resource 2003). Plain defines only: the
// resource compiler reads this file.
#pragma once

#define IDC_CLOUDHISTORY_NAME_LABEL 42001
#define IDC_CLOUDHISTORY_TIME_LABEL 42002
#define IDC_CLOUDHISTORY_NAME 42003
#define IDC_CLOUDHISTORY_TIME 42004
#define IDC_CLOUDHISTORY_TABS 42005
