// The dialog layout engine: anchors on a resized dialog, the three kinds of side rules, the
// pass bookkeeping and the template reader.
#include <gtest/gtest.h>

#include "controls/dialog_layout.h"
#include "dialog_layout_test.h"

#include <functional>
#include <string>
#include <vector>

namespace {

template <UINT ID>
class LayoutDialog : public ATL::CDialogImpl<LayoutDialog<ID>>, public CDialogLayout<LayoutDialog<ID>> {
public:
    enum { IDD = ID };
    using Layout = CDialogLayout<LayoutDialog<ID>>;

    explicit LayoutDialog(std::function<void(LayoutDialog&)> build) : Layout(ID), build_(std::move(build)) {}

    BEGIN_MSG_MAP(LayoutDialog)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        CHAIN_MSG_MAP(Layout)
    END_MSG_MAP()

    void BuildLayout() { build_(*this); }
    void OnBeginLayout() override { log.push_back("begin"); }
    void OnEndLayout() override { log.push_back("end"); }

    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL& bHandled) {
        log.push_back("size");
        bHandled = FALSE;  // the layout's handler must see it too
        return 0;
    }

    CLayoutContainer* Root() { return this->GetRootContainer(); }
    CDialogTemplateInfo* Info() { return &this->GetTemplateInfo(); }

    // The container that fills its parent, the dialogs' usual first node.
    CLayoutContainer* AddFill(CLayoutContainer* parent) {
        auto* fill = new CLayoutContainer(Info(), parent, new CLayoutRuleAbsolute(0), new CLayoutRuleAbsolute(0),
                                          new CLayoutRuleRatio(1.0f), new CLayoutRuleRatio(1.0f));
        parent->AddChild(fill);
        return fill;
    }
    void AddControl(CLayoutContainer* container, UINT id, UINT anchors) {
        container->AddChild(new CLayoutControl(Info(), container, id, anchors));
    }

