// The global scan's file lists: the status and level codes drawn as coloured words, the
// three-step header cycle, the stretched column and the double click sent to the view.
#include <gtest/gtest.h>

#include "cloud/file_list_ctrl.h"
#include "global_test_support.h"
#include "res/global_scan_ids.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace global_test;

namespace {

// Records the WM_NOTIFY messages that reach it.
class NotifyRecorder : public ATL::CWindowImpl<NotifyRecorder> {
public:
    DECLARE_WND_CLASS(L"GlobalFileListRecorder")
    BEGIN_MSG_MAP(NotifyRecorder)
        MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    END_MSG_MAP()
    LRESULT OnNotify(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        notes.push_back({static_cast<UINT>(wParam), hdr->idFrom, static_cast<int>(hdr->code), hdr->hwndFrom});
        return 0;
    }
    struct Note {
        UINT wParam;
        UINT_PTR id;
        int code;
        HWND from;
    };
    std::vector<Note> notes;
};

class GuiGlobalFileList : public testing::Test {
protected:
    void SetUp() override {
        host_ = MakeHost(20, 20, 1000, 520);
        ASSERT_NE(list_.CreateListWindow(host_, RECT{0, 0, 1000, 400}, nullptr, 0x56000000), nullptr);
    }
    void TearDown() override {
        CFileListViewCtrl::SetNotifyWindow(nullptr);
        list_.DestroyWindow();
        DestroyWindow(host_);
    }
    int AddRow(const wchar_t* name, const wchar_t* status, const wchar_t* level, bool indexed = true) {
        int row = list_.InsertItem(name);
        if (indexed) list_.SetItemText(row, kFileColumnIndex, std::to_wstring(row).c_str());
        list_.SetItemText(row, kFileColumnStatus, status);
        list_.SetItemText(row, kFileColumnLevel, level);
        return row;
    }
    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> names;
        for (int i = 0; i < list_.GetItemCount(); ++i) names.push_back(list_.GetItemText(i, kFileColumnName));
        return names;
    }
    void ClickHeader(int creation) {
        RECT r;
        list_.GetHeaderItemRect(list_.GetColumnPosition(creation), r);
        LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        list_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        list_.SendMessage(WM_LBUTTONUP, 0, at);
    }
    RECT CellRect(int row, int creation) {
        RECT r;
        list_.GetItemRect(row, list_.GetColumnPosition(creation), r);
        return r;
    }

    HWND host_ = nullptr;
    CFileListViewCtrl list_;
};

int Distance(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}
// Smoothed text over white mixes its colour with white: the inkiest pixel lies on the line
// from white to the colour. The cosine between the two directions from white.
double InkDirectionMatch(const Capture& c, const RECT& r, COLORREF colour) {
    COLORREF inkiest = RGB(255, 255, 255);
    for (int y = std::max<int>(r.top, 0); y < r.bottom && y < c.height; ++y)
        for (int x = std::max<int>(r.left, 0); x < r.right && x < c.width; ++x)
            if (Distance(c.At(x, y), RGB(255, 255, 255)) > Distance(inkiest, RGB(255, 255, 255))) inkiest = c.At(x, y);
    double a[3] = {255.0 - GetRValue(inkiest), 255.0 - GetGValue(inkiest), 255.0 - GetBValue(inkiest)};
    double b[3] = {255.0 - GetRValue(colour), 255.0 - GetGValue(colour), 255.0 - GetBValue(colour)};
    double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    double na = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]),
           nb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    return na > 0 && nb > 0 ? dot / (na * nb) : 0;
}
// Pixels that stand out from the white row.
int Inked(const Capture& c, const RECT& r) {
    int n = 0;
    for (int y = std::max<int>(r.top, 0); y < r.bottom && y < c.height; ++y)
        for (int x = std::max<int>(r.left, 0); x < r.right && x < c.width; ++x)
            if (Distance(c.At(x, y), RGB(255, 255, 255)) > 90) ++n;
    return n;
}

