// Resources of the sample frame.
#pragma once

#define IDD_SAMPLE_DIALOG 3100
#define IDC_SAMPLE_NOTE 3101
