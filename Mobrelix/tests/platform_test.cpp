// Version resources, machine identity, Mini-XML through the DLL, and the graph drawing.
#include "test_util.h"
#include <gtest/gtest.h>
#include <cwctype>
#include <string>

namespace {

// GetSystemDirectoryW returns the directory without a trailing backslash, so one is added before
// the name.
std::wstring SystemFile(PCWSTR name) {
    WCHAR dir[MAX_PATH];
    GetSystemDirectoryW(dir, MAX_PATH);
    return std::wstring(dir) + L"\\" + name;
}

bool LooksLikeVersion(PCWSTR text) {
    int dots = 0;
    for (; *text; text++) {
        if (*text == L'.') dots++;
        else if (!iswdigit(*text)) return false;
    }
    return dots == 3;
}

TEST(MobrelixVersionInfo, ReadsASystemImage) {
    std::wstring kernel32 = SystemFile(L"kernel32.dll");
    MX_IMAGE_VERSION_INFO info;
    ASSERT_TRUE(rtlInitializeImageVersionInfo(&info, kernel32.c_str()));
    ASSERT_NE(info.FileVersion, nullptr);
    EXPECT_TRUE(LooksLikeVersion(info.FileVersion->Buffer)) << info.FileVersion->Buffer;
    rtlDeleteImageVersionInfo(&info);
    EXPECT_EQ(info.FileVersion, nullptr);

    WCHAR full[260], small[4];
    ULONG n = rtlGetFileVersionBuildString(kernel32.c_str(), full, 260);
    EXPECT_GT(n, 0u);
    EXPECT_EQ(wcslen(full), n);
    EXPECT_EQ(rtlGetFileVersionBuildString(kernel32.c_str(), small, 4), 3u);  // cut, still terminated
    EXPECT_EQ(std::wstring(small), std::wstring(full).substr(0, 3));
}

TEST(MobrelixVersionInfo, MissingFileGivesNothing) {
    // info is not initialised here, so the null CompanyName expected below can only be relied on
    // if the failing call clears the structure itself.
    MX_IMAGE_VERSION_INFO info;
    EXPECT_FALSE(rtlInitializeImageVersionInfo(&info, L"C:\\no\\such\\file.exe"));
    EXPECT_EQ(info.CompanyName, nullptr);
    // The old text shows that a failing call still writes an empty string instead of leaving the
    // buffer alone.
    WCHAR buffer[260] = L"old";
    EXPECT_EQ(rtlGetFileVersionBuildString(L"C:\\no\\such\\file.exe", buffer, 260), 0u);
    EXPECT_STREQ(buffer, L"");
    EXPECT_FALSE(rtlInitializeImageVersionInfo(nullptr, L"x"));
}

TEST(MobrelixMachineInfo, IdentityIsStableAndSet) {
    UCHAR first[152], second[152];
    // One buffer is filled with a pattern and the other is left unset, so equal leading bytes must
    // have been written by the calls. Only the first 16 bytes are required to match between calls.
    memset(first, 0xCC, sizeof(first));
    ASSERT_TRUE(NpirtlResolveMachineInfo(first));
    ASSERT_TRUE(NpirtlResolveMachineInfo(second));
    EXPECT_EQ(memcmp(first, second, 16), 0);
    // Two all-zero identities would also compare equal, so stability alone does not show that the
    // identity was set.
    static const UCHAR zero[16] = {};
    EXPECT_NE(memcmp(first, zero, 16), 0);
    auto info = reinterpret_cast<PMX_MACHINE_INFO>(first);
    EXPECT_GT(info->ProcessorCount, 0u);
    EXPECT_FALSE(NpirtlResolveMachineInfo(nullptr));
}

TEST(MobrelixXml, SavesAndLoadsThroughFileHandles) {
    WCHAR dir[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    GetTempFileNameW(dir, L"mx", 0, path);

    mxml_node_t* root = mxmlNewElement(MXML_NO_PARENT, "configs");
    mxml_node_t* entry = mxmlNewElement(root, "config");
    mxmlElementSetAttr(entry, "name", "Theme");
    mxmlNewOpaque(entry, "blue & <red>");
    HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(rtlXmlSaveHandle(root, file, MXML_NO_CALLBACK), 0);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, "\n", 1, &written, nullptr));  // the caller's handle stays open
    CloseHandle(file);
    mxmlDelete(root);

    file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    mxml_node_t* loaded = rtlXmlLoadHandle(MXML_NO_PARENT, file, MXML_OPAQUE_CALLBACK);
    CloseHandle(file);
    ASSERT_NE(loaded, nullptr);
    mxml_node_t* found = mxmlFindElement(loaded, loaded, "config", "name", "Theme", MXML_DESCEND);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(mxmlGetOpaque(mxmlGetFirstChild(found)), "blue & <red>");
    mxmlDelete(loaded);
    DeleteFileW(path);

    EXPECT_EQ(rtlXmlLoadHandle(MXML_NO_PARENT, INVALID_HANDLE_VALUE, MXML_OPAQUE_CALLBACK), nullptr);
    EXPECT_EQ(rtlXmlSaveHandle(nullptr, INVALID_HANDLE_VALUE, MXML_NO_CALLBACK), -1);
}

TEST(MobrelixGraph, DrawsStackedSeriesFromTheRight) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = 16;
    bi.bmiHeader.biHeight = -16;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);

    const FLOAT series1[] = {0.5f, 0.5f, 0.5f}, series2[] = {0.25f, 0.25f, 0.25f};
    MX_GRAPH_DRAW_INFO g = {};
    g.Width = 16;
    g.Height = 16;
    g.Flags = MX_GRAPH_USE_LINE_2;
    g.Step = 2;
    g.BackColor = RGB(0, 0, 0);
    g.LineDataCount = 3;
    g.LineData1 = series1;
    g.LineData2 = series2;
    g.LineColor1 = RGB(0, 255, 0);
    g.LineColor2 = RGB(255, 0, 0);
    g.LineBackColor1 = GuirtlHalveColorBrightness(RGB(0, 255, 0));
    g.LineBackColor2 = GuirtlHalveColorBrightness(RGB(255, 0, 0));
    GuirtlDrawGraph(dc, &g);
    GdiFlush();

    struct Probe {
        int x, y;
        COLORREF expected;
        const char* what;
    } probes[] = {
        {2, 8, RGB(0, 0, 0), "left of the oldest sample: background"},
        {14, 1, RGB(0, 0, 0), "above the stacked total: background"},
        {14, 8, RGB(0, 127, 0), "between total and series 2: fill 1"},
        {14, 14, RGB(127, 0, 0), "below series 2: fill 2"},
    };
    for (const Probe& p : probes) EXPECT_EQ(GetPixel(dc, p.x, p.y), p.expected) << p.what;

    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);

    EXPECT_EQ(GuirtlHalveColorBrightness(RGB(200, 101, 51)), RGB(100, 50, 25));
    GuirtlDrawGraph(nullptr, &g);  // nothing to draw on: no crash
}

}  // namespace
