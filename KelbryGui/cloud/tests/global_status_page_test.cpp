// The global scan's status band: which children each state shows, the counts in its texts,
// shortened paths, the current file and the person bars, and its buttons as view commands.
#include <gtest/gtest.h>

#include "app/commands.h"
#include "cloud/global_status_page.h"
#include "global_test_support.h"
#include "res/global_scan_ids.h"

#include <commctrl.h>
#include <skins/skins.h>

#include <set>
#include <vector>

using namespace global_test;

namespace {

typedef CCloudGlobalStatusPage Page;

// Parent window of the page that keeps the command of each WM_COMMAND in arrival order. It ignores
// lParam, so commands from standard buttons, which carry the control's handle there, are recorded
// like plain ones.
class CommandRecorder : public ATL::CWindowImpl<CommandRecorder> {
public:
    DECLARE_WND_CLASS(L"GlobalStatusPageRecorder")
    BEGIN_MSG_MAP(CommandRecorder)
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    END_MSG_MAP()
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
        // The whole wParam is stored. Its high word is the notification code, and BN_CLICKED is 0,
        // so a click by a standard button still equals the bare command id.
        commands.push_back(wParam);
        return 0;
    }
    std::vector<WPARAM> commands;
};

class GuiGlobalStatusPage : public testing::Test {
protected:
    void SetUp() override {
        // The view is 171 - 10 = 161 pixels high and 900 wide, so the page fills it exactly.
        ASSERT_NE(view_.Create(nullptr, RECT{10, 10, 910, 171}, L"view", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN),
                  nullptr);
        ASSERT_NE(page_.Create(view_, RECT{0, 0, 900, 161}), nullptr);
    }
    void TearDown() override {
        page_.DestroyWindow();
        view_.DestroyWindow();
    }
    // Collects the children that are visible now. IsWindowVisible also looks at the parents, so
    // the result means something only while the view and the page are shown themselves.
    std::set<Page::Child> Shown() const {
        std::set<Page::Child> shown;
        // The cast back to Page::Child needs the enumerators to run without gaps from 0 to
        // kChildCount - 1.
        for (int child = 0; child < Page::kChildCount; ++child)
            if (::IsWindowVisible(page_.GetChild(static_cast<Page::Child>(child))))
                shown.insert(static_cast<Page::Child>(child));
        return shown;
    }
    CommandRecorder view_;
    Page page_;
};

TEST_F(GuiGlobalStatusPage, EachStateShowsItsPictureTextsAndChildren) {
    const std::set<Page::Child> always = {Page::kPictureLabel, Page::kHeadlineLabel};
    const std::set<Page::Child> running = {Page::kTipLabel, Page::kProgressBar, Page::kFileLabel, Page::kCancelButton};
    const std::set<Page::Child> bars = {Page::kSameBar, Page::kDifferBar, Page::kCurrentFileLabel};
    struct Case {
        int state, count;
        int picture;
        const wchar_t* headline;
        std::set<Page::Child> shown;
        const char* shot;
    } cases[] = {
        {1, 0, SKIN_OBJ_PICTURE_CLOUDSCAN, L"云扫描将通过14家国际著名杀毒引擎", running, "global_status_1"},
        {2,
         0,
         SKIN_OBJ_PICTURE_CLEAN,
         L"恭喜您，您的电脑没有扫描到病毒",
         {Page::kHintLabel, Page::kCoScanButton, Page::kBackButton},
         "global_status_2_clean"},
        {2,
         3,
         SKIN_OBJ_PICTURE_FOUND,
         L"警告！您的电脑已经发现病毒",
         {Page::kHintLabel, Page::kCoScanButton, Page::kBackButton},
         "global_status_2_found"},
        {3, 0, SKIN_OBJ_PICTURE_COSCAN, L"协同扫描将通过海量用户", {}, "global_status_3"},
        {4,
         0,
         SKIN_OBJ_PICTURE_DONE,
         L"没有发现可能有风险的文件",
         {Page::kHintLabel, Page::kCloudScanButton, Page::kBackButton, Page::kSameBar, Page::kDifferBar,
          Page::kCurrentFileLabel},
         "global_status_4_clean"},
        {4,
         12,
         SKIN_OBJ_PICTURE_START,
         L"已经发现可能有风险的文件",
         {Page::kHintLabel, Page::kCloudScanButton, Page::kBackButton, Page::kSameBar, Page::kDifferBar,
          Page::kCurrentFileLabel},
         "global_status_4_found"},
    };
    cases[3].shown = running;
    cases[3].shown.insert(bars.begin(), bars.end());
    for (Case& c : cases) {
        page_.SetStatus(c.state, c.count);
        if (c.state >= 3) page_.ShowCurrentFile(L"C:\\windows\\system32\\notepad.exe", 62, 38);
        if (c.state == 1 || c.state == 3) page_.SetFileText(L"C:\\windows\\system32\\kernel32.dll");
        c.shown.insert(always.begin(), always.end());
        EXPECT_EQ(Shown(), c.shown) << "state " << c.state << " count " << c.count;
        EXPECT_EQ(page_.GetPictureObject(), c.picture) << c.state;
        EXPECT_NE(page_.GetLabel(Page::kHeadlineLabel).GetText1().find(c.headline), std::wstring::npos) << c.state;
        Shot(page_, c.shot);
    }
}

