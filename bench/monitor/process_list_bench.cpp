// The process list on a tree of 2,000 synthetic processes (20 roots, 9 children each, 10
// grandchildren each), against a report-view SysListView32 given the same 2,000 x 8 texts:
//   rebuild  - the list deletes its rows and fills them again from the tree; the list view
//              deletes its items and inserts the texts again;
//   pass     - every figure of every process changes and the list updates every row after the
//              pass; the list view sets every text again.
// Both windows are visible and each operation ends with its window painted. Each side's result
// is checked (row count and texts). Prints the medians and the ratios (goal: at most 2x).
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <message_pump.h>
#include <mobrelix/mobrelix.h>

#include "monitor/process_list_view.h"

namespace {

// Each root brings itself, 9 children and 90 grandchildren, 100 processes in all, so 20 roots give
// the 2,000 rows.
constexpr int kRoots = 20, kChildren = 9, kGrandchildren = 10;
// An odd number of measured rounds gives Median a true middle value; with 5 it is the third
// smallest.
constexpr int kRounds = 5;
WTL::CAppModule g_module;

// Builds the tree depth first and returns the items in the order they were added. A parent is in
// the tree before its children refer to it. Ids count up from 1000: the first root is 1000, its
// first child 1001, that child's grandchildren 1002 to 1011, the second child 1012, and the second
// root 1100. The checks in wmain rely on this numbering.
std::vector<PEX_PROCESS_ITEM> MakeTree() {
    std::vector<PEX_PROCESS_ITEM> items;
    ULONG next = 1000;
    auto add = [&](ULONG parent) {
        PEX_PROCESS_ITEM item = nullptr;
        ObrtlCreateObject(reinterpret_cast<PVOID*>(&item), sizeof(EX_PROCESS_ITEM), nullptr);
        // Every field not set below must read as zero, since the list takes its texts from these
        // items.
        ZeroMemory(item, sizeof(*item));
        item->ProcessId = next++;
        item->ParentProcessId = parent;
        // Only a non-zero parent counts as valid, which makes the items added with 0 the roots.
        item->Flags = parent ? EX_PROCESS_PARENT_VALID : 0;
        std::wstring name = L"process" + std::to_wstring(item->ProcessId) + L".exe";
        item->ProcessName = rtlCreateString(name.c_str());
        item->FileName = rtlCreateString((L"C:\\programs\\" + name).c_str());  // no such file: the default icon
        item->Description = rtlCreateString(L"a program of the benchmark");
        items.push_back(item);
        ProcessTreeAddNode(item);
        return item->ProcessId;
    };
    for (int r = 0; r < kRoots; ++r) {
        ULONG root = add(0);
        for (int c = 0; c < kChildren; ++c) {
            ULONG child = add(root);
            for (int g = 0; g < kGrandchildren; ++g) add(child);
        }
    }
    return items;
}

// Writes new figures straight into the items the tree holds, so the list sees them at its next
// refresh. The values depend only on index and round, which makes runs repeatable. For i = 20 and
// round = 3 the CPU share is (140 + 3) % 100 / 1000 = 0.043, the working set 21 * 4096 * 4 bytes
// and the read count 23,000.
void ChangeFigures(std::vector<PEX_PROCESS_ITEM>& items, int round) {
    for (size_t i = 0; i < items.size(); ++i) {
        items[i]->CpuUsage = static_cast<FLOAT>((i * 7 + round) % 100) / 1000.0f;
        items[i]->WorkingSetSize = (i + 1) * 4096 * (round + 1);
        items[i]->ReadTransferCount = (i + round) * 1000;
    }
}

// Milliseconds from the performance counter; only the difference of two calls has a meaning.
double Now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return counter.QuadPart * 1000.0 / frequency.QuadPart;
}

using message_pump::Pump;

// Sorts its own copy, so the caller's values keep their round order. The values must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The texts of the process list's rows, by row and creation index.
std::vector<std::vector<std::wstring>> TextsOf(const CProcessListView& list) {
    std::vector<std::vector<std::wstring>> texts(list.GetItemCount());
    for (int row = 0; row < list.GetItemCount(); ++row)
        for (int column = 0; column < kProcessColumnCount; ++column)
            texts[row].push_back(list.GetItemText(row, column));
    return texts;
}

