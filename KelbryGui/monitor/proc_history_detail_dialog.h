// The process-history detail dialog: one ended process with its program's icon, name and
// description, the facts of its file, its times and command line, and three small pages with
// the CPU, disk and memory figures Kelbrycore recorded. One instance serves the whole
// program; the history page makes its window on first use and destroys it with itself.
#pragma once
#include "controls/bitmap_button.h"
#include "controls/detail_dialog_handlers.h"
#include "controls/detail_tab.h"
#include "controls/dialog_layout.h"
#include "controls/list_ctrl_data.h"
#include "controls/separator_line.h"
#include "res/proc_history_detail_ids.h"
#include "res/resource.h"

#include <kelbrycore/kelbrycore.h>

#include <atlwtl/atlwtl.h>

#include <memory>
#include <string>

class CProcHistoryDetailcontext : public ATL::CDialogImpl<CProcHistoryDetailcontext>,
                                  public CDialogLayout<CProcHistoryDetailcontext>,
                                  public CDetailDialogBehavior<CProcHistoryDetailcontext> {
public:
    enum { IDD = IDD_PROCHISTORY_DETAIL };
    static constexpr int kMinWidth = 600;
    static constexpr int kMinHeight = 420;

    // The three value pages.
    enum Page { kCpuPage, kDiskPage, kMemoryPage, kPageCount };

    // Any free spot of the dialog drags it, while the left button is down.
    CProcHistoryDetailcontext()
        : CDialogLayout<CProcHistoryDetailcontext>(IDD_PROCHISTORY_DETAIL),
          CDetailDialogBehavior<CProcHistoryDetailcontext>({kMinWidth, kMinHeight}, DetailDialogDrag::kBySurface) {}
    ~CProcHistoryDetailcontext() override;

    // Shows the record, taking over the caller's reference; the record shown before is released.
    void SetRecord(PEX_PROCESS_RECORD record);
    PEX_PROCESS_RECORD Record() const { return record_; }
    CVistaListCtrl* PageList(Page page) { return lists_[page].get(); }
    std::wstring FieldText(UINT id) const;

    void BuildLayout();
    void OnBeginLayout() override;
    void OnEndLayout() override;

    BEGIN_MSG_MAP(CProcHistoryDetailcontext)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        // Clicks only: an owner-drawn button follows the click of a double click with
        // BN_DOUBLECLICKED, which must not run the command again.
        COMMAND_HANDLER(IDC_HISTORY_WEB_SEARCH, BN_CLICKED, OnWebSearch)
        COMMAND_HANDLER(IDC_HISTORY_SUBMIT, BN_CLICKED, OnSubmit)
        COMMAND_HANDLER(IDC_HISTORY_OPEN_FOLDER, BN_CLICKED, OnOpenFolder)
        COMMAND_HANDLER(IDC_HISTORY_COPY_COMMAND, BN_CLICKED, OnCopy)
        COMMAND_HANDLER(IDC_HISTORY_COPY_IMAGE, BN_CLICKED, OnCopy)
        CHAIN_MSG_MAP(CDetailDialogBehavior<CProcHistoryDetailcontext>)
        CHAIN_MSG_MAP(CDialogLayout<CProcHistoryDetailcontext>)
    END_MSG_MAP()

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnWebSearch(WORD, WORD, HWND, BOOL&);
    LRESULT OnSubmit(WORD, WORD, HWND, BOOL&);
    LRESULT OnOpenFolder(WORD, WORD, HWND, BOOL&);
    LRESULT OnCopy(WORD, WORD id, HWND, BOOL&);

    void InitButton(CBitmapBtnEx& button, UINT id, int image, LPCWSTR tip);
    void CreatePages();
    void ShowIcon(const wchar_t* path);
    void FillValues(const EX_PROCESS_RECORD& record);
    void SetField(UINT id, const std::wstring& text);

    CSeparatorLine separator_;
    std::unique_ptr<CExtDetailTabbed> hosts_[kPageCount];
    std::unique_ptr<CVistaListCtrl> lists_[kPageCount];
    HWND iconControl_ = nullptr;
    HICON icon_ = nullptr;
    CBitmapBtnEx searchButton_, submitButton_;
    HBITMAP buttonImages_[2] = {nullptr, nullptr};
    PEX_PROCESS_RECORD record_ = nullptr;  // referenced
};

// The program's one history detail dialog.
CProcHistoryDetailcontext& ProcHistoryDetailDialog();
// Makes the dialog's window when it has none (with that parent), shows the record in it (the
// dialog takes over the reference) and shows the dialog.
void ShowProcHistoryDetail(HWND parent, PEX_PROCESS_RECORD record);
// From the history page's WM_DESTROY: the window goes, the object stays.
void DestroyProcHistoryDetail();
// The folder part of an image path (up to and including its last backslash), "n/a" when the
// path has no backslash or nothing before it.
std::wstring FolderOfPath(const std::wstring& path);
