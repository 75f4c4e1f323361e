// The Wine prefix renders the program's Chinese texts in its face names, not boxes:
// a window draws "Torvane进程管家" in "Tahoma"; the glyphs must be real (the font maps them)
// and the window is saved as a bitmap for a look by eye.
#include <gtest/gtest.h>
#include <windows.h>

#include <bmp_file.h>

#include <cstdio>
#include <string>

namespace {

const wchar_t kText[] = L"Torvane进程管家";

bool FaceHasGlyphs(HDC dc, const wchar_t* face) {
    HFONT font = CreateFontW(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
    HGDIOBJ old = SelectObject(dc, font);
    WORD glyphs[32] = {};
    DWORD n = GetGlyphIndicesW(dc, kText, (int)wcslen(kText), glyphs, GGI_MARK_NONEXISTING_GLYPHS);
    bool all = n != GDI_ERROR;
    for (DWORD i = 0; all && i < n; ++i) all = glyphs[i] != 0xFFFF;
    SelectObject(dc, old);
    DeleteObject(font);
    return all;
}

void SaveBitmap(HDC dc, HBITMAP bitmap, int w, int h, const char* path) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    int stride = ((w * 3) + 3) & ~3;
    std::string pixels(stride * h, '\0');
    GetDIBits(dc, bitmap, 0, h, &pixels[0], &info, DIB_RGB_COLORS);
    EXPECT_TRUE(WriteBmpFile(WidePath(path), info.bmiHeader, pixels.data())) << path;
}

TEST(FontRendering, ChineseFacesHaveGlyphs) {
    HDC dc = CreateCompatibleDC(nullptr);
    for (const wchar_t* face : {L"Tahoma", L"宋体", L"黑体", L"MS Shell Dlg"}) {
        EXPECT_TRUE(FaceHasGlyphs(dc, face)) << "face #" << (face[0] < 128 ? (char)face[0] : '?');
    }
    DeleteDC(dc);
}

TEST(FontRendering, WindowDrawsChineseInTahoma) {
    const int w = 360, h = 80;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all = {0, 0, w, h};
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    HFONT font =
        CreateFontW(-28, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, L"Tahoma");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 10, 20, kText, (int)wcslen(kText));
    SelectObject(dc, oldFont);
    DeleteObject(font);

    // Ink must cover the Chinese part of the text, right of the Latin letters.
    int ink = 0;
    for (int x = 130; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if (GetPixel(dc, x, y) != RGB(255, 255, 255)) ++ink;
    EXPECT_GT(ink, 200);

    SaveBitmap(dc, bitmap, w, h, "font_rendering.bmp");
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

}  // namespace