    RECT ControlRect(UINT id) {
        RECT r = {0, 0, 0, 0};
        HWND control = this->GetDlgItem(static_cast<int>(id));
        ::GetWindowRect(control, &r);
        ::MapWindowPoints(nullptr, this->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    // A distance in dialog units as this dialog maps it.
    int Px(int units, bool horizontal) {
        RECT r = {0, 0, units, units};
        this->MapDialogRect(&r);
        return horizontal ? r.right : r.bottom;
    }
    void SizeTo(int cx, int cy) { this->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(cx, cy)); }

    std::vector<std::string> log;

private:
    std::function<void(LayoutDialog&)> build_;
};

using ExDialog = LayoutDialog<IDD_LAYOUT_EX>;
using StandardDialog = LayoutDialog<IDD_LAYOUT_STANDARD>;

// How each side of a control moves when the client grows by (dx, dy): 0 stays, 1 moves by the
// full growth.
struct AnchorCase {
    UINT id;
    UINT anchors;
    int left, top, right, bottom;
};

const AnchorCase kAnchorCases[] = {
    {IDC_FIXED, kAnchorNone, 0, 0, 0, 0},                  // keeps place and size
    {IDC_TOP_LEFT, kAnchorLeft | kAnchorTop, 0, 0, 0, 0},  // pinned to the corner
    {IDC_STRETCH_WIDTH, kAnchorLeft | kAnchorTop | kAnchorRight, 0, 0, 1, 0},
    {IDC_FOLLOW_RIGHT, kAnchorTop | kAnchorRight, 1, 0, 1, 0},  // keeps its width
    {IDC_STRETCH_ALL, kAnchorAll, 0, 0, 1, 1},
    {IDC_FOLLOW_BOTTOM, kAnchorLeft | kAnchorBottom, 0, 1, 0, 1},
    {IDC_FOLLOW_CORNER, kAnchorRight | kAnchorBottom, 1, 1, 1, 1},
    {IDC_PLAIN_BUTTON, kAnchorBottom, 0, 1, 0, 1},  // x as it was
};

TEST(GuiDialogLayout, AnchoredControlsFollowAResizedDialog) {
    ExDialog dialog([](ExDialog& d) {
        CLayoutContainer* fill = d.AddFill(d.Root());
        for (const AnchorCase& c : kAnchorCases) d.AddControl(fill, c.id, c.anchors);
        d.AddControl(fill, IDC_GROUP, kAnchorLeft | kAnchorTop);
    });
    ASSERT_NE(dialog.Create(nullptr), nullptr);
    dialog.ShowWindow(SW_SHOWNOACTIVATE);
    std::vector<RECT> before;
    for (const AnchorCase& c : kAnchorCases) before.push_back(dialog.ControlRect(c.id));
    const RECT outsider = dialog.ControlRect(IDC_NOT_IN_TREE);
    RECT client0;
    dialog.GetClientRect(&client0);
    ASSERT_NE(::GetWindow(dialog, GW_CHILD), dialog.GetDlgItem(IDC_GROUP));
    dialog.log.clear();

    RECT window;
    dialog.GetWindowRect(&window);
    dialog.SetWindowPos(nullptr, 0, 0, window.right - window.left + 120, window.bottom - window.top + 70,
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client;
    dialog.GetClientRect(&client);
    const int dx = client.right - client0.right, dy = client.bottom - client0.bottom;
    ASSERT_GT(dx, 100);
    ASSERT_GT(dy, 50);

    for (size_t i = 0; i < std::size(kAnchorCases); ++i) {
        const AnchorCase& c = kAnchorCases[i];
        const RECT now = dialog.ControlRect(c.id);
        SCOPED_TRACE("control " + std::to_string(c.id));
        // Margins are rounded once in the template's units, positions in the window's: one pixel.
        EXPECT_NEAR(now.left, before[i].left + c.left * dx, 1);
        EXPECT_NEAR(now.top, before[i].top + c.top * dy, 1);
        EXPECT_NEAR(now.right, before[i].right + c.right * dx, 1);
        EXPECT_NEAR(now.bottom, before[i].bottom + c.bottom * dy, 1);
    }
    const RECT outside = dialog.ControlRect(IDC_NOT_IN_TREE);
    EXPECT_TRUE(::EqualRect(&outside, &outsider));
    // The hooks wrap the pass; the group box was refreshed onto the top of the z-order.
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"size", "begin", "end"}));
    EXPECT_EQ(::GetWindow(dialog, GW_CHILD), dialog.GetDlgItem(IDC_GROUP));
    dialog.DestroyWindow();
}

TEST(GuiDialogLayout, ASizeAlreadyLaidOutRunsNoPass) {
    ExDialog dialog(
        [](ExDialog& d) { d.AddControl(d.AddFill(d.Root()), IDC_STRETCH_WIDTH, kAnchorLeft | kAnchorRight); });
    ASSERT_NE(dialog.Create(nullptr), nullptr);
    dialog.log.clear();
    dialog.SizeTo(0, 0);  // the size before any pass
    dialog.SizeTo(500, 300);
    const RECT laidOut = dialog.ControlRect(IDC_STRETCH_WIDTH);
    ::MoveWindow(dialog.GetDlgItem(IDC_STRETCH_WIDTH), 1, 1, 5, 5, FALSE);
    dialog.SizeTo(500, 300);
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"size", "size", "begin", "end", "size"}));
    EXPECT_EQ(dialog.ControlRect(IDC_STRETCH_WIDTH).right, 5 + 1);  // untouched by the repeat
    EXPECT_GT(laidOut.right, 400);
    dialog.DestroyWindow();
}