TEST_F(GuiGlobalStatusPage, CountsAreFilledIntoTheVerdicts) {
    page_.SetStatus(2, 1);
    EXPECT_NE(page_.GetLabel(Page::kHintLabel).GetText1().find(L"#0xFF0000\"> 1</FONT>"), std::wstring::npos)
        << "\"% 2d\" gives a blank and 1";
    page_.SetStatus(4, 12);  // the blank flag of "% 2d" puts a blank before any count
    EXPECT_NE(page_.GetLabel(Page::kHintLabel).GetText1().find(L"#0xFF0000\"> 12</FONT>"), std::wstring::npos);
    // In state 4 the cloud-scan button takes the co-scan button's place of state 2.
    RECT cloud, co;
    ::GetWindowRect(page_.GetChild(Page::kCloudScanButton), &cloud);
    page_.SetStatus(2, 0);
    ::GetWindowRect(page_.GetChild(Page::kCoScanButton), &co);
    EXPECT_EQ(cloud.left, co.left);
    EXPECT_FALSE(::IsWindowVisible(page_.GetChild(Page::kCloudScanButton)));
}

TEST_F(GuiGlobalStatusPage, LongPathsAreShortenedAroundTheFileName) {
    // The folder is 3 + 70 + 1 = 74 characters long, so adding the 8 of name.dll gives 82, just
    // over the limit of 80.
    const std::wstring dir = L"C:\\" + std::wstring(70, L'd') + L"\\";
    struct Case {
        std::wstring path, shown;
    } cases[] = {
        {L"C:\\a\\b.exe", L"C:\\a\\b.exe"},
        {std::wstring(80, L'x'), std::wstring(80, L'x')},
        {std::wstring(81, L'x'), std::wstring(80, L'x')},  // no backslash: cut
        {dir + L"name.dll", dir.substr(0, 71) + L"...\\name.dll"},
        {L"C:\\" + std::wstring(90, L'n'), L"...\\" + std::wstring(90, L'n')},  // a name longer than the room
    };
    // The room of 80 covers the head and the last backslash with the name, but not the dots:
    // "\name.dll" takes 9, which leaves 80 - 9 = 71 characters of the folder. A name of 90 leaves
    // no room, so no head is kept at all.
    for (const Case& c : cases) EXPECT_EQ(Page::ShortenPath(c.path), c.shown) << c.path.size();
    // 71 characters of the folder, 3 dots and the 9 of "\name.dll" make 83, so a shortened path
    // may be longer than 80.
    EXPECT_EQ(Page::ShortenPath(dir + L"name.dll").size(), 83u);
    page_.SetFileText((dir + L"name.dll").c_str());
    EXPECT_EQ(page_.GetLabel(Page::kFileLabel).GetText1(), dir.substr(0, 71) + L"...\\name.dll");
}

