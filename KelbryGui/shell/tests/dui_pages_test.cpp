// The four option and help pages built from their files next to the program: what they show,
// and what their controls do to the settings, the registry and their own switch panels.
#include "app/cloud_handover.h"
#include "shell/dui_directuix.h"
#include "shell/dui_pages.h"
#include "shell/registry_options.h"

#include "dui_test_support.h"

#include <cstring>
#include <string>
#include <vector>

using namespace dui_test;

namespace {

// Drives the option, news and about pages in real windows, mostly by sending mouse messages, and
// compares the result with the settings, the registry, the control pictures and the selected
// switch item. Registering the environment while globals are initialised lets it start the
// libraries and the settings store before the first test runs. A page is usually made by a started
// host, sized, painted and then found through its window's user data; clicks need this order
// because they aim at laid-out positions. Settings, registry values and the recorded links are
// shared by the process or the machine, so the tests that depend on them set them first.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new Environment);

std::wstring ProgramPath() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::wstring(path, length);
}

// The string value, or "(none)".
std::wstring RegistryValue(LPCWSTR key, LPCWSTR value) {
    wchar_t data[512] = {};
    DWORD size = sizeof(data);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
        return L"(none)";
    return data;
}

// A page of one kind in a shown window, through a host of its own.
class PageFixture : public ::testing::Test {
protected:
    template <class T>
    T* MakePage(int kind) {
        host_.Init(nullptr, kind);
        HWND page = nullptr;
        EXPECT_EQ(host_.CreatePageWindow(window_.hWnd, &page), S_OK);
        RECT client;
        GetClientRect(window_.hWnd, &client);
        SetWindowPos(page, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
        Paint(page);
        return PageOf<T>(page);
    }
    void TearDown() override { host_.Term(); }

    HostWindow window_;
    CDirectuixImpl host_;
};

// ---- General options ---------------------------------------------------------------------

class GuiDuiGeneralPage : public PageFixture {
protected:
    void SetUp() override {
        SetMainWindow(window_.hWnd);
        SetAutoStart(0);
        SetTaskManagerReplacement(0);
    }
    void TearDown() override {
        SetAutoStart(0);
        SetTaskManagerReplacement(0);
        SetMainWindow(nullptr);
        PageFixture::TearDown();
    }
    static void Store(const int (&values)[5]) {
        for (int i = 0; i < 5; ++i) cfgSetInteger(kGeneralSwitches[i].setting, values[i]);
    }
    static void ExpectStored(const int (&values)[5]) {
        for (int i = 0; i < 5; ++i) EXPECT_EQ(cfgQueryInteger(kGeneralSwitches[i].setting), values[i]) << i;
    }
    static void ExpectLooks(CDuiOptionGeneral* page) {
        for (int i = 0; i < 5; ++i) {
            CControlUI* box = page->PaintManager().FindControl(kGeneralSwitches[i].box);
            ASSERT_NE(box, nullptr) << i;
            EXPECT_EQ(box->GetBkImage(), GeneralCheckImage(page->ShownValue(i))) << i;
        }
    }
};

// Starting with Windows is taken from the registry when the two differ; a stored value that
// is neither 0 nor 1 shows unchecked.
TEST_F(GuiDuiGeneralPage, ShowsTheSettingsWithTheRegistryDecidingTheStart) {
    Store({1, 0, 0, 1, 2});
    SetAutoStart(1);
    CDuiOptionGeneral* page = MakePage<CDuiOptionGeneral>(kDuiPageGeneral);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ShownValue(0), 1);
    EXPECT_EQ(page->ShownValue(1), 1);
    EXPECT_EQ(cfgQueryInteger(L"BootAtWindowsStartup"), 1);
    ExpectLooks(page);
    EXPECT_EQ(GeneralCheckImage(1), std::wstring(L"file='duixres\\optiongeneral\\btn_check.png' source='65,2,79,16'"));
    EXPECT_EQ(GeneralCheckImage(2), GeneralCheckImage(0));

    // The other way round: the setting says on, the registry has nothing.
    host_.Term();
    CDirectuixImpl second;
    second.Init(nullptr, kDuiPageGeneral);
    SetAutoStart(0);
    HWND window = nullptr;
    ASSERT_EQ(second.CreatePageWindow(window_.hWnd, &window), S_OK);
    SetWindowPos(window, nullptr, 0, 0, 600, 400, SWP_NOZORDER);
    Paint(window);
    EXPECT_EQ(PageOf<CDuiOptionGeneral>(window)->ShownValue(1), 0);
    EXPECT_EQ(cfgQueryInteger(L"BootAtWindowsStartup"), 0);
    second.Term();
}