TEST(GuiDialogLayout, RatioAbsoluteAndRelativeRulesPlaceContainers) {
    // Left half; right half ending 4 units inside the right side; a band that begins 4 units
    // below the left control as laid out in the same pass.
    StandardDialog dialog([](StandardDialog& d) {
        CDialogTemplateInfo* info = d.Info();
        auto* left = new CLayoutContainer(info, d.Root(), new CLayoutRuleAbsolute(0), new CLayoutRuleAbsolute(0),
                                          new CLayoutRuleRatio(0.5f), new CLayoutRuleRatio(0.25f));
        d.Root()->AddChild(left);
        d.AddControl(left, IDC_COLUMN_LEFT, kAnchorAll);
        auto* right = new CLayoutContainer(info, d.Root(), new CLayoutRuleRatio(0.5f), new CLayoutRuleAbsolute(0),
                                           new CLayoutRuleAbsolute(-4), new CLayoutRuleRatio(1.0f));
        d.Root()->AddChild(right);
        d.AddControl(right, IDC_COLUMN_RIGHT, kAnchorLeft | kAnchorTop | kAnchorRight);
        auto* below =
            new CLayoutContainer(info, d.Root(), new CLayoutRuleRelativeControl(IDC_COLUMN_LEFT, kLayoutLeft, 0),
                                 new CLayoutRuleRelativeControl(IDC_COLUMN_LEFT, kLayoutBottom, 4),
                                 new CLayoutRuleRatio(1.0f), new CLayoutRuleRatio(1.0f));
        d.Root()->AddChild(below);
        d.AddControl(below, IDC_BELOW, kAnchorLeft | kAnchorTop | kAnchorRight);
    });
    ASSERT_NE(dialog.Create(nullptr), nullptr);
    const RECT templateBelow = dialog.ControlRect(IDC_BELOW);
    dialog.SizeTo(601, 400);

    const RECT l = dialog.ControlRect(IDC_COLUMN_LEFT);
    const RECT r = dialog.ControlRect(IDC_COLUMN_RIGHT);
    const RECT b = dialog.ControlRect(IDC_BELOW);
    // Left column: 0 .. trunc(601 x 0.5) = 300 wide, 100 high; the control keeps its margins.
    EXPECT_NEAR(l.right, 300 - dialog.Px(160 / 2 - 44, true), 1);
    EXPECT_NEAR(l.bottom, 100 - dialog.Px(25 - 24, false), 1);
    // Right column from 300 to 4 units inside the right side.
    EXPECT_NEAR(r.left, 300 + dialog.Px(84 - 80, true), 1);
    EXPECT_NEAR(r.right, 601 - dialog.Px(4, true) - dialog.Px(160 - 4 - 156, true), 1);
    // The band starts below the left control's new bottom (plus the gap and its margin).
    EXPECT_NEAR(b.top, l.bottom + dialog.Px(4, false) + dialog.Px(40 - 28, false), 1);
    EXPECT_GT(b.top, templateBelow.top + 20);
    EXPECT_EQ(b.left, l.left);
    dialog.DestroyWindow();
}

TEST(GuiDialogLayout, NegativeCoordinatesComeBackFromTheQueuedRectangle) {
    // The right control keeps its width at the right side, so a narrow dialog pushes it past the
    // left edge; the band lines up with it through a rule read back from the pass.
    StandardDialog dialog([](StandardDialog& d) {
        CLayoutContainer* fill = d.AddFill(d.Root());
        d.AddControl(fill, IDC_COLUMN_RIGHT, kAnchorTop | kAnchorRight);
        auto* below =
            new CLayoutContainer(d.Info(), d.Root(), new CLayoutRuleRelativeControl(IDC_COLUMN_RIGHT, kLayoutLeft, 0),
                                 new CLayoutRuleAbsolute(0), new CLayoutRuleRatio(1.0f), new CLayoutRuleRatio(1.0f));
        d.Root()->AddChild(below);
        d.AddControl(below, IDC_BELOW, kAnchorLeft);
    });
    ASSERT_NE(dialog.Create(nullptr), nullptr);
    dialog.SizeTo(40, 200);
    const RECT r = dialog.ControlRect(IDC_COLUMN_RIGHT);
    const RECT b = dialog.ControlRect(IDC_BELOW);
    ASSERT_LT(r.left, -50);
    EXPECT_NEAR(b.left, r.left + dialog.Px(4 - 84, true), 1);
    dialog.DestroyWindow();
}

