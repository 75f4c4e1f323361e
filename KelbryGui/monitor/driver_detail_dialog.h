// The driver detail dialog: the general facts of one driver or service and of its image file.
// One instance serves the whole program; its window is made on first use, only hidden when
// the user closes it, and destroyed with the drivers page.
#pragma once
#include "controls/detail_dialog_handlers.h"
#include "controls/detail_tab.h"
#include "controls/dialog_layout.h"
#include "controls/list_ctrl_data.h"
#include "controls/separator_line.h"
#include "res/driver_detail_ids.h"
#include "res/resource.h"

#include <atlwtl/atlwtl.h>

#include <memory>
#include <string>

class CDriverDetailcontext : public ATL::CDialogImpl<CDriverDetailcontext>,
                             public CDialogLayout<CDriverDetailcontext>,
                             public CDetailDialogBehavior<CDriverDetailcontext> {
public:
    enum { IDD = IDD_DRIVER_DETAIL };

    CDriverDetailcontext() : CDialogLayout<CDriverDetailcontext>(IDD_DRIVER_DETAIL) {}
    ~CDriverDetailcontext() override;

    // Fills the dialog with the driver of that name; a name Kelbrycore does not know leaves
    // the list empty and the header as it was.
    void SetService(LPCWSTR name);
    // Destroys the window (the object stays for the next use) and releases the header picture.
    void CloseForGood();

    // Made anew with each window of the dialog (nullptr before the first).
    CVistaListCtrl* InfoList() { return list_.get(); }
    CExtDetailTabbed* PageHost() { return host_.get(); }
    HBITMAP HeaderBitmap() const { return header_; }

    void BuildLayout();
    void OnBeginLayout() override;
    void OnEndLayout() override;

    BEGIN_MSG_MAP(CDriverDetailcontext)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
        CHAIN_MSG_MAP(CDetailDialogBehavior<CDriverDetailcontext>)
        CHAIN_MSG_MAP(CDialogLayout<CDriverDetailcontext>)
    END_MSG_MAP()

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    void ShowHeader();
    void ReleaseHeader();
    void AddFact(LPCWSTR label, const std::wstring& value);

    CSeparatorLine separator_;
    HWND bitmapControl_ = nullptr;
    HWND nameControl_ = nullptr;
    std::unique_ptr<CExtDetailTabbed> host_;
    std::unique_ptr<CVistaListCtrl> list_;
    HBITMAP header_ = nullptr;  // skin bitmap 47
};

// The program's one driver detail dialog.
CDriverDetailcontext& DriverDetailDialog();
// Makes the dialog's window when it has none (with that parent), fills it and shows it.
void ShowDriverDetail(HWND parent, LPCWSTR name);
// From the drivers page's WM_DESTROY.
void CloseDriverDetailForGood();
