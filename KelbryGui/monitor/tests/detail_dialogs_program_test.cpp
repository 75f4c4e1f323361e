// Torvane.exe against the vendor stand-in: a real double click (mouse input, as a user's hand
// gives it) on a row of the process list, the drivers page and the history page opens the
// row's detail dialog in front of the main window, also when the dialog is open already and
// lies behind it. The rows are read the way automation reads a list view.
#include <gtest/gtest.h>

#include "../../shell/tests/program_harness.h"
#include "../../shell/tests/vendor_usage_reports.h"

#include <mouse_input.h>
#include <screen_pixels.h>

#include <string>
#include <vector>

namespace {

using namespace program_harness;

constexpr DWORD kFillTime = 30000;  // a service pass on a busy machine takes seconds
constexpr LPARAM kHistoryGroupRow = 1;
constexpr LONG kDetailHeight = 650;  // the process detail dialog, at the main window's top

// The dialog's header band: the top of its client area, where little moves (a caret may blink).
RECT HeaderBand(HWND dialog) {
    RECT client = {};
    GetClientRect(dialog, &client);
    POINT origin = {0, 0};
    ClientToScreen(dialog, &origin);
    return {origin.x, origin.y, origin.x + client.right, origin.y + 40};
}

// Whether two pictures of a band agree (up to a few pixels).
bool Alike(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
    if (a.empty() || a.size() != b.size()) return false;
    size_t same = 0;
    for (size_t i = 0; i < a.size(); ++i) same += a[i] == b[i] ? 1 : 0;
    return same * 100 >= a.size() * 98;
}

// The header band as the user sees it once the screen has settled: no change for a second and
// a half but a caret's blink, with the dialog in its place (a new dialog shows before it is
// placed). The screen is then saved as the screenshot of that name.
std::vector<DWORD> SettledHeaderBand(HWND dialog, const wchar_t* shot) {
    std::vector<std::vector<DWORD>> recent;
    WaitFor(
        [&] {
            recent.push_back(ScreenPixels(HeaderBand(dialog)));
            if (recent.size() > 6) recent.erase(recent.begin());
            for (const auto& earlier : recent)
                if (!Alike(earlier, recent.back())) return false;
            return recent.size() == 6;
        },
        10000, 250);
    EXPECT_TRUE(SaveScreen(ScreenshotPath(shot))) << shot;
    return recent.back();
}

// The header band as the dialog draws it, held above every other window meanwhile.
std::vector<DWORD> DrawnHeaderBand(HWND dialog) {
    const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, keep);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Sleep(500);
    std::vector<DWORD> drawn = ScreenPixels(HeaderBand(dialog));
    SetWindowPos(dialog, HWND_NOTOPMOST, 0, 0, 0, 0, keep);
    return drawn;
}

// The screen point on the row where a user would click it, when the row lies inside the
// list's visible area and the mouse reaches the list there.
bool RowPoint(RemoteList& list, int row, POINT* point) {
    RECT rect = {}, client = {};
    if (!list.RowRect(row, &rect)) return false;
    GetClientRect(list.Window(), &client);
    *point = {rect.left + 60, (rect.top + rect.bottom) / 2};
    if (!PtInRect(&client, *point)) return false;
    ClientToScreen(list.Window(), point);
    return GetAncestor(WindowFromPoint(*point), GA_ROOT) == GetAncestor(list.Window(), GA_ROOT);
}

// Double-clicks (or only clicks) the first row that passes the test and that the mouse
// reaches below the screen line `below`; false when there is none.
template <class Wanted>
bool ClickFirstRow(RemoteList& list, Wanted wanted, bool twice = true, LONG below = 0) {
    std::vector<LPARAM> params = list.Params();
    for (int row = 0; row < static_cast<int>(params.size()); ++row) {
        POINT point;
        if (!wanted(params[row]) || !RowPoint(list, row, &point) || point.y <= below) continue;
        return twice ? mouse_input::DoubleClickAt(point) : mouse_input::ClickAt(point);
    }
    return false;
}

bool IsRealProcess(LPARAM pid) { return static_cast<LONG>(pid) > 0; }

