// The process history page and its detail dialog: groups that hold all of their own runs,
// the record remembered over a rebuild, the commands, and the detail of a run whose file is
// there and then deleted.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>
#include <mouse_input.h>
#include <platform_screenshot.h>

#include "app/process_actions.h"
#include "history_records.h"
#include "monitor/proc_history_detail_dialog.h"
#include "monitor/proc_history_view.h"
#include "shell/run.h"
#include "system_pages_test_support.h"

using namespace system_pages_test;

namespace {

constexpr ULONG64 kSecond = 10000000ULL;
constexpr ULONG64 kStart = 133500000000000000ULL;  // a FILETIME in 2024

class GuiProcHistory : public testing::Test {
protected:
    static void SetUpTestSuite() { StartPageTestSuite(); }
    // The dialogs' windows and the process-data library go before the program ends.
    static void TearDownTestSuite() {
        DestroyProcHistoryDetail();
        coreCleanupCoreLibrary();
    }
    void SetUp() override {
        page_ = new CProcHistoryView();
        ASSERT_NE(page_->CreateListWindow(host_.Window(), RECT{0, 0, 880, 500}), nullptr);
        page_->InitColumns();
        window_ = page_->m_hWnd;
    }
    void TearDown() override {
        if (IsWindow(window_)) DestroyWindow(window_);  // the page deletes itself
    }
    // Rows as "G <path>" for group rows and "<pid> <path>" for runs.
    std::vector<std::wstring> Rows() const {
        std::vector<std::wstring> rows;
        for (int row = 0; row < page_->GetItemCount(); ++row) {
            ListGroupInfo group;
            if (page_->GetGroupInfo(row, group)) rows.push_back(L"G " + group.caption);
            else rows.push_back(page_->GetItemText(row, 1) + L" " + page_->GetItemText(row, 6));
        }
        return rows;
    }
    int RowOfPid(ULONG pid) const {
        for (int row = 0; row < page_->GetItemCount(); ++row)
            if (!page_->IsGroupRow(row) && page_->GetItemText(row, 1) == std::to_wstring(pid)) return row;
        return -1;
    }

    HostWindow host_;
    CProcHistoryView* page_ = nullptr;
    HWND window_ = nullptr;
};

// The records arrive sorted by name, so runs of two files of one name in two folders
// interleave; each run still goes under its own file's group row.
TEST_F(GuiProcHistory, InterleavedRunsOfSameNamedFilesStayUnderTheirOwnGroup) {
    const wchar_t* one = L"C:\\one\\a.exe";
    const wchar_t* two = L"C:\\two\\a.exe";
    SyntheticRecord records[] = {
        {1, 10, L"a.exe", one, kStart, kStart + 5 * kSecond},
        {2, 11, L"a.exe", two, kStart, kStart + 90061 * kSecond},
        {3, 12, L"a.exe", one},
        {4, 13, L"a.exe", two},
        {5, 10, L"a.exe", two},  // the same pid in the other folder is another run
        {6, 10, L"a.exe", one},  // the same pid in the same file shares the first row
        {7, 14, L"a.exe", L""},  // no path: no group, no row
        {8, 20, L"b.exe", L"C:\\one\\b.exe"},
    };
    std::vector<PEX_PROCESS_RECORD> list;
    for (const SyntheticRecord& r : records) list.push_back(r.Get());
    RecordList event(list);
    page_->OnTraceUpdate(event.Get());

    const std::vector<std::wstring> expected = {
        L"G C:\\one\\a.exe",  L"10 C:\\one\\a.exe", L"12 C:\\one\\a.exe", L"G C:\\two\\a.exe",  L"11 C:\\two\\a.exe",
        L"13 C:\\two\\a.exe", L"10 C:\\two\\a.exe", L"G C:\\one\\b.exe",  L"20 C:\\one\\b.exe",
    };
    EXPECT_EQ(Rows(), expected);
    // The shared row shows the later run; the texts of a run come from its record.
    ULONG_PTR sequence = 0;
    ASSERT_TRUE(page_->GetItemData(1, sequence));
    EXPECT_EQ(sequence, 6u);
    ASSERT_TRUE(page_->GetItemData(4, sequence));
    EXPECT_EQ(sequence, 2u);
    EXPECT_EQ(page_->GetItemText(4, 0), L"a.exe");
    EXPECT_EQ(page_->GetItemText(4, 4), L"1天 01:01:01");
    EXPECT_EQ(page_->GetItemText(4, 2).size(), 19u);
    EXPECT_EQ(page_->GetItemText(4, 5), L"\"C:\\two\\a.exe\" -x");
    EXPECT_EQ(page_->GetItemText(2, 2), L"");  // no start time recorded

    // The event reaches the page through its observer, and a rebuild replaces every row.
    RecordList shorter({records[7].Get()});
    ObserverEvent trace = {};
    trace.Category = SCHED_CATEGORY_PROCESS_TRACE;
    trace.Param = reinterpret_cast<UINT_PTR>(shorter.Get());
    ProcHistoryObserverProc(&trace);
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"G C:\\one\\b.exe", L"20 C:\\one\\b.exe"}));
    trace.Category = SCHED_CATEGORY_SERVICE;
    trace.Param = reinterpret_cast<UINT_PTR>(event.Get());
    ProcHistoryObserverProc(&trace);
    EXPECT_EQ(page_->GetItemCount(), 2);
}