TEST_F(GuiGlobalStatusPage, CurrentFileWithoutIconOrVersionShowsTheDefaults) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    // GetTempPathW returns the folder with its closing backslash, so the name can follow directly.
    // The name holds an ampersand, and the label below is expected to show it as ab.dat.
    std::wstring path = std::wstring(folder) + L"a&b.dat";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written;
    // Four bytes of plain text hold no version resource, which is why the second FONT element of
    // the label stays empty.
    WriteFile(file, "data", 4, &written, nullptr);
    // The file was opened with share mode 0, so nobody else could open it until this handle is
    // closed; it has to happen before ShowCurrentFile.
    CloseHandle(file);
    page_.SetStatus(3, 0);
    page_.ShowCurrentFile(path.c_str(), 45, 55);
    EXPECT_TRUE(page_.CurrentIconIsDefault());
    EXPECT_EQ(page_.GetLabel(Page::kCurrentFileLabel).GetText1(),
              L"<B><FONT FACE=\"Tahoma\" COLOR=\"#0x666666\">ab.dat</FONT></B><br><FONT FACE=\"Tahoma\" "
              L"COLOR=\"#0x666699\"></FONT>");
    EXPECT_EQ(page_.GetSameBar().GetValue(), 45);
    EXPECT_EQ(page_.GetDifferBar().GetValue(), 55);
    // A program with its own icon follows on the same page, so the default icon of the file before
    // must not stick.
    page_.ShowCurrentFile(L"C:\\windows\\system32\\notepad.exe", 100, 0);
    EXPECT_FALSE(page_.CurrentIconIsDefault());
    // The EXPECT checks above do not leave the function on failure, so the temporary file is
    // deleted in that case too.
    DeleteFileW(path.c_str());
}

TEST_F(GuiGlobalStatusPage, PersonBarsShowOneIconPerTenPercentRounded) {
    for (int value = 0; value <= 100; ++value) EXPECT_EQ(CPersonStatic::IconCount(value), (value + 5) / 10) << value;

    // As drawn: count the icons along the row under the caption.
    page_.SetStatus(4, 0);
    const CPersonStatic& bar = page_.GetSameBar();
    struct Case {
        int value, icons;
    } cases[] = {{0, 0}, {44, 4}, {45, 5}, {100, 10}};
    for (const Case& c : cases) {
        page_.ShowCurrentFile(L"C:\\windows\\system32\\notepad.exe", c.value, 100 - c.value);
        Capture shot = CaptureTree(bar.m_hWnd);
        COLORREF background = shot.At(shot.width - 1, shot.height - 1);
        int icons = 0;
        bool inIcon = false;
        for (int x = 0; x < shot.width; ++x) {
            bool inked = false;
            for (int y = 20; y < shot.height && !inked; ++y) inked = shot.At(x, y) != background;
            if (inked && !inIcon) ++icons;
            inIcon = inked;
        }
        EXPECT_EQ(icons, c.icons) << c.value;
    }
    Shot(page_, "global_status_bars");
}

TEST_F(GuiGlobalStatusPage, ButtonsReachTheViewOnceAsCommands) {
    page_.SetStatus(2, 0);
    for (Page::Child child : {Page::kCoScanButton, Page::kBackButton}) {
        ::SendMessageW(page_.GetChild(child), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        ::SendMessageW(page_.GetChild(child), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }
    // The cloud-scan button is shown in state 4 and not in state 2, so the state changes before it
    // is clicked.
    page_.SetStatus(4, 0);
    ::SendMessageW(page_.GetChild(Page::kCloudScanButton), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SendMessageW(page_.GetChild(Page::kCloudScanButton), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    page_.SetStatus(1, 0);
    EXPECT_EQ(WindowText(page_.GetChild(Page::kCancelButton)), L"取消");
    ::SendMessageW(page_.GetChild(Page::kCancelButton), BM_CLICK, 0, 0);
    // The back command is expected twice: once from the back button in state 2 and once from the
    // cancel button in state 1, which sends the same id.
    EXPECT_EQ(view_.commands, (std::vector<WPARAM>{ID_CLOUDGLOBAL_CO_SCAN, ID_CLOUDGLOBAL_BACK,
                                                   ID_CLOUDGLOBAL_CLOUD_SCAN, ID_CLOUDGLOBAL_BACK}));
}

TEST_F(GuiGlobalStatusPage, RepaintsAndSwitchesTakeNoGdiObjects) {
    page_.SetStatus(3, 0);
    page_.ShowCurrentFile(L"C:\\windows\\system32\\notepad.exe", 50, 50);
    Pump(30);
    EXPECT_LE(RepaintGrowth({page_.m_hWnd, page_.GetChild(Page::kSameBar), page_.GetChild(Page::kDifferBar)}, 500), 0);
    // Switching states and files replaces the pictures and icons.
    DWORD before = GdiCount();
    for (int i = 0; i < 40; ++i) {
        page_.SetStatus(1 + i % 4, i % 3);
        page_.ShowCurrentFile(i % 2 ? L"C:\\windows\\system32\\notepad.exe" : L"C:\\nowhere.dll", 50, 50);
    }
    page_.SetStatus(3, 0);
    page_.ShowCurrentFile(L"C:\\windows\\system32\\notepad.exe", 50, 50);
    EXPECT_LE(GdiCount(), before + 2);
}

}  // namespace
