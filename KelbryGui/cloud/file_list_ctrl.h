// The two file lists of the global scan: the scan list (every traced file with its scan status
// and level) and the result list (files in which engines found something). Thirteen fixed
// columns; the status and level columns hold codes that the list draws as coloured words; a
// header click sorts, sorts the other way, then returns to the order of insertion.
#pragma once
#include "controls/list_ctrl_data.h"

#include <string>

enum FileListColumnIndex : int {
    kFileColumnName = 0,
    kFileColumnSize = 1,
    kFileColumnPath = 2,
    kFileColumnKind = 3,
    kFileColumnSameUsers = 4,
    kFileColumnTotalUsers = 5,
    kFileColumnVellox = 6,
    kFileColumnSuspicion = 7,
    kFileColumnOwnership = 8,
    kFileColumnStatus = 9,
    kFileColumnLevel = 10,
    kFileColumnTime = 11,
    kFileColumnIndex = 12,
    kFileColumnCount = 13,
};

enum class FileListKind { Scan, Result };
// The scan list's columns; the result list hides the users' figures, the Vellox index, the
// ownership and the level.
extern const ListColumnEntry kFileListColumns[kFileColumnCount];

// A code of the status or level column as the list draws it.
struct FileCodeLook {
    LPCWSTR code;
    LPCWSTR word;
    COLORREF colour;
};
// The word and colour of a status code (column 9) or a level code (column 10). A code that
// neither table knows draws nothing; an unknown level code leaves the colour as it was, which
// LookUpFileCode reports by returning false.
bool LookUpFileCode(int column, const std::wstring& code, LPCWSTR* word, COLORREF* colour);

class CFileListViewCtrl : public CVistaListCtrl {
public:
    CFileListViewCtrl() = default;
    ~CFileListViewCtrl() override = default;

    // The window that hears the double clicks of both lists (the global scan view). Until it is
    // set they go to the list's parent.
    static void SetNotifyWindow(HWND window);
    static HWND GetNotifyWindow();

    // Adds the 13 columns with the widths and fixed flags of the list kind.
    void AddFileColumns(FileListKind kind);

    void OnHeaderClick(int position) override;
    // Puts the rows back in the order they were inserted in.
    void Refresh() override;
    void Sort(int column, BOOL ascending) override;
    BOOL DrawHeader(HDC dc, const RECT& header) override;
    void DrawCustomCell(HDC dc, int row, int position, const RECT& cell) override;
    // The status and level columns answer the words they draw, not their codes.
    std::wstring AutomationText(int row, int column) const override;

    // The width that the stretched column (2 or 10) gets for a client width.
    int StretchedWidth(int clientWidth) const;

    BEGIN_MSG_MAP_EX(CFileListViewCtrl)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnDoubleClick)
        CHAIN_MSG_MAP(CVistaListCtrl)
    END_MSG_MAP()

private:
    LRESULT OnSize(UINT, WPARAM, LPARAM lParam, BOOL& handled);
    LRESULT OnDoubleClick(UINT, WPARAM, LPARAM, BOOL& handled);
    void DrawHeaderColumn(HDC dc, int position, const RECT& cell, const RECT& header);
};