TEST(GuiProcHistoryTexts, GroupNamesAndFolders) {
    const struct {
        const wchar_t* path;
        const wchar_t* groupName;
        const wchar_t* folder;
    } kCases[] = {
        {L"C:\\tools\\a.exe", L"a.exe", L"C:\\tools\\"},
        {L"C:\\tools\\", L"n/a", L"C:\\tools\\"},
        {L"a.exe", L"", L"n/a"},
        {L"\\a.exe", L"a.exe", L"n/a"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(GroupNameText(c.path), c.groupName) << c.path;
        EXPECT_EQ(FolderOfPath(c.path), c.folder) << c.path;
    }
}

// A real run: the selection goes with every rebuild, but the record selected before it is
// remembered, and the next menu command acts on it once.
TEST_F(GuiProcHistory, ACommandAfterARebuildActsOnTheRememberedRecord) {
    const std::wstring child = ProgramFolder() + L"SystemPagesChild.exe";
    const ULONG pid = RunBetweenPasses(child, 300);
    ASSERT_NE(pid, 0u);
    KeptRecords kept;
    ASSERT_NE(kept.OfPid(pid), nullptr);
    RecordList records(kept.All());
    RecordedActions actions;

    page_->OnTraceUpdate(records.Get());
    int row = RowOfPid(pid);
    ASSERT_GE(row, 0);
    EXPECT_TRUE(page_->IsGroupRow(row - 1) || RowOfPid(pid) > 0);
    page_->SelectItem(row, 1, 0);
    page_->OnTraceUpdate(records.Get());
    EXPECT_EQ(page_->GetSelectedIndex(), -1);
    ASSERT_NE(page_->RememberedRecord(), nullptr);
    EXPECT_EQ(page_->RememberedRecord()->ProcessId, pid);
    page_->OnTraceUpdate(records.Get());  // a rebuild without a selection keeps it
    ASSERT_NE(page_->RememberedRecord(), nullptr);

    SendMessageW(window_, WM_COMMAND, ID_PROCHISTORY_LOCATE_FILE, 0);
    EXPECT_EQ(actions.explored.size(), 1u);
    EXPECT_EQ(page_->RememberedRecord(), nullptr);
    SendMessageW(window_, WM_COMMAND, ID_PROCHISTORY_CLOUD_SCAN, 0);  // nothing left to act on
    EXPECT_TRUE(actions.scanned.empty());
    const std::wstring path = actions.explored.empty() ? L"" : actions.explored[0];
    EXPECT_EQ(_wcsicmp(path.c_str(), child.c_str()), 0) << path;

    page_->SelectItem(RowOfPid(pid), 1, 0);
    SendMessageW(window_, WM_COMMAND, ID_PROCHISTORY_WEB_SEARCH, 0);
    ASSERT_EQ(actions.addresses.size(), 1u);
    EXPECT_EQ(actions.addresses[0], BuildWebSearchAddress(L"SystemPagesChild.exe"));
    page_->OnTraceUpdate(records.Get());
    SendMessageW(window_, WM_COMMAND, ID_PROCHISTORY_DETAILS, 0);
    CProcHistoryDetailcontext& dialog = ProcHistoryDetailDialog();
    ASSERT_NE(dialog.m_hWnd, nullptr);
    EXPECT_TRUE(dialog.IsWindowVisible());
    ASSERT_NE(dialog.Record(), nullptr);
    EXPECT_EQ(dialog.Record()->ProcessId, pid);
    EXPECT_EQ(page_->RememberedRecord(), nullptr);

    // The double click hands its record to the dialog too; the page's window takes the
    // dialog's with it.
    page_->SelectItem(RowOfPid(pid), 1, 0);
    SendMessageW(dialog, WM_CLOSE, 0, 0);
    EXPECT_FALSE(dialog.IsWindowVisible());
    SendMessageW(window_, WM_LBUTTONDBLCLK, 0, 0);
    EXPECT_TRUE(dialog.IsWindowVisible());
    DestroyWindow(window_);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.Record(), nullptr);
}