TEST(GuiDialogLayout, ALaterPassNeverTakesAnEarlierPassesQueuedRectangle) {
    // The band follows a control that is laid out after it, so it must see that control as the
    // window is now; between the passes the control is moved by hand. A new pass may well get
    // the batch handle of the last one again.
    StandardDialog dialog([](StandardDialog& d) {
        auto* follower =
            new CLayoutContainer(d.Info(), d.Root(), new CLayoutRuleRelativeControl(IDC_COLUMN_RIGHT, kLayoutLeft, 0),
                                 new CLayoutRuleAbsolute(0), new CLayoutRuleRatio(1.0f), new CLayoutRuleRatio(1.0f));
        d.Root()->AddChild(follower);
        d.AddControl(follower, IDC_BELOW, kAnchorLeft);
        d.AddControl(d.AddFill(d.Root()), IDC_COLUMN_RIGHT, kAnchorLeft | kAnchorTop);
    });
    ASSERT_NE(dialog.Create(nullptr), nullptr);
    dialog.SizeTo(400, 300);
    // The dialog keeps the mark of its last pass; its controls lose theirs once they have moved,
    // so no later batch handle can match them.
    const ATOM mark = GetDialogLayoutAtoms().batch;
    EXPECT_NE(::GetPropW(dialog, MAKEINTATOM(mark)), nullptr);
    EXPECT_EQ(::GetPropW(dialog.GetDlgItem(IDC_COLUMN_RIGHT), MAKEINTATOM(mark)), nullptr);
    ::MoveWindow(dialog.GetDlgItem(IDC_COLUMN_RIGHT), 10, 10, 50, 20, FALSE);
    dialog.SizeTo(410, 300);
    EXPECT_NEAR(dialog.ControlRect(IDC_BELOW).left, 10 + dialog.Px(4 - 84, true), 1);
    dialog.DestroyWindow();
}

TEST(GuiDialogLayout, OneRuleServesAllFourSides) {
    StandardDialog dialog([](StandardDialog& d) {
        auto* point = new CLayoutContainer(d.Info(), d.Root(), new CLayoutRuleRatio(0.5f));
        d.Root()->AddChild(point);
        EXPECT_EQ(point->GetRect().left, 80);  // in dialog units until the first pass
        EXPECT_EQ(point->GetRect().right, 80);
        EXPECT_EQ(point->GetRect().top, 50);
        EXPECT_EQ(point->GetRect().bottom, 50);
        d.AddControl(point, IDC_BELOW, kAnchorLeft | kAnchorTop);
    });
    ASSERT_NE(dialog.Create(nullptr), nullptr);
    dialog.SizeTo(400, 300);
    const RECT b = dialog.ControlRect(IDC_BELOW);
    EXPECT_NEAR(b.left, 200 + dialog.Px(4 - 80, true), 1);
    EXPECT_NEAR(b.top, 150 + dialog.Px(40 - 50, false), 1);
    dialog.DestroyWindow();
}

TEST(GuiDialogLayout, TemplateReaderWalksBothTemplateKinds) {
    ExDialog ex([](ExDialog&) {});
    StandardDialog standard([](StandardDialog&) {});
    ASSERT_NE(ex.Create(nullptr), nullptr);
    ASSERT_NE(standard.Create(nullptr), nullptr);

    CDialogTemplateInfo* exInfo = ex.Info();
    EXPECT_TRUE(exInfo->IsExtended());
    EXPECT_EQ(exInfo->GetItemCount(), 10);
    RECT r = {};
    ASSERT_TRUE(exInfo->GetControlRect(IDC_NOT_IN_TREE, &r));  // the last entry
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 98);
    EXPECT_EQ(r.right, 120);
    EXPECT_EQ(r.bottom, 106);
    EXPECT_FALSE(exInfo->GetControlRect(4711, &r));
    // Our base units from the template's font agree with the dialog manager's.
    RECT mine = {7, 9, 200, 120}, system = mine;
    exInfo->DialogUnitsToPixels(&mine);
    ex.MapDialogRect(&system);
    EXPECT_TRUE(::EqualRect(&mine, &system));

    CDialogTemplateInfo* stdInfo = standard.Info();
    EXPECT_FALSE(stdInfo->IsExtended());
    ASSERT_TRUE(stdInfo->GetControlRect(IDC_BELOW, &r));
    EXPECT_EQ(r.left, 4);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right, 156);
    EXPECT_EQ(r.bottom, 60);
    const LONG units = ::GetDialogBaseUnits();
    EXPECT_EQ(stdInfo->GetBaseUnitX(), LOWORD(units));
    EXPECT_EQ(stdInfo->GetBaseUnitY(), HIWORD(units));
    ex.DestroyWindow();
    standard.DestroyWindow();
}

}  // namespace