TEST_F(GuiGlobalFileList, StatusAndLevelCodesAreDrawnAsColouredWords) {
    list_.AddFileColumns(FileListKind::Scan);
    struct Case {
        const wchar_t* code;
        int column;
        const wchar_t* word;
        COLORREF colour;
    } cases[] = {
        {L"0", kFileColumnStatus, L"", 0},
        {L"1", kFileColumnStatus, L"文件过大", RGB(0, 0, 0)},
        {L"2", kFileColumnStatus, L"扫描失败", RGB(0, 0, 0)},
        {L"3", kFileColumnStatus, L"正在扫描", RGB(255, 216, 0)},
        {L"4", kFileColumnStatus, L"未发现病毒", RGB(0, 153, 51)},
        {L"5", kFileColumnStatus, L"发现病毒", RGB(255, 0, 0)},
        {L"7", kFileColumnStatus, L"", 0},
        {L"0", kFileColumnLevel, L"", 0},
        {L"1", kFileColumnLevel, L"未知", RGB(0, 0, 0)},
        {L"2", kFileColumnLevel, L"安全", RGB(0, 153, 51)},
        {L"3", kFileColumnLevel, L"一般", RGB(162, 255, 0)},
        {L"4", kFileColumnLevel, L"提示", RGB(255, 216, 0)},
        {L"5", kFileColumnLevel, L"警告", RGB(255, 132, 0)},
        {L"6", kFileColumnLevel, L"危险", RGB(255, 0, 0)},
        {L"9", kFileColumnLevel, L"", 0},
    };
    for (const Case& c : cases) {
        int row = list_.InsertItem(c.code);
        list_.SetItemText(row, c.column, c.code);
        list_.SetItemText(row, c.column == kFileColumnStatus ? kFileColumnLevel : kFileColumnStatus, L"0");
    }
    list_.SetWindowPos(nullptr, 0, 0, 1000, 520, SWP_NOMOVE | SWP_NOZORDER);
    Capture shot = Shot(list_, "global_file_list_codes");
    for (int row = 0; row < static_cast<int>(sizeof(cases) / sizeof(cases[0])); ++row) {
        const Case& c = cases[row];
        LPCWSTR word = nullptr;
        COLORREF colour = CLR_INVALID;
        LookUpFileCode(c.column, c.code, &word, &colour);
        EXPECT_STREQ(word, c.word) << "code " << row;
        RECT cell = CellRect(row, c.column);
        RECT indent = {cell.left, cell.top, cell.left + 10, cell.bottom};
        EXPECT_EQ(Inked(shot, indent), 0) << "the word starts 10 px in, row " << row;
        if (*c.word == 0) {
            EXPECT_EQ(Inked(shot, cell), 0) << "row " << row;
        } else {
            EXPECT_GT(Inked(shot, cell), 10) << "row " << row;
            EXPECT_GT(InkDirectionMatch(shot, cell, c.colour), 0.97) << "row " << row << " drawn in its colour";
        }
    }

    // A cell narrower than 10 px stays empty.
    list_.SetColumnWidth(list_.GetColumnPosition(kFileColumnStatus), 9);
    Capture narrow = CaptureTree(list_);
    EXPECT_EQ(Inked(narrow, CellRect(5, kFileColumnStatus)), 0);
}