// A run of a copy of the child: its detail with the file there, then after the file was
// deleted, when only what was recorded is left.
TEST_F(GuiProcHistory, DetailOfARunWhoseFileWasDeletedShowsNotAvailableForTheFileFacts) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder =
        std::wstring(temp) + L"torvane_history_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring copy = folder + L"gone.exe";
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"SystemPagesChild.exe").c_str(), copy.c_str(), FALSE));
    const ULONG pid = RunBetweenPasses(copy, 300);
    ASSERT_NE(pid, 0u);
    KeptRecords kept;
    PEX_PROCESS_RECORD record = kept.OfPid(pid);
    ASSERT_NE(record, nullptr);
    RecordedActions actions;

    ShowProcHistoryDetail(window_, static_cast<PEX_PROCESS_RECORD>(ObrtlReferenceObject(record)));
    CProcHistoryDetailcontext& dialog = ProcHistoryDetailDialog();
    ASSERT_NE(dialog.m_hWnd, nullptr);
    EXPECT_NE(dialog.FieldText(IDC_HISTORY_SIZE), L"n/a");
    EXPECT_EQ(dialog.FieldText(IDC_HISTORY_CREATED).size(), 19u);
    Pump(200);
    EXPECT_TRUE(TopmostShot(dialog, L"proc_history_detail"));

    ASSERT_TRUE(DeleteFileW(copy.c_str()));
    dialog.SetRecord(static_cast<PEX_PROCESS_RECORD>(ObrtlReferenceObject(record)));
    for (UINT id : {IDC_HISTORY_COMPANY, IDC_HISTORY_VERSION, IDC_HISTORY_DESCRIPTION, IDC_HISTORY_SIZE,
                    IDC_HISTORY_CREATED, IDC_HISTORY_MODIFIED, IDC_HISTORY_ACCESSED})
        EXPECT_EQ(dialog.FieldText(id), L"n/a") << id;
    EXPECT_EQ(_wcsicmp(dialog.FieldText(IDC_HISTORY_FOLDER).c_str(), folder.c_str()), 0);
    EXPECT_EQ(_wcsicmp(dialog.FieldText(IDC_HISTORY_IMAGE).c_str(), copy.c_str()), 0);
    EXPECT_EQ(dialog.FieldText(IDC_HISTORY_COMMAND), rtlGetStringOrEmpty(record->CommandLine));
    EXPECT_EQ(dialog.FieldText(IDC_HISTORY_NAME), L"gone.exe");
    EXPECT_EQ(dialog.FieldText(IDC_HISTORY_START).size(), 19u);
    EXPECT_EQ(dialog.FieldText(IDC_HISTORY_EXIT).size(), 19u);
    for (UINT id : {IDC_HISTORY_RUNS, IDC_HISTORY_FIRST, IDC_HISTORY_PARENT})
        EXPECT_EQ(dialog.FieldText(id), L"") << id;
    EXPECT_EQ(dialog.PageList(CProcHistoryDetailcontext::kCpuPage)->GetItemCount(), 2);
    EXPECT_EQ(dialog.PageList(CProcHistoryDetailcontext::kMemoryPage)->GetItemText(1, 1).back(), L'B');

    dialog.SendMessageW(WM_COMMAND, IDC_HISTORY_OPEN_FOLDER, 0);
    dialog.SendMessageW(WM_COMMAND, IDC_HISTORY_COPY_IMAGE, 0);
    ASSERT_EQ(actions.explored.size(), 1u);
    EXPECT_EQ(actions.explored[0], dialog.FieldText(IDC_HISTORY_FOLDER));
    EXPECT_EQ(actions.copied, std::vector<std::wstring>{dialog.FieldText(IDC_HISTORY_IMAGE)});

    // Without an image path there is no folder to open, nor a file to submit.
    SyntheticRecord pathless(1, 77, L"nopath.exe", L"");
    dialog.SetRecord(pathless.Reference());
    EXPECT_EQ(dialog.FieldText(IDC_HISTORY_FOLDER), L"n/a");
    EXPECT_EQ(dialog.FieldText(IDC_HISTORY_IMAGE), L"n/a");
    EXPECT_EQ(dialog.FieldText(IDC_HISTORY_START), L"n/a");
    dialog.SendMessageW(WM_COMMAND, IDC_HISTORY_OPEN_FOLDER, 0);
    dialog.SendMessageW(WM_COMMAND, IDC_HISTORY_SUBMIT, 0);
    EXPECT_EQ(actions.explored.size(), 1u);
    EXPECT_TRUE(actions.scanned.empty());
    EXPECT_NE(::SendDlgItemMessageW(dialog, IDC_HISTORY_ICON, STM_GETICON, 0, 0), 0);  // the default icon
    DestroyProcHistoryDetail();
    EXPECT_EQ(dialog.Record(), nullptr);
    RemoveDirectoryW(folder.c_str());
}

