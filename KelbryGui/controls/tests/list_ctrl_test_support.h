// What the list control's tests share: a parent that records every notification, the
// message pump, the real pointer and keyboard state, and a list as the views make one.
#pragma once
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <skins/skins.h>

#include <message_pump.h>

#include "controls/list_ctrl_data.h"
#include <window_capture.h>
#include <test_window_class.h>

namespace list_test {

struct Notice {
    int code;
    int item;
    int column;
};
inline std::vector<Notice> g_notices;

inline LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        const ListNotify* notify = reinterpret_cast<const ListNotify*>(lParam);
        g_notices.push_back({static_cast<int>(notify->hdr.code), notify->item, notify->column});
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

inline HWND MakeParent(int x, int y, int width, int height) {
    RegisterTestWindowClass(L"GuiListTestParent", ParentProc, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    // Top-most, so that windows of tests running beside these never lie over the lists.
    return CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"GuiListTestParent", L"list", WS_POPUP | WS_VISIBLE, x, y,
                           width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

using message_pump::Pump;
using message_pump::PumpUntil;

// Moves the real pointer and waits until the display server reports it there (the move is
// asynchronous, and slow on a loaded machine).
inline bool MovePointer(int x, int y) {
    SetCursorPos(x, y);
    for (int i = 0; i < 200; ++i) {
        POINT now;
        GetCursorPos(&now);
        if (now.x == x && now.y == y) return true;
        Pump(5);
    }
    return false;
}

inline void SetModifiers(bool ctrl, bool shift) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
}

// A list as the views make one, with the sort orders a view chooses per column and the drag
// state open to the tests.
class TestList : public CVistaListCtrl {
public:
    using CVistaListCtrl::dragColumn_;
    int sizeColumn = -1, percentColumn = -1;
    int nonClientHit = -1;  // hit-test code of the last non-client right press
    BEGIN_MSG_MAP(TestList)
        MESSAGE_HANDLER(WM_NCRBUTTONDOWN, OnNonClientPress)
        CHAIN_MSG_MAP(CVistaListCtrl)
    END_MSG_MAP()
    LRESULT OnNonClientPress(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
        nonClientHit = static_cast<int>(wParam);
        handled = FALSE;
        return 0;
    }
    std::vector<ULONG_PTR> released;  // data words of deleted rows, in order
    void OnDeleteItemData(ULONG_PTR data) override { released.push_back(data); }
    void Sort(int column, BOOL ascending) override {
        if (column == sizeColumn) SortItemsBySize(column);
        else if (column == percentColumn) SortItemsByPercent(column);
        else CVistaListCtrl::Sort(column, ascending);
    }
    std::vector<int> Order() const {
        std::vector<int> order;
        for (int i = 0; i < GetColumnCount(); ++i) order.push_back(GetColumnIndex(i));
        return order;
    }
    std::vector<std::wstring> Column(int creation) const {
        std::vector<std::wstring> texts;
        for (int i = 0; i < GetItemCount(); ++i) texts.push_back(GetItemText(i, creation));
        return texts;
    }
};

class GuiList : public testing::Test {
protected:
    static void SetUpTestSuite() { OleInitialize(nullptr); }
    static void TearDownTestSuite() { OleUninitialize(); }

    void SetUp() override {
        SetModifiers(false, false);
        // Off the test windows, so that no real mouse move reaches them.
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        parent_ = MakeParent(40, 40, 420, 300);
        ASSERT_NE(parent_, nullptr);
        ASSERT_NE(list_.CreateListWindow(parent_, RECT{0, 0, 400, 280}, nullptr, 0x56000000, 0, 77), nullptr);
        g_notices.clear();
    }
    void TearDown() override {
        SetModifiers(false, false);
        if (list_.m_hWnd) list_.DestroyWindow();
        DestroyWindow(parent_);
        Pump();
    }

    // Three columns "名称" 100, "大小" 80, "占用" 80 and n rows "row <i>".
    void Fill(int rows) {
        list_.AddColumn(L"名称", 100);
        list_.AddColumn(L"大小", 80, -1, FALSE, 0, kListAlignRight);
        list_.AddColumn(L"占用", 80);
        for (int i = 0; i < rows; ++i) {
            wchar_t text[32];
            swprintf(text, 32, L"row %02d", i);
            int row = list_.InsertItem(text);
            list_.SetItemData(row, static_cast<unsigned long>(i));
        }
        g_notices.clear();
    }
    int RowY(int row) const { return list_.GetHeaderHeight() + row * list_.GetRowHeight() + list_.GetRowHeight() / 2; }
    static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }
    void Click(int x, int y, WPARAM keys = 0) {
        list_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, At(x, y));
        list_.SendMessage(WM_LBUTTONUP, keys, At(x, y));
    }
    void Key(WPARAM key, bool ctrl = false, bool shift = false) {
        SetModifiers(ctrl, shift);
        list_.SendMessage(WM_KEYDOWN, key, 0);
        SetModifiers(false, false);
    }
    std::vector<int> Selected() const {
        std::vector<int> rows;
        for (int i = 0; i < list_.GetItemCount(); ++i)
            if (list_.IsItemSelected(i)) rows.push_back(i);
        return rows;
    }
    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (const Notice& n : g_notices) codes.push_back(n.code);
        return codes;
    }
    POINT Screen(int x, int y) const {
        POINT point = {x, y};
        ClientToScreen(list_.m_hWnd, &point);
        return point;
    }

    HWND parent_ = nullptr;
    TestList list_;
};

}  // namespace list_test
