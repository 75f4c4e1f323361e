// Control ids of the driver detail dialog (resource IDD_DRIVER_DETAIL). Plain defines only:
// the resource compiler reads this file.
#pragma once

#define IDC_DRIVER_BITMAP 3000
#define IDC_DRIVER_NAME 3001
#define IDC_DRIVER_SEPARATOR 3002
#define IDC_DRIVER_PAGES 3003