// The list view is filled the efficient way: redrawing off, room for every item made first.
void FillListView(HWND view, const std::vector<std::vector<std::wstring>>& texts) {
    // With redrawing off, the thousands of messages below cause no painting of their own; it has
    // to be turned on again at the end.
    SendMessageW(view, WM_SETREDRAW, FALSE, 0);
    SendMessageW(view, LVM_DELETEALLITEMS, 0, 0);
    SendMessageW(view, LVM_SETITEMCOUNT, texts.size(), 0);
    for (int row = 0; row < static_cast<int>(texts.size()); ++row) {
        // A fresh item for each row puts iSubItem back to 0, which an insert requires; the inner
        // loop leaves it at the last column.
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = const_cast<LPWSTR>(texts[row][0].c_str());
        SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        for (int column = 1; column < kProcessColumnCount; ++column) {
            item.iSubItem = column;
            item.pszText = const_cast<LPWSTR>(texts[row][column].c_str());
            SendMessageW(view, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
        }
    }
    SendMessageW(view, WM_SETREDRAW, TRUE, 0);
    // Turning redrawing on does not paint what changed meanwhile. This marks the whole view, and
    // the caller's UpdateWindow then paints it inside the timed span.
    InvalidateRect(view, nullptr, TRUE);
}

// Overwrites every text in place and adds no rows, so the view must already hold at least
// texts.size() items, as it does after FillListView.
void SetListViewTexts(HWND view, const std::vector<std::vector<std::wstring>>& texts) {
    SendMessageW(view, WM_SETREDRAW, FALSE, 0);
    for (int row = 0; row < static_cast<int>(texts.size()); ++row)
        for (int column = 0; column < kProcessColumnCount; ++column) {
            LVITEMW item = {};
            item.iSubItem = column;
            item.pszText = const_cast<LPWSTR>(texts[row][column].c_str());
            SendMessageW(view, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
        }
    SendMessageW(view, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(view, nullptr, TRUE);
}

// Compares the row count, then all columns of the first, middle and last row: rows 0, 1000 and
// 1999 of 2,000. The texts must not be empty, or the row numbers would point outside them.
bool ListViewHolds(HWND view, const std::vector<std::vector<std::wstring>>& texts) {
    if (SendMessageW(view, LVM_GETITEMCOUNT, 0, 0) != static_cast<LRESULT>(texts.size())) return false;
    for (int row : {0, static_cast<int>(texts.size()) / 2, static_cast<int>(texts.size()) - 1})
        for (int column = 0; column < kProcessColumnCount; ++column) {
            // Room for 127 characters and the terminator; a longer text would come back cut and
            // count as a mismatch.
            wchar_t buffer[128] = L"";
            LVITEMW item = {};
            item.iSubItem = column;
            item.pszText = buffer;
            item.cchTextMax = 128;
            SendMessageW(view, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
            if (texts[row][column] != buffer) return false;
        }
    return true;
}

}  // namespace

int wmain() {
    setvbuf(stdout, nullptr, _IONBF, 0);
    rtlInitializeBaseLibrary();
    g_module.Init(nullptr, GetModuleHandleW(nullptr));
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    InitProcessTree();
    double began = Now();
    std::vector<PEX_PROCESS_ITEM> items = MakeTree();
    std::printf("tree of %zu processes made in %.1f ms\n", items.size(), Now() - began);

    HWND ours = CreateWindowExW(0, L"STATIC", L"process list", WS_POPUP | WS_VISIBLE, 0, 0, 980, 500, nullptr, nullptr,
                                nullptr, nullptr);
    HWND theirs = CreateWindowExW(0, L"STATIC", L"list view", WS_POPUP | WS_VISIBLE, 0, 500, 980, 500, nullptr, nullptr,
                                  nullptr, nullptr);
    CProcessListView list;
    began = Now();
    list.CreateView(ours, false);
    std::printf("list created and filled in %.1f ms\n", Now() - began);
    list.SetWindowPos(nullptr, 0, 0, 980, 500, SWP_NOZORDER);
    HWND view = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 980, 500, theirs,
                                nullptr, nullptr, nullptr);
    for (int column = 0; column < kProcessColumnCount; ++column) {
        LVCOLUMNW header = {};
        header.mask = LVCF_TEXT | LVCF_WIDTH;
        header.cx = kProcessColumns[column].width ? kProcessColumns[column].width : 1;
        header.pszText = const_cast<LPWSTR>(kProcessColumns[column].title);
        SendMessageW(view, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&header));
    }
    Pump();

    std::vector<double> rebuildOurs, rebuildTheirs, passOurs, passTheirs;
    bool checked = true;
    for (int round = 0; round <= kRounds; ++round) {  // round 0 warms up
        ChangeFigures(items, round);
        double start = Now();
        list.Refresh();
        list.UpdateWindow();
        double ours1 = Now() - start;
        std::vector<std::vector<std::wstring>> texts = TextsOf(list);
        checked = checked && list.GetItemCount() == static_cast<int>(items.size()) &&
                  texts[0][0] == L"process1000.exe" && texts[1][0] == L"process1001.exe";

        start = Now();
        FillListView(view, texts);
        UpdateWindow(view);
        double theirs1 = Now() - start;
        checked = checked && ListViewHolds(view, texts);

        ChangeFigures(items, round + 100);
        start = Now();
        list.SendMessageW(UM_PROCESS_REFRESH, 0, 0);
        list.UpdateWindow();
        double ours2 = Now() - start;
        std::vector<std::vector<std::wstring>> updated = TextsOf(list);
        checked = checked && updated.size() == items.size() && updated != texts;

        start = Now();
        SetListViewTexts(view, updated);
        UpdateWindow(view);
        double theirs2 = Now() - start;
        checked = checked && ListViewHolds(view, updated);
        Pump();
        std::printf("round %d%s: rebuild %.1f ms vs list view %.1f ms; pass %.1f ms vs list view %.1f ms\n", round,
                    round == 0 ? " (warm-up)" : "", ours1, theirs1, ours2, theirs2);
        if (round == 0) continue;
        rebuildOurs.push_back(ours1);
        rebuildTheirs.push_back(theirs1);
        passOurs.push_back(ours2);
        passTheirs.push_back(theirs2);
    }
    double rebuild = Median(rebuildOurs) / Median(rebuildTheirs);
    double pass = Median(passOurs) / Median(passTheirs);
    std::printf("rows: %zu processes, 3 levels, 8 columns\n", items.size());
    std::printf("rebuild: process list %.1f ms, SysListView32 fill %.1f ms, ratio %.2f (goal <= 2.00)\n",
                Median(rebuildOurs), Median(rebuildTheirs), rebuild);
    std::printf("pass update: process list %.1f ms, SysListView32 texts %.1f ms, ratio %.2f (goal <= 2.00)\n",
                Median(passOurs), Median(passTheirs), pass);
    std::printf("results checked: %s\n", checked ? "yes" : "NO");
    list.DestroyWindow();
    DestroyWindow(ours);
    DestroyWindow(theirs);
    return checked ? 0 : 1;
}
