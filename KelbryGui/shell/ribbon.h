// The main window's navigation bar: a row of group tabs above a row of the selected group's
// item tabs, and two image buttons at the right end. A click (or SelectByCommand) sends the
// window to notify the group's command and then the item's, which show the frame and its page.
#pragma once
#include "controls/fade_state_button.h"
#include "controls/window_bases.h"

#include <vector>

enum RibbonRecordKind : UINT32 { kRibbonGroup = 0, kRibbonItem = 1 };

// Record states.
enum RibbonState : UINT32 { kRibbonSelected = 8, kRibbonPressed = 4, kRibbonHot = 0x40 };

struct RibbonRecord {
    UINT32 kind;          // RibbonRecordKind
    INT32 parentCommand;  // the item's group command; -1 for groups
    UINT32 command;
    WCHAR text[100];
    INT32 image;     // index into the group icon list, -1 none
    UINT_PTR param;  // 1 shows the marker image on the tab
    RECT rect;       // set by the layout
    UINT32 state;
    UINT32 previousState;
    DWORD fadeStart;  // tick counts in milliseconds; 0 when no fade runs
    DWORD fadeEnd;
};

// The fourteen records of the main window's ribbon, in order.
const std::vector<RibbonRecord>& MainRibbonModel();

class CRibbonTabbedCtrlView : public CDoubleBufferWindowImplSafe<CRibbonTabbedCtrlView> {
public:
    DECLARE_WND_CLASS_EX(L"WTL_RibbonCmdBar", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    static constexpr UINT_PTR kFadeTimer = 42;
    static constexpr UINT kFadeTimerMs = 25;
    static constexpr DWORD kFadeMs = 300;
    static constexpr UINT kMenuButtonId = 1014;
    static constexpr UINT kTaskManagerButtonId = 1015;

    ~CRibbonTabbedCtrlView() override;

    void SetItems(const RibbonRecord* records, UINT count);
    bool SelectByCommand(UINT command);
    // Row 0: a group; any other row: a visible item. Out of range raises
    // EXCEPTION_ARRAY_BOUNDS_EXCEEDED.
    void SetItemParam(UINT row, UINT index, UINT_PTR value);
    void SetNotifyWindow(HWND window) { notify_ = window; }
    // Takes the bitmap (the ribbon deletes it).
    void SetMarkerImage(HBITMAP marker);

    int SelectedGroup() const { return selectedGroup_; }
    int SelectedItem() const { return selectedItem_; }
    const std::vector<RibbonRecord>& Groups() const { return groups_; }
    const std::vector<RibbonRecord>& VisibleItems() const { return visibleItems_; }
    int ItemRowTop() const { return itemRowTop_; }
    const CFadeStateButtonCtrl& MenuButton() const { return menuButton_; }

    void DoPaint(WTL::CDCHandle dc);

    BEGIN_MSG_MAP(CRibbonTabbedCtrlView)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_MOVE, OnMoveOrSize)
        MESSAGE_HANDLER(WM_SIZE, OnMoveOrSize)
        MESSAGE_HANDLER(WM_COMMAND, OnButtonCommand)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLeftButtonDown)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLeftButtonUp)
        MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
        CHAIN_MSG_MAP(CDoubleBufferWindowImplSafe<CRibbonTabbedCtrlView>)
    END_MSG_MAP()

private:
    struct Hit {
        int group = -1;
        int item = -1;
    };

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnMoveOrSize(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnButtonCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLeftButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLeftButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);

    int TextWidth(const WCHAR* text);
    void LayoutGroups();
    void LayoutItems(int group);
    bool SelectItem(int group, int item, bool fade);
    void SetStates(std::vector<RibbonRecord>& records, int index, UINT32 set, UINT32 clear, DWORD duration);
    void StartFadeTimer();
    void SendCommands(int group, int item);
    void ActivateTab(int group, int item);
    Hit HitTest(POINT point) const;
    void PlaceButtons();
    HWND NotifyWindow() const;
    void CreateButton(CFadeStateButtonCtrl& button, UINT id, int skinObject, const wchar_t* tooltip, bool enabled);
    void PaintRecord(HDC dc, HDC source, const RibbonRecord& record, HBITMAP strip, bool group, DWORD now);

    HWND notify_ = nullptr;
    int selectedGroup_ = -1;
    int selectedItem_ = -1;
    int itemRowTop_ = 0;
    bool trackingLeave_ = false;
    HFONT font_ = nullptr;
    TEXTMETRICW metrics_ = {};
    HBRUSH backgroundBrush_ = nullptr;
    HBITMAP rowImage_ = nullptr;
    HBITMAP groupStrip_ = nullptr;
    HBITMAP itemStrip_ = nullptr;
    HIMAGELIST groupIcons_ = nullptr;
    CFadeStateButtonCtrl menuButton_;
    CFadeStateButtonCtrl taskManagerButton_;
    std::vector<RibbonRecord> groups_;
    std::vector<RibbonRecord> visibleItems_;
    std::vector<RibbonRecord> allItems_;
    HBITMAP marker_ = nullptr;
};