class GuiDetailDialogsProgram : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(vendor_.Ready()) << "the vendor stand-in answers"; }

    // Shows a page through the ribbon's path, with the main window in front, and returns its
    // list (found by its name) once it shows rows.
    HWND ShowPage(HWND main, UINT command, const wchar_t* listName) {
        SendMessageW(main, kSelectNavItem, command, 0);
        SetForegroundWindow(main);
        HWND list = nullptr;
        WaitFor([&] { return (list = FindDescendant(main, listName)) && IsWindowVisible(list); }, 5000);
        if (list) WaitFor([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0; }, kFillTime);
        return list;
    }

    // After the double click: the program's detail dialog, once it shows.
    HWND OpenedDialog(const Program& torvane) {
        HWND dialog = nullptr;
        WaitFor([&] { return (dialog = torvane.TopWindow(L"TorvaneDialog", true)) != nullptr; }, 5000);
        return dialog;
    }

    // Whether the user sees the dialog once the screen has settled (saved as <name>.bmp).
    bool SeesDialog(HWND dialog, const std::wstring& name) {
        const std::vector<DWORD> seen = SettledHeaderBand(dialog, (name + L".bmp").c_str());
        return Alike(seen, DrawnHeaderBand(dialog));
    }

    // A real double click on a row that the mouse reaches (below the screen line `below`)
    // opens the dialog in front. Then the user clicks the dialog's caption and a row of the
    // list, which puts the main window in front, and double-clicks that row: the dialog, open
    // already, comes forward once more. The screenshots are named after `name`.
    template <class Wanted>
    void ExpectInFrontOnEveryOpen(const Program& torvane, RemoteList& list, Wanted wanted, const std::wstring& name,
                                  LONG below = 0) {
        // The list may still follow a new size or fill its rows.
        ASSERT_TRUE(WaitFor([&] { return ClickFirstRow(list, wanted, true, below); }, 10000)) << "no row within reach";
        HWND dialog = OpenedDialog(torvane);
        ASSERT_NE(dialog, nullptr) << "no dialog after the double click";
        const std::string page(name.begin(), name.end());
        EXPECT_TRUE(SeesDialog(dialog, name + L"_in_front")) << "the dialog lies behind the main window: " << page;

        const std::vector<DWORD> drawn = DrawnHeaderBand(dialog);
        RECT frame = {};
        GetWindowRect(dialog, &frame);
        ASSERT_TRUE(mouse_input::ClickAt({frame.left + 100, frame.top + 10}));  // the caption
        ASSERT_TRUE(ClickFirstRow(list, wanted, false, below));
        ASSERT_FALSE(Alike(SettledHeaderBand(dialog, (name + L"_behind.bmp").c_str()), drawn))
            << "a click on the list leaves the dialog in front";
        ASSERT_TRUE(ClickFirstRow(list, wanted, true, below));
        EXPECT_EQ(OpenedDialog(torvane), dialog);
        EXPECT_TRUE(SeesDialog(dialog, name + L"_in_front_again"))
            << "the open dialog stays behind the main window: " << page;
        SendMessageW(dialog, WM_CLOSE, 0, 0);
    }

    VendorSession vendor_;
};

TEST_F(GuiDetailDialogsProgram, ARealDoubleClickBringsEachDetailDialogToTheFront) {
    Program torvane(L"Torvane.exe", L"");
    ASSERT_TRUE(torvane.Started());
    HWND main = torvane.WaitForVisibleMainWindow();
    ASSERT_NE(main, nullptr) << "no main window";

    // Taller than the process detail dialog, which opens at its top edge: the last rows of
    // the list stay within reach while the dialog is open. Children of this test fill them.
    SetWindowPos(main, nullptr, 0, 0, 1100, 780, SWP_NOZORDER);
    Program first(L"ProcessTreeProbe.exe", L"0"), second(L"ProcessTreeProbe.exe", L"0"),
        third(L"ProcessTreeProbe.exe", L"0"), fourth(L"ProcessTreeProbe.exe", L"0");

    HWND processes = ShowPage(main, kViewProcessList, L"process_list_view");
    ASSERT_NE(processes, nullptr);
    RemoteList processRows(torvane.Handle(), processes);
    ExpectInFrontOnEveryOpen(torvane, processRows, IsRealProcess, L"process_detail", kDetailHeight + 5);

    HWND drivers = ShowPage(main, kViewDrivers, L"driver_list_ctrl");
    ASSERT_NE(drivers, nullptr);
    RemoteList driverRows(torvane.Handle(), drivers);
    ExpectInFrontOnEveryOpen(
        torvane, driverRows, [](LPARAM) { return true; }, L"driver_detail");

    // The history, with a run of a child that has ended.
    Program child(L"SystemPagesChild.exe", L"2500");  // outlives a process pass
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.Wait(10000));
    HWND history = ShowPage(main, kViewHistory, L"proc_history_list_view");
    ASSERT_NE(history, nullptr);
    RemoteList historyRows(torvane.Handle(), history);
    auto isRun = [](LPARAM row) { return row != kHistoryGroupRow; };
    auto showsRun = [&] {
        for (LPARAM row : historyRows.Params())
            if (isRun(row)) return true;
        SendMessageW(main, WM_COMMAND, kViewHistory, 0);  // asks for the history again
        return false;
    };
    ASSERT_TRUE(WaitFor(showsRun, kFillTime, 1000)) << "no run in the history";
    // The answer to the last asking may still rebuild the rows: they stay put first.
    std::vector<LPARAM> rows = historyRows.Params(), before;
    WaitFor([&] { return before = rows, Sleep(500), (rows = historyRows.Params()) == before; }, 10000, 0);
    ExpectInFrontOnEveryOpen(torvane, historyRows, isRun, L"proc_history_detail");
}

}  // namespace
