// Dialog templates of the window class library's tests.
#pragma once

#define IDD_ATLWTL_TEST 2100
#define IDC_ATLWTL_BUTTON 2101