TEST_F(GuiDuiGeneralPage, TogglesApplyAtOnceAndApplyStoresWhatIsShown) {
    Store({0, 0, 0, 1, 2});
    CDuiOptionGeneral* page = MakePage<CDuiOptionGeneral>(kDuiPageGeneral);
    ASSERT_NE(page, nullptr);
    const std::wstring program = ProgramPath();

    // Box and label both toggle; the registry follows at once.
    ASSERT_TRUE(ClickControl(page, L"taskmgrcheckbox"));
    EXPECT_EQ(cfgQueryInteger(L"ReplaceTaskMgr"), 1);
    EXPECT_EQ(RegistryValue(kTaskManagerKeyPath, kDebuggerValueName), BuildDebuggerCommand(program));
    ASSERT_TRUE(ClickControl(page, L"autoruncheckdesc"));
    EXPECT_EQ(cfgQueryInteger(L"BootAtWindowsStartup"), 1);
    EXPECT_TRUE(IsAutoStartSet());
    EXPECT_EQ(RegistryValue(kRunKeyPath, kRunValueName), BuildAutoStartCommand(program));
    ExpectLooks(page);
    ASSERT_TRUE(ClickControl(page, L"taskmgrcheckdesc"));
    ASSERT_TRUE(ClickControl(page, L"autoruncheckbox"));
    EXPECT_EQ(RegistryValue(kTaskManagerKeyPath, kDebuggerValueName), L"(none)");
    EXPECT_EQ(RegistryValue(kRunKeyPath, kRunValueName), L"(none)");
    ExpectStored({0, 0, 0, 1, 2});

    // The main window's z-order changes without "apply".
    ASSERT_TRUE(ClickControl(page, L"topmostcheckbox"));
    EXPECT_TRUE(GetWindowLongW(window_.hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(cfgQueryInteger(L"TopMostWindow"), 1);
    ASSERT_TRUE(ClickControl(page, L"topmostdesc"));
    EXPECT_FALSE(GetWindowLongW(window_.hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);

    // Defense switches change the setting only; 2 shows unchecked, so it toggles to 1.
    ASSERT_TRUE(ClickControl(page, L"autodefensedesc"));
    ASSERT_TRUE(ClickControl(page, L"defensetipcheckbox"));
    ExpectStored({0, 0, 0, 0, 1});
    ExpectLooks(page);

    // "apply" writes all five as shown, over whatever the store holds meanwhile.
    Store({5, 5, 5, 5, 5});
    ASSERT_TRUE(ClickControl(page, L"apply"));
    ExpectStored({0, 0, 0, 0, 1});
}

// ---- Advanced options, news, about ---------------------------------------------------------

TEST_F(PageFixture, AdvancedPageSwitchesByFocusAndByClicks) {
    CDuiOpitonadvanced* page = MakePage<CDuiOpitonadvanced>(kDuiPageAdvanced);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(CurrentSwitchItem(page), 0);
    ASSERT_TRUE(ClickControl(page, L"trojan"));
    EXPECT_EQ(CurrentSwitchItem(page), 1);
    ASSERT_TRUE(ClickControl(page, L"btn0"));  // any other button: the first item
    EXPECT_EQ(CurrentSwitchItem(page), 0);
    ASSERT_TRUE(ClickControl(page, L"btn1"));
    EXPECT_EQ(CurrentSwitchItem(page), 1);
    ASSERT_TRUE(ClickControl(page, L"examine"));
    EXPECT_EQ(CurrentSwitchItem(page), 0);
}

TEST(GuiDuiNews, ItemNumberIsTheDecimalBetweenTheFirstBrackets) {
    struct Case {
        const wchar_t* name;
        int number;
    } cases[] = {{L"tab(2)", 2}, {L"more(10)x", 10}, {L"(0)", 0}, {L"a(1)(2)", 1}, {L"plain", -1}, {L"open(3", -1},
                 {L"a)1(", -1},  {L"(-1)", -1},      {L"()", 0},  {L"(x)", 0},     {nullptr, -1}};
    for (const Case& c : cases) EXPECT_EQ(NewsItemNumber(c.name), c.number) << (c.name ? "named" : "null");
}

TEST_F(PageFixture, NewsPageHoldsTheExaminationPanelAndSwitchesByNumber) {
    CDuiHelpnews* page = MakePage<CDuiHelpnews>(kDuiPageNews);
    ASSERT_NE(page, nullptr);
    CControlUI* panel = page->PaintManager().FindControl(L"examinepanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetParent()->GetClass(), L"ComputerExamineUI");

    ASSERT_TRUE(ClickControl(page, L"tab(2)"));
    EXPECT_EQ(CurrentSwitchItem(page), 2);
    ASSERT_TRUE(ClickControl(page, L"tab(1)"));
    EXPECT_EQ(CurrentSwitchItem(page), 1);
    Paint(page->GetHWND());
    ASSERT_TRUE(ClickControl(page, L"back(0)"));  // a link inside the examination panel
    EXPECT_EQ(CurrentSwitchItem(page), 0);

    // A number beyond the items selects nothing.
    CLabelUI beyond;
    beyond.SetName(L"tab(3)");
    TNotifyUI msg;
    msg.sType = L"selectchanged";
    msg.pSender = &beyond;
    page->Notify(msg);
    EXPECT_EQ(CurrentSwitchItem(page), 0);
}

// Holds addresses, not copies, so the link entries have to outlive the click that reports them.
std::vector<const AboutLink*> g_opened;
void RecordLink(const AboutLink& link) { g_opened.push_back(&link); }

TEST_F(PageFixture, AboutPageShowsTheVersionAndOpensItsLinks) {
    CDuiHelpabout* page = MakePage<CDuiHelpabout>(kDuiPageAbout);
    ASSERT_NE(page, nullptr);
    CControlUI* version = page->PaintManager().FindControl(L"versionInfo");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->GetText(), L"Torvane v" TORVANE_EXPECTED_VERSION_W);

    SetAboutLinkOpener(RecordLink);
    g_opened.clear();
    for (LPCWSTR name : {L"officialURL", L"officialForumURL", L"tSinaURL", L"mailAddr"})
        ASSERT_TRUE(ClickControl(page, name));
    SetAboutLinkOpener(nullptr);
    ASSERT_EQ(g_opened.size(), 4u);
    EXPECT_NE(std::wstring(g_opened[1]->target).find(L"/forum.php"), std::wstring::npos);
    EXPECT_EQ(g_opened[0]->verb, nullptr);
    EXPECT_EQ(g_opened[0]->show, SW_SHOWNORMAL);
    EXPECT_EQ(std::wstring(g_opened[3]->target).rfind(L"mailto:", 0), 0u);
    EXPECT_NE(std::wstring(g_opened[3]->target).find(L"?subject="), std::wstring::npos);
    EXPECT_STREQ(g_opened[3]->verb, L"open");
    EXPECT_EQ(g_opened[3]->show, SW_SHOW);
    EXPECT_EQ(FindAboutLink(L"versionInfo"), nullptr);
}

TEST(GuiDuiAbout, VersionLineFromTheBuildText) {
    EXPECT_EQ(AboutVersionLine(L""), L"Torvane Beta 1.0.1");
    EXPECT_EQ(AboutVersionLine(L" \t "), L"Torvane Beta 1.0.1");
    EXPECT_EQ(AboutVersionLine(nullptr), L"Torvane Beta 1.0.1");
    EXPECT_EQ(AboutVersionLine(L"  2.1.0.7"), L"Torvane v2.1.0.7");
}

// ---- The page window ----------------------------------------------------------------------

// A page whose file the test writes into duixres next to the program.
class TestPage : public CDuiChildWndTemplate {
public:
    explicit TestPage(LPCWSTR folder) : folder_(folder) {}
    int initCalls = 0;
    void OnInitPage() override { ++initCalls; }

protected:
    LPCWSTR PageFolder() const override { return folder_; }

private:
    // Kept as a pointer without a copy, so the name must outlive the page; the tests pass
    // literals.
    LPCWSTR folder_;
};

void WritePageFile(LPCWSTR folder, const char* xml) {
    const std::wstring dir = DuiResourceFile(folder);
    CreateDirectoryW(dir.c_str(), nullptr);
    HANDLE file = CreateFileW((dir + L"\\skin.xml").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, xml, static_cast<DWORD>(strlen(xml)), &written, nullptr);
    CloseHandle(file);
}

LRESULT HitTest(HWND page, int x, int y) {
    POINT pt = {x, y};
    ClientToScreen(page, &pt);
    return SendMessageW(page, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
}

// The caption area drags the page except over buttons, options and texts; the page has no
// frame; round corners cut the window's region.
TEST(GuiDuiPageWindow, CaptionCornersAndNoFrame) {
    WritePageFile(L"testcaption", R"xml(<Window caption="0,0,0,30" roundcorner="6,6">
        <VerticalLayout><HorizontalLayout height="30">
          <Label name="title" width="100"/><Button name="close" width="40"/><Control/>
        </HorizontalLayout><Control/></VerticalLayout></Window>)xml");
    HostWindow window;
    auto* page = new TestPage(L"testcaption");
    HWND hwnd = page->Create(window.hWnd, nullptr, WS_CHILD | WS_VISIBLE | WS_CAPTION, 0, 0, 0, 300, 200);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(page->initCalls, 1);
    EXPECT_FALSE(GetWindowLongW(hwnd, GWL_STYLE) & WS_CAPTION);
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & WS_CLIPCHILDREN);
    RECT client = {}, outer = {};
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &outer);
    EXPECT_EQ(client.right, outer.right - outer.left);  // no non-client area
    Paint(hwnd);

    EXPECT_EQ(HitTest(hwnd, 50, 15), HTCAPTION);  // over the label
    EXPECT_EQ(HitTest(hwnd, 120, 15), HTCLIENT);  // over the button
    EXPECT_EQ(HitTest(hwnd, 50, 100), HTCLIENT);  // below the caption
    EXPECT_EQ(SendMessageW(hwnd, WM_NCACTIVATE, FALSE, 0), TRUE);
    EXPECT_EQ(SendMessageW(hwnd, WM_NCACTIVATE, TRUE, 0), FALSE);

    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(hwnd, region), ERROR);
    EXPECT_FALSE(PtInRegion(region, 0, 0));  // the corner is cut
    EXPECT_TRUE(PtInRegion(region, 150, 100));
    DeleteObject(region);
    DestroyWindow(hwnd);  // the page object goes with it
    DeleteFileW(DuiResourceFile(L"testcaption\\skin.xml").c_str());
    RemoveDirectoryW(DuiResourceFile(L"testcaption").c_str());
}

TEST(GuiDuiPageWindow, AMissingPageFileLeavesThePageEmpty) {
    HostWindow window;
    auto* page = new TestPage(L"nosuchpage");
    HWND hwnd = page->Create(window.hWnd, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 200, 100);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(page->PaintManager().GetRoot(), nullptr);
    EXPECT_EQ(page->initCalls, 1);
    Paint(hwnd);  // paints nothing, breaks nothing
    EXPECT_EQ(HitTest(hwnd, 10, 10), HTCLIENT);
    DestroyWindow(hwnd);
}

// ---- The host ------------------------------------------------------------------------------

TEST(GuiDuiHost, ListsItsPagesClosesThemAtTheEndAndThenRefuses) {
    HostWindow window;
    CDirectuixImpl host;
    HWND page = reinterpret_cast<HWND>(1);
    EXPECT_EQ(host.CreatePageWindow(window.hWnd, &page), E_FAIL);  // not started
    EXPECT_EQ(page, nullptr);
    EXPECT_EQ(host.Init(nullptr, kDuiPageAdvanced), S_OK);
    EXPECT_EQ(host.Init(nullptr, kDuiPageAbout), S_OK);  // only the first call counts
    EXPECT_EQ(host.Kind(), kDuiPageAdvanced);

    HWND first = nullptr, second = nullptr;
    ASSERT_EQ(host.CreatePageWindow(window.hWnd, &first), S_OK);
    ASSERT_EQ(host.CreatePageWindow(window.hWnd, &second), S_OK);
    EXPECT_EQ(host.PageCount(), 2u);
    wchar_t cls[64] = {};
    GetClassNameW(first, cls, 64);
    EXPECT_STREQ(cls, L"UIViewTemplate");
    EXPECT_EQ(GetParent(first), window.hWnd);
    EXPECT_FALSE(GetWindowLongW(first, GWL_STYLE) & WS_CAPTION);

    host.ClosePageWindow(first);
    EXPECT_FALSE(IsWindow(first));
    host.ClosePageWindow(first);  // gone already: nothing
    host.Term();
    EXPECT_FALSE(IsWindow(second));
    host.Term();
    EXPECT_EQ(host.CreatePageWindow(window.hWnd, &page), E_FAIL);

    CDirectuixImpl unknown;
    unknown.Init(nullptr, 9);
    EXPECT_EQ(unknown.CreatePageWindow(window.hWnd, &page), E_FAIL);
    unknown.Term();
}

}  // namespace
