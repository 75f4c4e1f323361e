// The engine list of the single-file scan page: one row per engine of the cloud service,
// keyed by the engine name in column 0, with the engine's figures and its verdict on the file
// being scanned in the last column.
#pragma once
#include "controls/list_ctrl_data.h"

#include <brannock/brannock.h>

#include <string>

class CCloudScanListctrl : public CVistaListCtrl {
public:
    enum Column {
        kColumnEngine = 0,
        kColumnCountry,
        kColumnEngineVersion,
        kColumnDatabaseVersion,
        kColumnDatabaseTime,
        kColumnLastUpdate,
        kColumnResult,
        kColumnCount
    };

    void InitColumns() override;
    void DrawCustomCell(HDC dc, int row, int position, const RECT& cell) override;

    // The row of an engine (exact name), or -1.
    int FindEngineRow(LPCWSTR name) const;
    // Adds the engine's row when it has none and writes its figures; the row's index.
    int UpdateEngine(const CloudsecAntiItem* engine);
    // The same text in the result column of every row.
    void SetAllResults(LPCWSTR text);
    // The colour that a result text is drawn in.
    static COLORREF ResultColor(const std::wstring& text);

    BEGIN_MSG_MAP_EX(CCloudScanListctrl)
        MESSAGE_HANDLER(WM_SIZE, OnSizeStretchLastColumn)
        CHAIN_MSG_MAP(CVistaListCtrl)
    END_MSG_MAP()
};

// Texts of the result column while a scan runs.
extern const wchar_t kScanResultScanning[];   // "扫描中..."
extern const wchar_t kScanResultUploading[];  // "上传中..."
extern const wchar_t kScanResultPreparing[];  // "准备上传..."
extern const wchar_t kScanResultClean[];      // "未发现病毒"
// The skin's first status of a submitted file ("等待扫描...").
LPCWSTR PendingScanText();
// Whether a result text says the scan is still going on (pending, preparing, uploading, scanning).
bool IsScanProgressText(const std::wstring& text);
// "no found", in any letter case: the engine found nothing.
bool IsCleanResultText(LPCWSTR text);
// Local date and time of a 64-bit UTC time in seconds since 1970 (its low 32 bits).
std::wstring FormatEngineTime(UINT64 seconds);