TEST_F(GuiGlobalFileList, ThirdHeaderClickReturnsToInsertionOrder) {
    list_.AddFileColumns(FileListKind::Scan);
    for (const wchar_t* name : {L"c.dll", L"a.exe", L"d.sys", L"b.dll"}) {
        int row = AddRow(name, L"0", L"0");
        list_.SetItemText(row, kFileColumnSameUsers, row % 2 ? L"10" : L"9");
    }
    const std::vector<std::wstring> inserted = {L"c.dll", L"a.exe", L"d.sys", L"b.dll"};
    ClickHeader(kFileColumnName);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"a.exe", L"b.dll", L"c.dll", L"d.sys"}));
    EXPECT_EQ(list_.GetArrowState(), 1);
    ClickHeader(kFileColumnName);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"d.sys", L"c.dll", L"b.dll", L"a.exe"}));
    EXPECT_EQ(list_.GetArrowState(), 2);
    ClickHeader(kFileColumnName);
    EXPECT_EQ(Names(), inserted);
    EXPECT_EQ(list_.GetArrowState(), 0);
    EXPECT_EQ(list_.GetSortColumn(), -1) << "no sort mark";

    // The counter is shared: the third click on any column restores the order.
    ClickHeader(kFileColumnName);
    ClickHeader(kFileColumnKind);
    EXPECT_EQ(list_.GetSortColumn(), kFileColumnKind);
    EXPECT_TRUE(list_.IsSortAscending());
    ClickHeader(kFileColumnStatus);
    EXPECT_EQ(Names(), inserted);

    // User counts sort as text: "10" before "9".
    list_.Sort(kFileColumnSameUsers, TRUE);
    EXPECT_EQ(list_.GetItemText(0, kFileColumnSameUsers), L"10");
    EXPECT_EQ(list_.GetItemText(3, kFileColumnSameUsers), L"9");
}

TEST_F(GuiGlobalFileList, ResultListWithoutIndexesKeepsItsOrderOnTheThirdClick) {
    list_.AddFileColumns(FileListKind::Result);
    for (int i = 0; i < 40; ++i) AddRow((L"f" + std::to_wstring(100 - i)).c_str(), L"5", L"0", false);
    ClickHeader(kFileColumnName);
    std::vector<std::wstring> sorted = Names();
    ClickHeader(kFileColumnName);
    std::vector<std::wstring> reversed = Names();
    EXPECT_EQ(reversed.front(), sorted.back());
    ClickHeader(kFileColumnName);
    EXPECT_EQ(Names(), reversed);
}

TEST_F(GuiGlobalFileList, PathOrLevelColumnStretchesWithTheWindow) {
    struct Case {
        FileListKind kind;
        int clientWidth;
        int path, level;
    } cases[] = {
        // scan list: 780 px in the other columns, both stretched columns visible
        {FileListKind::Scan, 1000, 220, 220},
        {FileListKind::Scan, 600, 100, 100},
        // result list: 540 px; its level column is hidden and stays so
        {FileListKind::Result, 800, 260, 0},
    };
    for (const Case& c : cases) {
        CFileListViewCtrl list;
        ASSERT_NE(list.CreateListWindow(host_, RECT{0, 0, 200, 200}, nullptr, 0x56000000), nullptr);
        list.AddFileColumns(c.kind);
        list.SetWindowPos(nullptr, 0, 0, c.clientWidth, 300, SWP_NOMOVE | SWP_NOZORDER);
        RECT client;
        list.GetClientRect(&client);
        ASSERT_EQ(client.right, c.clientWidth);
        EXPECT_EQ(list.GetColumnWidth(list.GetColumnPosition(kFileColumnPath)), c.path) << c.clientWidth;
        EXPECT_EQ(list.GetColumnWidth(list.GetColumnPosition(kFileColumnLevel)), c.level) << c.clientWidth;
        list.DestroyWindow();
    }
}

TEST_F(GuiGlobalFileList, DoubleClickIsReportedToTheViewAlsoBelowTheRows) {
    NotifyRecorder view;
    ASSERT_NE(view.Create(nullptr, RECT{0, 0, 50, 50}, L"view", WS_POPUP), nullptr);
    CFileListViewCtrl::SetNotifyWindow(view);
    list_.AddFileColumns(FileListKind::Scan);
    AddRow(L"a.exe", L"4", L"2");
    list_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 300));
    list_.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, 300));
    list_.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(50, 300));
    ASSERT_EQ(view.notes.size(), 1u);
    EXPECT_EQ(view.notes[0].wParam, static_cast<UINT>(IDC_GLOBAL_FILE_LIST));
    EXPECT_EQ(view.notes[0].id, static_cast<UINT_PTR>(IDC_GLOBAL_FILE_LIST));
    EXPECT_EQ(view.notes[0].code, NM_DBLCLK);
    EXPECT_EQ(view.notes[0].from, list_.m_hWnd);
    view.DestroyWindow();
}

}  // namespace