// An owner-drawn button follows the click of a double click with BN_DOUBLECLICKED.
TEST_F(GuiProcHistory, ADoubleClickOnAButtonOfTheDetailsRunsItOnce) {
    SyntheticRecord run(1, 77, L"a.exe", L"C:\\one\\a.exe");
    RecordedActions actions;
    ShowProcHistoryDetail(window_, run.Reference());
    CProcHistoryDetailcontext& dialog = ProcHistoryDetailDialog();
    ASSERT_NE(dialog.m_hWnd, nullptr);
    mouse_input::DoubleClickControl(dialog.GetDlgItem(IDC_HISTORY_WEB_SEARCH));
    mouse_input::DoubleClickControl(dialog.GetDlgItem(IDC_HISTORY_SUBMIT));
    EXPECT_EQ(actions.addresses, std::vector<std::wstring>{BuildWebSearchAddress(L"a.exe")});
    EXPECT_EQ(actions.scanned, std::vector<std::wstring>{L"C:\\one\\a.exe"});
    DestroyProcHistoryDetail();
}

TEST_F(GuiProcHistory, TheDetailDialogKeepsItsSizeMovesByItsSurfaceAndOnlyHidesOnClose) {
    SyntheticRecord run(1, 77, L"a.exe", L"C:\\one\\a.exe");
    ShowProcHistoryDetail(window_, run.Reference());
    const DetailDialogAnswers answers = AskDetailDialog(ProcHistoryDetailDialog().m_hWnd);
    EXPECT_EQ(answers.minimum.x, 600);
    EXPECT_EQ(answers.minimum.y, 420);
    EXPECT_EQ(answers.surfaceMoves, 1) << "only the drag with the left button down";
    EXPECT_TRUE(answers.closeHides);
    DestroyProcHistoryDetail();
}

