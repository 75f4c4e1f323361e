// The process history page of the system frame: the processes that have ended, as Kelbrycore
// keeps them, grouped by program file. Each group row shows the file's name and cloud verdict;
// under it one row per run with its pid, times, run time, command line and path. Every answer
// of the scheduling core on channel 8 replaces all rows (the system frame asks every 3 s).
#pragma once
#include "app/messages.h"
#include "controls/list_ctrl_data.h"

#include <brannock/brannock.h>

class CProcHistoryView : public CVistaListCtrl {
public:
    CProcHistoryView() = default;
    ~CProcHistoryView() override;

    void InitColumns() override;
    void DrawCustomGroupRow(HDC dc, int row, const RECT& rowRect, const ListGroupInfo& group) override;
    void OnFinalMessage(HWND) override { delete this; }

    // Replaces the rows with the runs of the records, grouped by image path in the order the
    // paths first appear; a group holds all of its runs (one row per pid).
    void OnTraceUpdate(PMX_LIST records);
    // The record a menu command would act on now kept over the rebuilds, or nullptr.
    PEX_PROCESS_RECORD RememberedRecord() const { return remembered_; }

    BEGIN_MSG_MAP(CProcHistoryView)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnDoubleClick)
        COMMAND_RANGE_HANDLER(ID_PROCHISTORY_WEB_SEARCH, ID_PROCHISTORY_DETAILS, OnMenuCommand)
        MESSAGE_HANDLER(UM_PROCHISTORY_UPDATE, OnUpdate)
        CHAIN_MSG_MAP(CVistaListCtrl)
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnSize(UINT, WPARAM, LPARAM lParam, BOOL& handled);
    LRESULT OnDoubleClick(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnMenuCommand(WORD, WORD id, HWND, BOOL&);
    LRESULT OnUpdate(UINT, WPARAM, LPARAM lParam, BOOL&);

    // The selected row's record (a reference for the caller), or nullptr.
    PEX_PROCESS_RECORD LookUpSelectedRecord() const;
    void Remember(PEX_PROCESS_RECORD record);
    void FillRunRow(int row, const EX_PROCESS_RECORD& record);
    void ShareFreeWidth(int clientWidth);
    void DrawGroupBox(HDC dc, const RECT& box);

    PEX_PROCESS_RECORD remembered_ = nullptr;  // referenced
    HPEN outline_ = nullptr;                   // skin colour 59, made on the first group row
};

// The history page's observer on channel 8 (scheduling worker).
void ProcHistoryObserverProc(ObserverEvent* event);

// The name part of a group caption: after its last backslash, "n/a" when that is empty, and
// nothing for a caption without a backslash.
std::wstring GroupNameText(const std::wstring& caption);
