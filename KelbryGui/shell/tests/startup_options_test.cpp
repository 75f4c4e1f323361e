// The command line decides the way the program runs.
#include <gtest/gtest.h>

#include "shell/startup_options.h"

#include <string>
#include <vector>

namespace {

// The rows of kCases fill these members by position, so their order is part of the table: {1, 0,
// 1, 0, 0, kLaunchHidden} means gui 1, hidden 1, show 0.
struct Expected {
    BYTE gui, statisticsMode, hidden, show;
    UINT32 statisticsAction, launchMode;
};

struct Case {
    std::vector<const wchar_t*> arguments;  // after the program's name
    Expected expected;
};

// Options match in any letter case after one "-" or "/"; "--min" and a bare "min" have no effect.
// Of -gui, -debug and the statistics options the last one settles gui and statisticsMode, while
// the action stays: "-StatInstall -Gui" ends with gui 1 and statisticsMode 0 but keeps
// kStatisticsInstall. The Task Manager path overrides a following -min only in the lower-case
// spelling.
const Case kCases[] = {
    {{}, {1, 0, 0, 1, 0, kLaunchNormal}},
    {{L"-min"}, {1, 0, 1, 0, 0, kLaunchHidden}},
    {{L"/MIN"}, {1, 0, 1, 0, 0, kLaunchHidden}},
    {{L"--min"}, {1, 0, 0, 1, 0, kLaunchNormal}},
    {{L"min"}, {1, 0, 0, 1, 0, kLaunchNormal}},
    {{L"-debug"}, {0, 0, 0, 1, 0, kLaunchNormal}},
    {{L"-StatInstall", L"-Gui"}, {1, 0, 0, 1, kStatisticsInstall, kLaunchNormal}},
    {{L"-gui", L"/statuninstall"}, {0, 1, 0, 1, kStatisticsUninstall, kLaunchNormal}},
    {{L"-StatInstall", L"-debug"}, {0, 0, 0, 1, kStatisticsInstall, kLaunchNormal}},
    {{L"C:\\Windows\\system32\\taskmgr.exe", L"-min"}, {1, 0, 0, 1, 0, kLaunchAsTaskManager}},
    {{L"C:\\Windows\\system32\\TASKMGR.EXE", L"-min"}, {1, 0, 1, 0, 0, kLaunchHidden}},
    {{L"-scan", L"-help", L"/?", L"-unknown", L"stray"}, {1, 0, 0, 1, 0, kLaunchNormal}},
    {{L"-min", L"-scan"}, {1, 0, 1, 0, 0, kLaunchHidden}},
};

// Unlike the argv of main, this list has no closing null pointer, so the count passed along is its
// only bound.
std::vector<const wchar_t*> WithProgram(const std::vector<const wchar_t*>& arguments) {
    std::vector<const wchar_t*> argv{L"Torvane.exe"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

TEST(GuiStartupOptions, OptionTable) {
    for (size_t i = 0; i < sizeof(kCases) / sizeof(kCases[0]); ++i) {
        const Case& c = kCases[i];
        std::vector<const wchar_t*> argv = WithProgram(c.arguments);
        StartupOptions o;
        ParseArguments((int)argv.size(), argv.data(), &o, nullptr);
        SCOPED_TRACE("case " + std::to_string(i));
        EXPECT_EQ(o.gui, c.expected.gui);
        EXPECT_EQ(o.statisticsMode, c.expected.statisticsMode);
        EXPECT_EQ(o.hidden, c.expected.hidden);
        EXPECT_EQ(o.show, c.expected.show);
        EXPECT_EQ(o.statisticsAction, c.expected.statisticsAction);
        EXPECT_EQ(o.launchMode, c.expected.launchMode);
        EXPECT_EQ(o.handOverPending, 0);
    }
}

std::wstring g_sent;
bool RunningInstance(const wchar_t* path) {
    g_sent = path;
    return true;
}
bool NoInstance(const wchar_t*) { return false; }

TEST(GuiStartupOptions, OpenHandsOverOnlyWithExactlyOnePath) {
    StartupOptions o;
    const wchar_t* open[] = {L"Torvane.exe", L"OPEN", L"C:\\a b\\file.exe"};
    g_sent.clear();
    ParseArguments(3, open, &o, RunningInstance);
    EXPECT_EQ(g_sent, L"C:\\a b\\file.exe");
    EXPECT_EQ(o.handOverPending, 0);
    EXPECT_EQ(o.launchMode, (UINT32)kLaunchNormal);

    // The same options object is parsed into again: the pending mark must rise from 0 to 1 here
    // and fall back to 0 in the next parse.
    ParseArguments(3, open, &o, NoInstance);
    EXPECT_EQ(o.handOverPending, 1);
    EXPECT_STREQ(o.handOverPath, L"C:\\a b\\file.exe");

    // Two items after "open" rule out a hand-over, so the callback stays uncalled and -min takes
    // effect.
    const wchar_t* openTwo[] = {L"Torvane.exe", L"open", L"-min", L"x"};
    g_sent.clear();
    ParseArguments(4, openTwo, &o, RunningInstance);
    EXPECT_TRUE(g_sent.empty());
    EXPECT_EQ(o.handOverPending, 0);
    EXPECT_EQ(o.launchMode, (UINT32)kLaunchHidden) << "treated as options";
}

TEST(GuiStartupOptions, PendingPathMustFit) {
    std::wstring longest(260, L'a'), tooLong(261, L'a');
    StartupOptions o;
    const wchar_t* fits[] = {L"Torvane.exe", L"open", longest.c_str()};
    ParseArguments(3, fits, &o, NoInstance);
    EXPECT_EQ(o.handOverPending, 1);
    EXPECT_EQ(std::wstring(o.handOverPath), longest);

    // One character over the limit of 260 leaves an empty path, not a shortened one, and the 260
    // characters from the parse before must be gone as well.
    const wchar_t* refused[] = {L"Torvane.exe", L"open", tooLong.c_str()};
    ParseArguments(3, refused, &o, NoInstance);
    EXPECT_EQ(o.handOverPending, 0);
    EXPECT_EQ(o.handOverPath[0], 0);
}

}  // namespace