// Records of a type that counts how many were freed.
LONG g_freedRecords = 0;
PEX_PROCESS_RECORD CountedRecord() {
    static PMX_OBJECT_TYPE type =
        ObrtlCreateObjectType(L"CountedRecord", [](PVOID, ULONG) { InterlockedIncrement(&g_freedRecords); });
    PEX_PROCESS_RECORD record = nullptr;
    ObrtlCreateObject(reinterpret_cast<PVOID*>(&record), sizeof(EX_PROCESS_RECORD), type);
    ZeroMemory(record, sizeof(*record));
    return record;
}

// The dialog keeps the reference of each record it is handed until the next one replaces it
// or its window goes, also when it is handed the record it shows.
TEST_F(GuiProcHistory, TheDetailDialogReleasesEveryRecordItWasHanded) {
    g_freedRecords = 0;
    PEX_PROCESS_RECORD first = CountedRecord(), second = CountedRecord();
    ShowProcHistoryDetail(window_, static_cast<PEX_PROCESS_RECORD>(ObrtlReferenceObject(first)));
    ShowProcHistoryDetail(window_, static_cast<PEX_PROCESS_RECORD>(ObrtlReferenceObject(first)));
    ShowProcHistoryDetail(window_, static_cast<PEX_PROCESS_RECORD>(ObrtlReferenceObject(second)));
    exDereferenceProcessRecord(first);
    EXPECT_EQ(g_freedRecords, 1);
    exDereferenceProcessRecord(second);
    EXPECT_EQ(g_freedRecords, 1);  // the dialog still shows it
    DestroyWindow(window_);        // the page takes the dialog's window with it
    EXPECT_EQ(g_freedRecords, 2);
}

// The command line and the path share what the other columns leave, however the user has
// ordered the header.
TEST_F(GuiProcHistory, CommandLineAndPathShareTheSpareWidthWhereverTheHeaderPutsThem) {
    const int commandLine = 5, path = 6;
    DragHeader(*page_, commandLine, 0);
    DragHeader(*page_, 2, path);  // the command line's old place holds the start time now
    for (int width : {880, 1300, 600}) {
        page_->SetWindowPos(nullptr, 0, 0, width, 500, SWP_NOMOVE | SWP_NOZORDER);
        RECT client;
        page_->GetClientRect(&client);
        int others = 0;
        for (int position = 0; position < page_->GetColumnCount(); ++position) {
            const int creation = page_->GetColumnIndex(position);
            if (creation != commandLine && creation != path) others += page_->GetColumnWidth(position);
        }
        const int half = (client.right - others) / 2;
        EXPECT_EQ(CreatedColumnWidth(*page_, commandLine), std::max(0, half)) << width;
        EXPECT_EQ(CreatedColumnWidth(*page_, path), std::max(0, half)) << width;
        EXPECT_EQ(CreatedColumnWidth(*page_, 2), 120) << width << ": the start time keeps its width";
    }
}

TEST_F(GuiProcHistory, ScreenshotOfGroupedRuns) {
    // The runs of the cases before, or one of its own when it runs alone.
    if (KeptRecords().All().empty()) {
        ASSERT_NE(RunBetweenPasses(ProgramFolder() + L"SystemPagesChild.exe", 200), 0u);
    }
    KeptRecords kept;
    RecordList records(kept.All());
    page_->OnTraceUpdate(records.Get());
    page_->SelectItem(1, 1, 0);
    Pump(300);
    EXPECT_TRUE(TopmostShot(window_, L"proc_history_page_in_process"));
}

}  // namespace
