// The GDI object count that the views' tests rely on must see objects come and go, under Wine
// as on Windows.
#include <gtest/gtest.h>

#include "gdi_objects.h"

TEST(SmokeGdiObjects, CountSeesObjectsComeAndGo) {
    // The first memory DC makes objects that stay for the process's life.
    DeleteDC(CreateCompatibleDC(nullptr));
    const DWORD before = CountGdiObjects();
    HBRUSH brushes[20];
    for (int i = 0; i < 20; ++i) brushes[i] = CreateSolidBrush(RGB(i, 0, 0));
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
    EXPECT_GE(CountGdiObjects(), before + 22);
    for (HBRUSH brush : brushes) DeleteObject(brush);
    DeleteObject(bitmap);
    DeleteDC(dc);
    EXPECT_EQ(CountGdiObjects(), before);
}
