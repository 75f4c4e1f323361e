// The "已加载文件" page of the process detail dialog: one row per module name with its path,
// file size, the cloud figures of its file and its version texts.
#pragma once
#include "controls/list_ctrl_data.h"

#include <kelbrycore/kelbrycore.h>

#include <string>

enum LoadFileColumn : int {
    kLoadFileName = 0,
    kLoadFilePath = 1,
    kLoadFileSize = 2,
    kLoadFileIndex = 3,
    kLoadFileOwnership = 4,
    kLoadFileLevel = 5,
    kLoadFilePublisher = 6,
    kLoadFileDescription = 7,
};

class CLoadFileListViewCtrl : public CVistaListCtrl {
public:
    BEGIN_MSG_MAP(CLoadFileListViewCtrl)
        CHAIN_MSG_MAP(CVistaListCtrl)
        DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    // Adds the eight columns.
    void InitColumns() override;
    void Sort(int column, BOOL ascending) override;
    // Column 5: the level word in its level's colour.
    void DrawCustomCell(HDC dc, int row, int position, const RECT& cell) override;

    // The first row of that module name, -1 when there is none.
    int FindModuleRow(const std::wstring& name) const;
    // Finds or appends the module's row (an existing row keeps its path) and writes its size,
    // cloud figures and version texts. Modules without a name are left out.
    void UpdateModuleRow(const EX_MODULE_ITEM& module);
    // Deletes the first row of the module's name; false when there is none.
    bool RemoveModuleRow(const EX_MODULE_ITEM& module);

    // The page's caption with the number of rows.
    std::wstring Caption() const;
};
