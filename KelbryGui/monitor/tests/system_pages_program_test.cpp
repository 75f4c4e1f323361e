// Torvane.exe with its services, drivers and history pages: the machine's running services
// with their owners and, with the check box, the others; "go to process" selecting the owner
// in the process list; the running drivers with their verdicts; a child of this test in the
// history under its image path; and the program's GDI objects over 200 rebuilds of the three
// pages with both detail dialogs opened and closed. The lists are read the way automation
// reads a list view (LVM_GETITEMW into the program's memory).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>
#include <kelbrycore/kelbrycore.h>
#include <platform_screenshot.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "../../shell/tests/program_harness.h"
#include "../../shell/tests/vendor_usage_reports.h"
#include "program_gdi_objects.h"
#include "system_pages_test_support.h"

namespace {

using namespace program_harness;

// How long the program may take to fill a page: a service pass of the scheduling core on a
// busy machine takes seconds.
constexpr DWORD kFillTime = 30000;
constexpr UINT kGotoProcess = 1061, kDriverDetails = 1052, kHistoryDetails = 1073;

using Row = RemoteRow;

// The history marks the group row of each image path with this data word.
constexpr LPARAM kGroupRow = 1;

bool IsGroup(const Row& row) { return row.param == kGroupRow; }

// A page's list of the program, read with its first `columns` columns and clicked as a user
// clicks its rows.
class PageList : public RemoteList {
public:
    PageList(HANDLE process, HWND list, int columns) : RemoteList(process, list), columns_(columns) {}
    std::vector<Row> Rows() { return RemoteList::Rows(columns_); }
    bool IsGroupRow(int row) {
        LPARAM param = 0;
        return Param(row, &param) && param == kGroupRow;
    }
    // Clicks the first run row of the visible page: false when there is none.
    bool ClickFirstRun() {
        for (int row = 0; row < 8; ++row)
            if (!IsGroupRow(row) && Click(row)) return true;
        return false;
    }
    // Clicks the row (it must be in the visible page); false when it is not.
    bool Click(int row, UINT doubleClick = 0) {
        RECT rect;
        if (!RowRect(row, &rect)) return false;
        const LPARAM point = MAKELPARAM(rect.left + 40, (rect.top + rect.bottom) / 2);
        SendMessageW(Window(), WM_LBUTTONDOWN, MK_LBUTTON, point);
        SendMessageW(Window(), WM_LBUTTONUP, 0, point);
        if (doubleClick) SendMessageW(Window(), doubleClick, MK_LBUTTON, point);
        return true;
    }

private:
    int columns_;
};

// The machine's services as the service control manager lists them: name, type, state, pid.
struct Service {
    std::wstring name;
    DWORD type, state, pid;
    bool Driver() const { return type == SERVICE_KERNEL_DRIVER || type == SERVICE_FILE_SYSTEM_DRIVER; }
    bool Running() const { return state == SERVICE_RUNNING; }
};
std::vector<Service> MachineServices() {
    std::vector<Service> services;
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE);
    ULONG count = 0;
    LPENUM_SERVICE_STATUS_PROCESSW entries = manager ? svcEnumServices(manager, 0, 0, &count) : nullptr;
    for (ULONG i = 0; i < count; ++i) {
        const SERVICE_STATUS_PROCESS& status = entries[i].ServiceStatusProcess;
        services.push_back({entries[i].lpServiceName, status.dwServiceType, status.dwCurrentState, status.dwProcessId});
    }
    rtlFree(entries);
    if (manager) CloseServiceHandle(manager);
    return services;
}

template <class Match>
std::multiset<std::wstring> ServiceNames(const std::vector<Service>& services, Match match) {
    std::multiset<std::wstring> names;
    for (const Service& s : services)
        if (match(s)) names.insert(s.name);
    return names;
}

std::multiset<std::wstring> FirstCells(const std::vector<Row>& rows) {
    std::multiset<std::wstring> names;
    for (const Row& row : rows) names.insert(row.cells[0]);
    return names;
}

class GuiSystemPagesProgram : public testing::Test {
protected:
    void SetUp() override {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        ASSERT_EQ(Control("reset").substr(0, 2), "ok") << "the vendor stand-in answers";
    }
    void TearDown() override {
        Control("clear");
        WSACleanup();
    }
    // Shows a page through the ribbon's path and returns the list found by its name.
    HWND ShowPage(HWND main, UINT command, const wchar_t* listName) {
        SendMessageW(main, kSelectNavItem, command, 0);
        HWND list = nullptr;
        WaitFor([&] { return (list = FindDescendant(main, listName)) != nullptr && IsWindowVisible(list); }, 5000);
        return list;
    }
    void Shot(HWND main, const wchar_t* name) { EXPECT_TRUE(system_pages_test::TopmostShot(main, name)) << name; }
};

