// The separator line: its fading top row and its user-data value.
#include <gtest/gtest.h>

#include "controls/separator_line.h"
#include <window_capture.h>

namespace {

constexpr COLORREF kEnd = 0xD6D6D6;
constexpr COLORREF kMiddle = 0x6B6B6B;

// Draws a line of the given width into a white 32-bit row and reads it back.
std::vector<COLORREF> DrawRow(int width) {
    DWORD* pixels = nullptr;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateTestBitmap(dc, width, 2, reinterpret_cast<void**>(&pixels));
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    for (int i = 0; i < 2 * width; ++i) pixels[i] = 0xFFFFFF;
    CSeparatorLine::DrawLine(dc, RECT{0, 0, width, 2}, kEnd, kMiddle, kEnd);
    ::GdiFlush();
    std::vector<COLORREF> row;
    for (int x = 0; x < width; ++x)
        row.push_back(RGB((pixels[x] >> 16) & 0xFF, (pixels[x] >> 8) & 0xFF, pixels[x] & 0xFF));
    EXPECT_EQ(pixels[width] & 0xFFFFFF, 0xFFFFFFu) << "only the top row is drawn";
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return row;
}

int Grey(COLORREF c) { return GetRValue(c); }

TEST(GuiSeparatorLine, FadesInAndOutAroundAMiddlePart) {
    const std::vector<COLORREF> row = DrawRow(400);
    EXPECT_NEAR(Grey(row[0]), Grey(kEnd), 3);
    EXPECT_NEAR(Grey(row[50]), (Grey(kEnd) + Grey(kMiddle)) / 2, 4);
    for (int x = 100; x < 300; ++x) ASSERT_EQ(row[static_cast<size_t>(x)], kMiddle) << x;
    EXPECT_NEAR(Grey(row[349]), (Grey(kEnd) + Grey(kMiddle)) / 2, 4);
    EXPECT_NEAR(Grey(row[399]), Grey(kEnd), 3);
    for (COLORREF c : row) EXPECT_EQ(GetRValue(c), GetBValue(c));  // grey all along
}

TEST(GuiSeparatorLine, NarrowLineHasOverlappingFadesAndNoMiddle) {
    const std::vector<COLORREF> row = DrawRow(150);
    EXPECT_NEAR(Grey(row[0]), Grey(kEnd), 3);
    EXPECT_NEAR(Grey(row[149]), Grey(kEnd), 3);
    // The right fade starts at 50 and paints over the left one.
    EXPECT_NEAR(Grey(row[50]), Grey(kMiddle), 3);
    int middles = 0;
    for (COLORREF c : row) middles += c == kMiddle;
    EXPECT_LE(middles, 2);
}

TEST(GuiSeparatorLine, SubclassedStaticKeepsUserDataAndDrawsOnErase) {
    HWND parent =
        ::CreateWindowW(L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 60, nullptr, nullptr, nullptr, nullptr);
    HWND line =
        ::CreateWindowW(L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 10, 250, 2, parent, nullptr, nullptr, nullptr);
    CSeparatorLine separator;
    ASSERT_TRUE(separator.SubclassWindow(line));
    EXPECT_EQ(::GetWindowLongPtrW(line, GWLP_USERDATA), CSeparatorLine::kUserData);
    HDC dc = ::GetDC(line);
    EXPECT_EQ(::SendMessageW(line, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 0);
    ::ReleaseDC(line, dc);
    separator.UnsubclassWindow();
    ::DestroyWindow(parent);
}

}  // namespace
