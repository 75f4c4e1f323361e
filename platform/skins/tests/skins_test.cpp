#include <skins/skins.h>

#include <gtest/gtest.h>
#include <message_pump.h>

#include <commctrl.h>

#include <cstdint>
#include <set>
#include <vector>

#include "platform_screenshot.h"

namespace {

// Every colour index that a window of the program paints with.
const int kNamedColors[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  11, 12, 13, 14, 15, 17, 18, 19, 20,
                            32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49,
                            50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67};

TEST(PlatformSkinsColors, EveryNamedIndexAnswersAColourAndUnknownOnesFail) {
    for (int index : kNamedColors) EXPECT_NE(skins_Querycolor(index), CLR_INVALID) << "colour " << index;
    for (int index : {-1, 68, 1000}) EXPECT_EQ(skins_Querycolor(index), CLR_INVALID) << "colour " << index;
}

TEST(PlatformSkinsColors, VerdictLevelsAreDistinguishable) {
    std::set<COLORREF> levels;
    for (int index = 61; index <= 66; ++index) levels.insert(skins_Querycolor(index));
    EXPECT_EQ(levels.size(), 6u);
}

TEST(PlatformSkinsTheme, UnknownThemeFallsBackToBlue) {
    EXPECT_TRUE(skins_InitModule(GetModuleHandleW(nullptr), L"blue"));
    const COLORREF blue = skins_Querycolor(32);
    EXPECT_TRUE(skins_InitModule(GetModuleHandleW(nullptr), L"BLUE"));
    EXPECT_FALSE(skins_InitModule(GetModuleHandleW(nullptr), L"green"));
    EXPECT_FALSE(skins_InitModule(GetModuleHandleW(nullptr), nullptr));
    EXPECT_EQ(skins_Querycolor(32), blue);
}

enum class Kind { Bitmap, Icon, ImageList };

struct ObjectCase {
    int index;
    Kind kind;
    int width;  // bitmap or icon size; image size for lists
    int height;
    int count;   // images in a list
    bool alpha;  // 32-bit with per-pixel alpha (bitmaps)
};

// What each caller expects of the objects it asks for.
const ObjectCase kObjects[] = {
    {0, Kind::Bitmap, 256, 256, 0, true},   {1, Kind::Bitmap, 40, 40, 0, true},
    {2, Kind::Bitmap, 240, 30, 0, true},    {3, Kind::Bitmap, 240, 36, 0, true},
    {4, Kind::ImageList, 16, 16, 4, false}, {5, Kind::Bitmap, 112, 28, 0, true},
    {6, Kind::Bitmap, 112, 28, 0, true},    {7, Kind::Bitmap, 22, 12, 0, true},
    {8, Kind::Bitmap, 16, 16, 0, false},    {9, Kind::ImageList, 16, 16, 17, false},
    {11, Kind::Bitmap, 80, 16, 0, true},    {12, Kind::Bitmap, 80, 16, 0, true},
    {13, Kind::Bitmap, 80, 16, 0, true},    {14, Kind::Bitmap, 80, 16, 0, true},
    {15, Kind::Icon, 32, 32, 0, false},     {16, Kind::Bitmap, 100, 70, 0, true},
    {17, Kind::Bitmap, 64, 64, 0, true},    {18, Kind::Bitmap, 80, 56, 0, true},
    {19, Kind::Bitmap, 80, 56, 0, true},    {20, Kind::Bitmap, 80, 80, 0, true},
    {21, Kind::Bitmap, 80, 80, 0, true},    {22, Kind::Bitmap, 80, 80, 0, true},
    {23, Kind::Bitmap, 80, 80, 0, true},    {24, Kind::Bitmap, 80, 80, 0, true},
    {25, Kind::Bitmap, 80, 80, 0, true},    {26, Kind::Bitmap, 480, 36, 0, true},
    {27, Kind::Bitmap, 480, 36, 0, true},   {28, Kind::Bitmap, 480, 36, 0, true},
    {29, Kind::Bitmap, 480, 36, 0, true},   {30, Kind::Bitmap, 480, 36, 0, true},
    {31, Kind::Bitmap, 384, 24, 0, true},   {32, Kind::Bitmap, 48, 48, 0, true},
    {33, Kind::Bitmap, 48, 48, 0, true},    {34, Kind::Bitmap, 14, 18, 0, true},
    {35, Kind::Bitmap, 14, 18, 0, true},    {36, Kind::Bitmap, 48, 48, 0, true},
    {37, Kind::Bitmap, 32, 32, 0, true},    {38, Kind::Bitmap, 30, 30, 0, true},
    {41, Kind::Bitmap, 90, 56, 0, true},    {42, Kind::Bitmap, 90, 56, 0, true},
    {43, Kind::Bitmap, 90, 56, 0, true},    {44, Kind::Bitmap, 90, 56, 0, true},
    {45, Kind::Bitmap, 9, 9, 0, true},      {47, Kind::Bitmap, 32, 32, 0, true},
    {48, Kind::Bitmap, 67, 16, 0, true},    {52, Kind::ImageList, 16, 16, 10, false},
    {54, Kind::Icon, 16, 16, 0, false},
};

// Counts the pixels of a 32-bit DIB section that are not fully transparent.
int VisiblePixels(HBITMAP bitmap) {
    DIBSECTION dib{};
    if (GetObjectW(bitmap, sizeof(dib), &dib) != sizeof(dib) || dib.dsBm.bmBitsPixel != 32) return -1;
    const auto* bits = static_cast<const uint32_t*>(dib.dsBm.bmBits);
    int visible = 0;
    for (int i = 0; i < dib.dsBm.bmWidth * dib.dsBm.bmHeight; ++i) visible += (bits[i] >> 24) != 0;
    return visible;
}

TEST(PlatformSkinsObjects, EveryNamedIndexAnswersAnObjectOfItsKindAndSize) {
    for (const ObjectCase& c : kObjects) {
        SCOPED_TRACE(testing::Message() << "object " << c.index);
        HANDLE object = skins_Queryobject(c.index);
        ASSERT_NE(object, nullptr);
        switch (c.kind) {
            case Kind::Bitmap: {
                ASSERT_EQ(GetObjectType(object), static_cast<DWORD>(OBJ_BITMAP));
                BITMAP bm{};
                ASSERT_NE(GetObjectW(object, sizeof(bm), &bm), 0);
                EXPECT_EQ(bm.bmWidth, c.width);
                EXPECT_EQ(bm.bmHeight, c.height);
                if (c.alpha) {
                    EXPECT_GT(VisiblePixels(static_cast<HBITMAP>(object)), 0) << "empty picture";
                }
                DeleteObject(object);
                break;
            }
            case Kind::Icon: {
                ICONINFO info{};
                ASSERT_TRUE(GetIconInfo(static_cast<HICON>(object), &info));
                BITMAP bm{};
                GetObjectW(info.hbmColor, sizeof(bm), &bm);
                EXPECT_EQ(bm.bmWidth, c.width);
                EXPECT_EQ(bm.bmHeight, c.height);
                DeleteObject(info.hbmColor);
                DeleteObject(info.hbmMask);
                EXPECT_TRUE(DestroyIcon(static_cast<HICON>(object)));
                break;
            }
            case Kind::ImageList: {
                int cx = 0, cy = 0;
                ASSERT_TRUE(ImageList_GetIconSize(static_cast<HIMAGELIST>(object), &cx, &cy));
                EXPECT_EQ(cx, c.width);
                EXPECT_EQ(cy, c.height);
                EXPECT_EQ(ImageList_GetImageCount(static_cast<HIMAGELIST>(object)), c.count);
                break;
            }
        }
    }
}

TEST(PlatformSkinsObjects, UnknownIndicesAnswerNull) {
    for (int index : {-1, 10, 39, 40, 46, 49, 53, 55, 1000}) EXPECT_EQ(skins_Queryobject(index), nullptr) << index;
}

TEST(PlatformSkinsObjects, BitmapsAndIconsAreCopiesButImageListsAreShared) {
    HANDLE first = skins_Queryobject(48);
    HANDLE second = skins_Queryobject(48);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    DeleteObject(first);  // the caller's copy: the other one stays usable
    BITMAP bm{};
    EXPECT_EQ(GetObjectW(second, sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
    DeleteObject(second);

    HICON a = static_cast<HICON>(skins_Queryobject(15));
    HICON b = static_cast<HICON>(skins_Queryobject(15));
    EXPECT_NE(a, b);
    EXPECT_TRUE(DestroyIcon(a));
    ICONINFO info{};
    EXPECT_TRUE(GetIconInfo(b, &info));
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(b);

    EXPECT_EQ(skins_Queryobject(52), skins_Queryobject(52));
    EXPECT_EQ(skins_Queryobject(9), skins_Queryobject(9));
}

TEST(PlatformSkinsObjects, TrayCanvasStaysOpaqueUnderGdiDrawing) {
    // The tray graph is drawn with GDI and turned into an icon with the mask of icon 54: the
    // canvas must have no alpha channel, or the drawn pixels would turn transparent.
    HBITMAP canvas = static_cast<HBITMAP>(skins_Queryobject(8));
    ASSERT_NE(canvas, nullptr);
    BITMAP bm{};
    GetObjectW(canvas, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    HICON mask_icon = static_cast<HICON>(skins_Queryobject(54));
    ICONINFO mask_info{};
    ASSERT_TRUE(GetIconInfo(mask_icon, &mask_info));
    ICONINFO graph{};
    graph.fIcon = TRUE;
    graph.hbmColor = canvas;
    graph.hbmMask = mask_info.hbmMask;
    HICON made = CreateIconIndirect(&graph);
    EXPECT_NE(made, nullptr);
    DestroyIcon(made);
    DeleteObject(mask_info.hbmColor);
    DeleteObject(mask_info.hbmMask);
    DestroyIcon(mask_icon);
    DeleteObject(canvas);
}

TEST(PlatformSkinsFonts, FontsAreSharedAndUnknownOnesFail) {
    for (int index = 0; index < 4; ++index) {
        HFONT font = skins_QueryFont(index);
        ASSERT_NE(font, nullptr) << index;
        EXPECT_EQ(font, skins_QueryFont(index));
        LOGFONTW lf{};
        EXPECT_EQ(GetObjectW(font, sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
    }
    EXPECT_EQ(skins_QueryFont(4), nullptr);
    EXPECT_EQ(skins_QueryFont(-1), nullptr);
}

TEST(PlatformSkinsTexts, PendingTextAndEngineCells) {
    ASSERT_NE(skins_QueryLangString(0), nullptr);
    EXPECT_NE(skins_QueryLangString(0)[0], L'\0');
    EXPECT_EQ(skins_QueryLangString(1), nullptr);
    EXPECT_EQ(skins_QueryLangString(-1), nullptr);

    EXPECT_EQ(skins_QuerySoftIcon(nullptr), 0);
    EXPECT_EQ(skins_QuerySoftIcon(L""), 0);
    EXPECT_EQ(skins_QuerySoftIcon(L"Engine-A"), skins_QuerySoftIcon(L"ENGINE-a"));
    for (const wchar_t* name : {L"Engine-A", L"Engine-B", L"x", L"一个引擎"}) {
        const int cell = skins_QuerySoftIcon(name);
        EXPECT_GE(cell, 1);
        EXPECT_LE(cell, 15);
    }
}

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND CreateTestWindow(const wchar_t* title, DWORD style, int width, int height) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PlainWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"PlatformSkinsTestWindow";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        RegisterClassW(&wc);
        registered = true;
    }
    return CreateWindowExW(0, L"PlatformSkinsTestWindow", title, style, 40, 40, width, height, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

TEST(PlatformSkinsScrollbars, SkinsAWindowOnceAndRefusesNone) {
    EXPECT_FALSE(skins_EnableScrollbar(nullptr));
    HWND window =
        CreateTestWindow(L"scroll bars", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 300, 200);
    ASSERT_NE(window, nullptr);
    SCROLLINFO si{sizeof(si), SIF_ALL, 0, 100, 20, 30, 0};
    SetScrollInfo(window, SB_VERT, &si, TRUE);
    SetScrollInfo(window, SB_HORZ, &si, TRUE);
    EXPECT_TRUE(skins_EnableScrollbar(window));
    EXPECT_TRUE(skins_EnableScrollbar(window));
    si.nPos = 60;
    SetScrollInfo(window, SB_VERT, &si, TRUE);
    SendMessageW(window, WM_VSCROLL, SB_LINEDOWN, 0);
    message_pump::Pump(300);
    // The skinned track is light blue, not the system's grey: sample it below the thumb.
    SCROLLBARINFO sbi{};
    sbi.cbSize = sizeof(sbi);
    ASSERT_TRUE(GetScrollBarInfo(window, OBJID_VSCROLL, &sbi));
    HDC dc = GetWindowDC(window);
    RECT wr;
    GetWindowRect(window, &wr);
    const int x = (sbi.rcScrollBar.left + sbi.rcScrollBar.right) / 2 - wr.left;
    const int y = sbi.rcScrollBar.top - wr.top + sbi.dxyLineButton + 2;
    EXPECT_EQ(GetPixel(dc, x, y), RGB(238, 244, 252));
    ReleaseDC(window, dc);
    platform_test::SaveWindowShot(window, L"skins_scrollbars");
    DestroyWindow(window);
    EXPECT_FALSE(skins_EnableScrollbar(window));
}

// Every picture of the skin on one sheet, for the screenshot.
HBITMAP g_sheet = nullptr;

LRESULT CALLBACK SheetWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, g_sheet);
        BitBlt(dc, 0, 0, 1240, 760, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
        EndPaint(window, &ps);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void DrawSheet(HDC dc, const RECT& client) {
    HBRUSH back = CreateSolidBrush(skins_Querycolor(3));
    FillRect(dc, &client, back);
    DeleteObject(back);
    HDC memory = CreateCompatibleDC(dc);
    int x = 6, y = 6, row = 0;
    for (const ObjectCase& c : kObjects) {
        if (c.kind != Kind::Bitmap) continue;
        HBITMAP bitmap = static_cast<HBITMAP>(skins_Queryobject(c.index));
        BITMAP bm{};
        GetObjectW(bitmap, sizeof(bm), &bm);
        if (x + bm.bmWidth > client.right - 6) {
            x = 6;
            y += row + 6;
            row = 0;
        }
        HGDIOBJ old = SelectObject(memory, bitmap);
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, static_cast<BYTE>(bm.bmBitsPixel == 32 ? AC_SRC_ALPHA : 0)};
        AlphaBlend(dc, x, y, bm.bmWidth, bm.bmHeight, memory, 0, 0, bm.bmWidth, bm.bmHeight, blend);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        x += bm.bmWidth + 6;
        row = std::max(row, static_cast<int>(bm.bmHeight));
    }
    y += row + 10;
    x = 6;
    for (int list : {4, 9, 52}) {
        HIMAGELIST images = static_cast<HIMAGELIST>(skins_Queryobject(list));
        for (int i = 0; i < ImageList_GetImageCount(images); ++i) {
            ImageList_Draw(images, i, dc, x, y, ILD_TRANSPARENT);
            x += 20;
        }
        x += 16;
    }
    for (int icon_index : {15, 54}) {
        HICON icon = static_cast<HICON>(skins_Queryobject(icon_index));
        DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
        DestroyIcon(icon);
        x += 40;
    }
    DeleteDC(memory);
}

TEST(PlatformSkinsObjects, PictureSheet) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = SheetWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PlatformSkinsSheet";
    RegisterClassW(&wc);
    HDC screen = GetDC(nullptr);
    g_sheet = CreateCompatibleBitmap(screen, 1240, 760);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, g_sheet);
    DrawSheet(memory, RECT{0, 0, 1240, 760});
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    HWND window = CreateWindowExW(0, L"PlatformSkinsSheet", L"skin pictures", WS_POPUP | WS_VISIBLE, 20, 20, 1240, 760,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    message_pump::Pump(300);
    EXPECT_TRUE(platform_test::SaveWindowShot(window, L"skins_pictures"));
    DestroyWindow(window);
    DeleteObject(g_sheet);
}

// ---- The message box ---------------------------------------------------------------------

struct DialogScript {
    const wchar_t* click_text;  // button to click, or nullptr for Escape
    const wchar_t* shot;        // screenshot name, or nullptr
    bool owner_was_disabled = false;
    HWND owner = nullptr;
};
// A timer callback gets no user pointer, so the script reaches DriveDialog through this global. It
// is set just before the dialog call and cleared right after, and it points to a local of the
// running test.
DialogScript* g_script = nullptr;

BOOL CALLBACK FindDialog(HWND window, LPARAM result) {
    wchar_t cls[32] = {};
    GetClassNameW(window, cls, 32);
    if (wcscmp(cls, L"#32770") == 0 && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(result) = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK DriveDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr) return;  // not shown yet: the timer comes again
    KillTimer(nullptr, timer);
    if (g_script->owner) g_script->owner_was_disabled = !IsWindowEnabled(g_script->owner);
    if (g_script->shot) {
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        platform_test::SaveWindowShot(dialog, g_script->shot);
    }
    if (g_script->click_text) {
        HWND button = FindWindowExW(dialog, nullptr, L"Button", g_script->click_text);
        if (button) PostMessageW(button, BM_CLICK, 0, 0);
    } else {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
}

int RunDialog(DialogScript& script, HWND owner, const TaskCommonButton* buttons, UINT count, int default_id,
              HRESULT* hr) {
    g_script = &script;
    script.owner = owner;
    SetTimer(nullptr, 0, 300, DriveDialog);
    int pressed = -1;
    *hr = TaskCommonDialogDef(owner, GetModuleHandleW(nullptr), L"", L"警告！",
                              L"终止一个进程将可能造成未保存的数据丢失.\r\n您确定要继续吗?", buttons, count, default_id,
                              SKIN_DLGICON_WARNING, &pressed);
    g_script = nullptr;
    return pressed;
}

// The cancel button has id 8, not IDCANCEL, so pressing it can be told apart from Escape, which
// reports 0.
const TaskCommonButton kOkCancel[] = {{1, L"确定"}, {8, L"取消"}};

TEST(PlatformSkinsDialog, ReportsThePressedButton) {
    HWND owner = CreateTestWindow(L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 400);
    struct Case {
        const wchar_t* click;
        int expected;
        const wchar_t* shot;
    } cases[] = {{L"确定", 1, L"skins_message_box"}, {L"取消", 8, nullptr}, {nullptr, 0, nullptr}};
    for (const Case& c : cases) {
        DialogScript script{c.click, c.shot};
        HRESULT hr = E_UNEXPECTED;
        const int pressed = RunDialog(script, owner, kOkCancel, 2, 8, &hr);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(pressed, c.expected) << (c.click ? "click" : "escape");
        EXPECT_TRUE(script.owner_was_disabled);
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
    DestroyWindow(owner);
}

TEST(PlatformSkinsDialog, AChildOwnerDisablesItsTopLevelWindow) {
    // Pages pass themselves as the owner; the window the user works in is their top-level one.
    HWND top = CreateTestWindow(L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 400);
    HWND page = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    DialogScript script{L"确定", nullptr};
    HRESULT hr = E_UNEXPECTED;
    g_script = &script;
    script.owner = top;
    SetTimer(nullptr, 0, 300, DriveDialog);
    int pressed = -1;
    hr = TaskCommonDialogDef(page, nullptr, L"", L"提示！", L"文件: a.exe 未经扫描", kOkCancel, 2, 8, 64, &pressed);
    g_script = nullptr;
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(script.owner_was_disabled);
    EXPECT_TRUE(IsWindowEnabled(top));
    DestroyWindow(top);
}

TEST(PlatformSkinsDialog, EnterPressesTheDefaultButton) {
    // No owner: the dialog stands alone. Enter goes to the default button (8).
    struct EnterScript {
        static void CALLBACK Press(HWND, UINT, UINT_PTR timer, DWORD) {
            HWND dialog = nullptr;
            EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
            if (dialog == nullptr) return;
            KillTimer(nullptr, timer);
            const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
            ASSERT_EQ(HIWORD(def), DC_HASDEFID);
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(LOWORD(def), BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, LOWORD(def))));
        }
    };
    SetTimer(nullptr, 0, 300, EnterScript::Press);
    int pressed = -1;
    EXPECT_EQ(TaskCommonDialogDef(nullptr, nullptr, L"提示", nullptr, L"进程内存优化完成。", kOkCancel, 2, 8,
                                  SKIN_DLGICON_INFORMATION, &pressed),
              S_OK);
    EXPECT_EQ(pressed, 8);
}

TEST(PlatformSkinsDialog, LongPathsWrapInsideAReadableWidth) {
    struct Shot {
        static void CALLBACK Take(HWND, UINT, UINT_PTR timer, DWORD) {
            HWND dialog = nullptr;
            EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
            if (dialog == nullptr) return;
            KillTimer(nullptr, timer);
            RECT rc;
            GetWindowRect(dialog, &rc);
            EXPECT_LE(rc.right - rc.left, 560);
            platform_test::SaveWindowShot(dialog, L"skins_message_box_long_path");
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        }
    };
    std::wstring content = L"您所提交的文件过大，请重新选择！\r\n文件名称:";
    content += L"C:\\Program_Files\\Some_Vendor\\A_Very_Long_Folder_Name_Without_Any_Spaces_At_All\\";
    content += L"another_folder_with_an_even_longer_name_0123456789\\setup_installer_package.exe";
    SetTimer(nullptr, 0, 300, Shot::Take);
    int pressed = -1;
    EXPECT_EQ(TaskCommonDialogDef(nullptr, nullptr, L"", L"提示！", content.c_str(), kOkCancel, 2, 8,
                                  SKIN_DLGICON_INFORMATION, &pressed),
              S_OK);
    EXPECT_EQ(pressed, 0);
}

TEST(PlatformSkinsDialog, RefusesBadButtons) {
    int pressed = -1;
    EXPECT_EQ(TaskCommonDialogDef(nullptr, nullptr, L"", L"", L"", nullptr, 0, 0, 0, &pressed), E_INVALIDARG);
    EXPECT_EQ(pressed, 0);
    const TaskCommonButton no_text[] = {{1, nullptr}};
    EXPECT_EQ(TaskCommonDialogDef(nullptr, nullptr, L"", L"", L"", no_text, 1, 1, 0, &pressed), E_INVALIDARG);
    const TaskCommonButton zero_id[] = {{0, L"确定"}};
    EXPECT_EQ(TaskCommonDialogDef(nullptr, nullptr, L"", L"", L"", zero_id, 1, 0, 0, nullptr), E_INVALIDARG);
    std::vector<TaskCommonButton> many(9, TaskCommonButton{1, L"x"});
    EXPECT_EQ(TaskCommonDialogDef(nullptr, nullptr, L"", L"", L"", many.data(), 9, 1, 0, nullptr), E_INVALIDARG);
}

}  // namespace
