// Reads the resources of the built Torvane.exe (loaded as a data file) and compares them with
// what the program's windows rely on.
#include <windows.h>

#include <gtest/gtest.h>
#include <program_folder.h>

#include <set>
#include <string>
#include <vector>

#include <mobrelix/mobrelix.h>

#include "app/messages.h"
#include "res/resource.h"

namespace {

std::wstring ProgramFolderFile(const wchar_t* name) { return ProgramFolder() + name; }

class ResourcesTest : public ::testing::Test {
protected:
    // Loaded once for all the tests of the suite. As a data file the program is only mapped: its
    // code does not run and its imports are not resolved.
    static void SetUpTestSuite() {
        module_ = LoadLibraryExW(ProgramFolderFile(L"Torvane.exe").c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    }
    static void TearDownTestSuite() {
        if (module_) FreeLibrary(module_);
    }
    // A failed load is caught here, before each test body, because a null module would make the
    // resource calls search the test executable itself.
    void SetUp() override { ASSERT_NE(module_, nullptr) << "Torvane.exe not found beside the test"; }

    static HMODULE module_;
};
HMODULE ResourcesTest::module_ = nullptr;

// With -1 as the input size the returned length counts the terminator: "ab" gives 3, so the string
// gets 2 characters and the second call's final zero falls on the string's own terminator.
std::wstring Utf16(const char* utf8) {
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring text(length - 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &text[0], length);
    return text;
}

// One line per menu: "id text" items joined by "|", "---" for a separator and
// "<text>(...)" for a popup.
std::wstring Describe(HMENU menu) {
    std::wstring out;
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; i++) {
        wchar_t text[128] = L"";
        // Set afresh for each item, because the call replaces cch with the length of the text it
        // found.
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = ARRAYSIZE(text);
        GetMenuItemInfoW(menu, i, TRUE, &info);
        if (i) out += L"|";
        if (info.fType & MFT_SEPARATOR) {
            out += L"---";
        } else if (info.hSubMenu) {
            // A popup is described by recursion and without an id: a popup X with item 5 A, a
            // separator and item 6 B reads <X>(5 A|---|6 B).
            out += L"<" + std::wstring(text) + L">(" + Describe(info.hSubMenu) + L")";
        } else {
            out += std::to_wstring(info.wID) + L" " + text;
        }
    }
    return out;
}

struct ExpectedMenu {
    int id;
    const char* popup;
    const char* items;
};

// The texts must match Describe's output character for character, so a changed, moved or added
// menu item needs its row here changed too.
const ExpectedMenu kMenus[] = {
    {IDR_MENU_TRAY, "托盘",
     "1018 显示主窗口|1019 隐藏主窗口|---|<电脑控制>(1021 锁定|1022 注销|---|1023 待机|1024 休眠|---|"
     "1025 重启|1026 关机)|---|1020 退出"},
    {IDR_MENU_PROCESS, "Process",
     "1031 进程详细信息|1033 进程内存优化|1032 提交云扫描|---|1030 终止进程|1035 终止进程树|---|"
     "1036 定位到此文件|1034 百度一下此进程"},
    {IDR_MENU_PROCDETAIL, "ProcDetail", "1040 百度一下|---|1041 提交云扫描|---|1042 定位到此文件"},
    {IDR_MENU_DRIVER, "Drive", "1050 百度一下|1051 定位到此文件|1052 详细信息|1053 提交云扫描"},
    {IDR_MENU_SERVICE, "Service", "1060 百度一下|1061 转到相应进程"},
    {IDR_MENU_PROCHISTORY, "ProcHistory", "1070 百度一下|1072 定位到此文件|1073 详细信息|1071 提交云扫描"},
    {IDR_MENU_CLOUDHISTORY, "CloudScanHistory", "1081 百度一下|1082 定位到此文件"},
    {IDR_MENU_CLOUDGLOBAL_FILE, "CloudScanGlobalFile", "1091 百度一下|1092 定位到此文件"},
    {IDR_MENU_CLOUDGLOBAL_SUSPECT, "CloudScanGlobalSuse", "1091 百度一下|1092 定位到此文件|1094 提交云扫描"},
    {IDR_MENU_ENGINEDETAIL, "CloudScanHistory", "1101 百度一下此文件|1102 百度一下此病毒|1103 定位到此文件"},
};

TEST_F(ResourcesTest, EveryMenuHasOnePopupWithItsItemsInOrder) {
    for (const ExpectedMenu& expected : kMenus) {
        SCOPED_TRACE(expected.id);
        HMENU menu = LoadMenuW(module_, MAKEINTRESOURCEW(expected.id));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(GetMenuItemCount(menu), 1);
        EXPECT_EQ(Describe(menu), L"<" + Utf16(expected.popup) + L">(" + Utf16(expected.items) + L")");
        DestroyMenu(menu);
    }
}

// Gathers the ids of all the menus in kMenus, then checks each row of kCommandBarImages against
// them: a known command, no second row for it, and an image from 1 to 16.
TEST_F(ResourcesTest, EveryCommandWithAnImageIsAMenuCommand) {
    std::set<UINT> commands;
    for (const ExpectedMenu& expected : kMenus) {
        HMENU menu = LoadMenuW(module_, MAKEINTRESOURCEW(expected.id));
        ASSERT_NE(menu, nullptr);
        std::vector<HMENU> pending{menu};
        while (!pending.empty()) {
            HMENU current = pending.back();
            pending.pop_back();
            for (int i = 0; i < GetMenuItemCount(current); i++) {
                // Submenus are put aside on the stack instead of being recursed into; they have no
                // command id of their own to insert. A separator lands in the other branch and
                // adds id 0.
                if (HMENU sub = GetSubMenu(current, i)) {
                    pending.push_back(sub);
                } else {
                    commands.insert(GetMenuItemID(current, i));
                }
            }
        }
        // Destroys the submenus as well, so this has to wait until the stack is empty.
        DestroyMenu(menu);
    }
    std::set<UINT> seen;
    for (const CommandImage& entry : kCommandBarImages) {
        EXPECT_TRUE(commands.count(entry.command)) << entry.command;
        EXPECT_TRUE(seen.insert(entry.command).second) << "twice in the map: " << entry.command;
        EXPECT_GE(entry.image, 1);
        EXPECT_LE(entry.image, 16);
    }
    EXPECT_FALSE(seen.count(ID_TRAY_EXIT));
}

TEST_F(ResourcesTest, TitleStringAndIcon) {
    wchar_t title[32] = L"";
    EXPECT_EQ(LoadStringW(module_, IDS_TORVANE, title, ARRAYSIZE(title)), 7);
    EXPECT_STREQ(title, L"Torvane");
    EXPECT_NE(FindResourceW(module_, MAKEINTRESOURCEW(IDI_TORVANE), RT_GROUP_ICON), nullptr);
}

std::string ResourceText(HMODULE module, LPCWSTR name, LPCWSTR type) {
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return std::string();
    HGLOBAL loaded = LoadResource(module, found);
    const char* data = static_cast<const char*>(LockResource(loaded));
    // Resource data has no terminator, so the length comes from SizeofResource. A missing resource
    // gives an empty text too, and the searches of the manifest test then fail.
    return data ? std::string(data, SizeofResource(module, found)) : std::string();
}

TEST_F(ResourcesTest, ManifestAsksForAdministratorAndCommonControls6) {
    std::string manifest = ResourceText(module_, MAKEINTRESOURCEW(1), RT_MANIFEST);
    // The search is by exact bytes, so attribute order, spacing and quotes in the manifest count.
    EXPECT_NE(manifest.find("level=\"requireAdministrator\""), std::string::npos);
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
}

TEST(ProgramVersion, FixedAndTextVersionsAgree) {
    std::wstring path = ProgramFolderFile(L"Torvane.exe");
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
    // VerQueryValueW returns pointers into block, so fixed and text are valid only while block
    // lives.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    wchar_t fromFixed[64];
    // Each DWORD packs two numbers, high word first: MS 0x00010002 and LS 0x00030004 give 1.2.3.4.
    swprintf(fromFixed, 64, L"%u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
             HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
    EXPECT_STREQ(fromFixed, L"" TORVANE_EXPECTED_VERSION);
    wchar_t* text = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\080404b0\\FileVersion",
                               reinterpret_cast<void**>(&text), &length));
    EXPECT_STREQ(text, fromFixed);

    // The text the usage reports carry.
    wchar_t build[260];
    // The returned length is expected to leave out the terminator, as wcslen does.
    EXPECT_EQ(rtlGetFileVersionBuildString(path.c_str(), build, ARRAYSIZE(build)), wcslen(fromFixed));
    EXPECT_STREQ(build, fromFixed);
}

}  // namespace