TEST_F(GuiSystemPagesProgram, ServicesDriversAndHistoryShowTheMachine) {
    Program torvane(L"Torvane.exe", L"");
    ASSERT_TRUE(torvane.Started());
    HWND main = torvane.WaitForVisibleMainWindow();
    ASSERT_NE(main, nullptr) << "no main window";
    const std::vector<Service> machine = MachineServices();

    // "服务": the running Win32 services with their owners as "name[pid]".
    HWND servicesList = ShowPage(main, kViewServices, L"service_list_ctrl");
    ASSERT_NE(servicesList, nullptr);
    HWND servicesPage = GetParent(servicesList);
    PageList services(torvane.Handle(), servicesList, 7);
    const auto runningServices = ServiceNames(machine, [](const Service& s) { return !s.Driver() && s.Running(); });
    std::vector<Row> rows;
    EXPECT_TRUE(WaitFor([&] { return FirstCells(rows = services.Rows()) == runningServices; }, kFillTime))
        << rows.size() << " rows, " << runningServices.size() << " running services";
    int owned = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        for (const Service& s : machine) {
            if (s.name != rows[i].cells[0] || s.pid == 0 || rows[i].cells[5].empty()) continue;
            const std::wstring suffix = L"[" + std::to_wstring(s.pid) + L"]";
            EXPECT_EQ(rows[i].cells[5].substr(rows[i].cells[5].size() - suffix.size()), suffix) << s.name;
            if (owned < 0 && services.Click(static_cast<int>(i))) owned = static_cast<int>(i);
        }
    }
    ASSERT_GE(owned, 0) << "no visible service with an owning process";
    Shot(main, L"services_page");
    HWND checkBox = FindDescendant(servicesPage, L"显示系统未运行的服务");
    ASSERT_NE(checkBox, nullptr);
    SendMessageW(checkBox, BM_CLICK, 0, 0);
    const auto allServices = ServiceNames(machine, [](const Service& s) { return !s.Driver(); });
    EXPECT_TRUE(WaitFor([&] { return FirstCells(services.Rows()) == allServices; }, kFillTime));
    Shot(main, L"services_page_all");
    SendMessageW(checkBox, BM_CLICK, 0, 0);

    // "转到相应进程": the owner's row is selected in the process list.
    ASSERT_TRUE(WaitFor([&] { return FirstCells(rows = services.Rows()) == runningServices; }, kFillTime));
    ASSERT_TRUE(services.Click(owned));
    DWORD ownerPid = 0;
    for (const Service& s : machine)
        if (s.name == rows[owned].cells[0]) ownerPid = s.pid;
    SendMessageW(servicesPage, WM_COMMAND, kGotoProcess, 0);
    HWND processList = FindDescendant(main, L"process_list_view");
    ASSERT_NE(processList, nullptr);
    EXPECT_TRUE(IsWindowVisible(processList));
    PageList processes(torvane.Handle(), processList, 1);
    std::vector<Row> processRows = processes.Rows();
    std::vector<ULONG> selected;
    for (const Row& row : processRows)
        if (row.selected) selected.push_back(static_cast<ULONG>(row.param));
    EXPECT_EQ(selected, std::vector<ULONG>{ownerPid});
    Shot(main, L"services_goto_process");

    // "驱动": the running kernel and file-system drivers, each with a verdict word.
    HWND driversList = ShowPage(main, kViewDrivers, L"driver_list_ctrl");
    ASSERT_NE(driversList, nullptr);
    HWND driversPage = GetParent(driversList);
    PageList drivers(torvane.Handle(), driversList, 7);
    const auto runningDrivers = ServiceNames(machine, [](const Service& s) { return s.Driver() && s.Running(); });
    EXPECT_TRUE(WaitFor([&] { return FirstCells(rows = drivers.Rows()) == runningDrivers; }, kFillTime));
    const std::set<std::wstring> levels = {L"查询中", L"安全", L"一般", L"提醒", L"警告", L"危险"};
    for (const Row& row : rows) EXPECT_TRUE(levels.count(row.cells[3])) << row.cells[0] << ": " << row.cells[3];
    ASSERT_FALSE(rows.empty());
    ASSERT_TRUE(drivers.Click(0));
    Shot(main, L"drivers_page");

    // "退出进程历史记录": a child of this test, ended, under its image path.
    Program child(L"SystemPagesChild.exe", L"2500");  // outlives a process pass
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.Wait(10000));
    Sleep(2000);  // a process pass sees it gone
    HWND historyList = ShowPage(main, kViewHistory, L"proc_history_list_view");
    ASSERT_NE(historyList, nullptr);
    PageList history(torvane.Handle(), historyList, 7);
    int run = -1;
    auto findRun = [&] {
        rows = history.Rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (!IsGroup(rows[i]) && rows[i].cells[1] == std::to_wstring(child.Pid())) run = static_cast<int>(i);
        return run >= 0;
    };
    if (!WaitFor(findRun, kFillTime)) Shot(main, L"proc_history_page_missing_run");
    ASSERT_GE(run, 0) << "the child's run is not in the history (" << rows.size() << " rows)";
    int group = run;
    while (group >= 0 && !IsGroup(rows[group])) --group;
    ASSERT_GE(group, 0);
    EXPECT_EQ(_wcsicmp(rows[group].cells[0].c_str(), (ProgramFolder() + L"SystemPagesChild.exe").c_str()), 0)
        << rows[group].cells[0];
    EXPECT_EQ(rows[run].cells[0], L"SystemPagesChild.exe");
    EXPECT_EQ(rows[run].cells[2].size(), 19u) << rows[run].cells[2];
    EXPECT_EQ(rows[run].cells[3].size(), 19u) << rows[run].cells[3];
    EXPECT_EQ(rows[run].cells[4].size(), 8u) << rows[run].cells[4];
    EXPECT_EQ(_wcsicmp(rows[run].cells[6].c_str(), rows[group].cells[0].c_str()), 0);
    history.Click(run);
    Shot(main, L"proc_history_page");

    // The program's GDI objects over 200 rebuilds of the three pages, with the driver and the
    // history detail dialogs opened and closed after every fourth.
    HWND driversCheck = FindDescendant(driversPage, L"显示系统未运行的驱动");
    ASSERT_NE(driversCheck, nullptr);
    auto round = [&](bool shoot, bool dialogs) {
        SendMessageW(checkBox, BM_CLICK, 0, 0);
        SendMessageW(driversCheck, BM_CLICK, 0, 0);
        SendMessageW(main, WM_COMMAND, kViewHistory, 0);  // asks for the history again
        if (!dialogs) return false;
        drivers.Click(0);
        SendMessageW(driversPage, WM_COMMAND, kDriverDetails, 0);
        HWND dialog = torvane.TopWindow(L"TorvaneDialog", true);
        if (shoot && dialog) {
            EXPECT_TRUE(system_pages_test::TopmostShot(dialog, L"driver_detail_program"));
        }
        if (dialog) SendMessageW(dialog, WM_CLOSE, 0, 0);
        // Other programs end meanwhile and the history moves on: any run will do.
        history.ClickFirstRun();
        SendMessageW(historyList, WM_COMMAND, kHistoryDetails, 0);
        dialog = torvane.TopWindow(L"TorvaneDialog", true);
        if (shoot && dialog) {
            EXPECT_TRUE(system_pages_test::TopmostShot(dialog, L"proc_history_detail_program"));
        }
        if (dialog) SendMessageW(dialog, WM_CLOSE, 0, 0);
        return dialog != nullptr;
    };
    for (int i = 0; i < 5; ++i) round(i == 0, true);
    Sleep(500);
    SendMessageW(main, WM_NULL, 0, 0);
    const DWORD before = ProgramGdiObjectCount(torvane.Handle());
    int historyDialogs = 0;
    for (int i = 0; i < 200; ++i) historyDialogs += round(false, i % 4 == 0) ? 1 : 0;  // dialogs every 4th
    Sleep(1000);
    SendMessageW(main, WM_NULL, 0, 0);
    const DWORD after = ProgramGdiObjectCount(torvane.Handle());
    std::printf("program's GDI objects: %lu after the first rounds, %lu after 200 more (%d history dialogs)\n", before,
                after, historyDialogs);
    EXPECT_GT(before, 0u);
    EXPECT_LE(after, before + 5);
    EXPECT_GT(historyDialogs, 25);
}

}  // namespace
