// The one-line strip at the bottom of the main window: process count, CPU load, physical and
// virtual memory, from the main window's copy of the latest global statistics.
#pragma once
#include "controls/window_bases.h"

#include <brannock/brannock.h>

#include <string>

class CStatusNavPanelView : public CDoubleBufferWindowImplSafe<CStatusNavPanelView> {
public:
    DECLARE_WND_CLASS_EX(L"WTL_StatusNavPanelView", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    // `info` is the main window's copy; it must outlive the panel.
    explicit CStatusNavPanelView(const SystemInfoBlock* info) : info_(info) {}
    ~CStatusNavPanelView() override;

    // Redraws with the current figures (no erase); figures that read as before draw nothing.
    void Refresh();
    void DoPaint(WTL::CDCHandle dc);

    BEGIN_MSG_MAP(CStatusNavPanelView)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        CHAIN_MSG_MAP(CDoubleBufferWindowImplSafe<CStatusNavPanelView>)
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled);
    void PaintBackground(WTL::CDCHandle dc, const RECT& client);
    static void PaintSizeGrip(WTL::CDCHandle dc, const RECT& client);

    const SystemInfoBlock* info_;
    HFONT font_ = nullptr;
    TEXTMETRICW metrics_ = {};
    std::wstring refreshedText_;  // the text of the last refresh
};
