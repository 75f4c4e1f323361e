// The registry options as the system sees them: read back with reg.exe.
#include "shell/registry_options.h"

#include <gtest/gtest.h>

#include <shellapi.h>
#include <tlhelp32.h>

#include <string>

#include "app/settings.h"

namespace {

// With a null module the call gives the path of the running executable, here the test program
// itself, so the expected registry data name the test binary and not an installed copy.
std::wstring ProgramPath() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::wstring(path, length);
}

// Runs reg.exe with the arguments and gives its standard output.
std::string RunReg(const std::wstring& arguments) {
    // TRUE makes both pipe handles inheritable, which lets reg.exe write to a pipe opened here.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return "(no pipe)";
    // The child needs just the write end, so the read end is taken out of inheritance again.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    // CreateProcessW may change the command line in place, so it gets a writable string and not a
    // literal.
    std::wstring command = L"reg.exe " + arguments;
    BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                  &startup, &process);
    // The parent's copy of the write end must go before reading starts. While it stays open the
    // pipe never reports its end, and the read loop would hang after reg.exe has finished.
    CloseHandle(writeEnd);
    std::string output;
    if (started) {
        char buffer[4096];
        DWORD read = 0;
        while (ReadFile(readEnd, buffer, sizeof(buffer), &read, nullptr) && read) output.append(buffer, read);
        // The wait follows the reading because a child with much output would block on a full pipe
        // that nobody empties.
        WaitForSingleObject(process.hProcess, 30000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        output = "(reg.exe did not start)";
    }
    CloseHandle(readEnd);
    return output;
}

// Narrows character by character, which keeps the text intact for ASCII only; the keys, value
// names and program path compared here must stay within that.
std::string Ascii(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The data of one REG_SZ value as `reg query` prints it, or "(none)" when the value is absent.
std::string QueryValue(const wchar_t* key, const wchar_t* value) {
    // The key is quoted and may hold spaces, but the value name is not, so a name with a space
    // would be split into two arguments.
    std::string output = RunReg(L"query \"HKLM\\" + std::wstring(key) + L"\" /v " + value);
    // reg.exe separates name, type and data with four spaces. A value of another type does not
    // match and counts as "(none)", as does an error message.
    std::string marker = Ascii(value) + "    REG_SZ    ";
    size_t at = output.find(marker);
    if (at == std::string::npos) return "(none)";
    size_t start = at + marker.size();
    size_t end = output.find_first_of("\r\n", start);
    return output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Ends the task managers that a test started (by process id).
void EndTaskManagers() {
    // A task manager just started may not be in the process list yet, so the search repeats every
    // 100 ms, for about five seconds at most. The first pass that finds one ends the loop.
    for (int attempt = 0; attempt < 50; attempt++) {
        bool found = false;
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32W entry{};
        // Process32FirstW fails unless the size is filled in first.
        entry.dwSize = sizeof(entry);
        for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
            if (_wcsicmp(entry.szExeFile, L"taskmgr.exe") != 0) continue;
            found = true;
            // SYNCHRONIZE is needed for the wait below, PROCESS_TERMINATE for ending the process.
            if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID)) {
                TerminateProcess(process, 0);
                WaitForSingleObject(process, 5000);
                CloseHandle(process);
            }
        }
        CloseHandle(snapshot);
        if (found) return;
        Sleep(100);
    }
}

// The tests change machine-wide values under HKLM, which normally takes administrator rights.
// TearDown also runs after a failed assertion, so neither value outlasts its test.
class GuiRegistryOptions : public ::testing::Test {
protected:
    void TearDown() override {
        SetAutoStart(0);
        SetTaskManagerReplacement(0);
    }
};

TEST_F(GuiRegistryOptions, AutoStartWritesTheQuotedPathWithOptions) {
    SetAutoStart(1);
    EXPECT_EQ(QueryValue(kRunKeyPath, kRunValueName), "\"" + Ascii(ProgramPath()) + "\" -min -scan");
    EXPECT_TRUE(IsAutoStartSet());

    SetAutoStart(0);
    EXPECT_EQ(QueryValue(kRunKeyPath, kRunValueName), "(none)");
    EXPECT_FALSE(IsAutoStartSet());
    SetAutoStart(0);  // deleting twice is harmless
    EXPECT_FALSE(IsAutoStartSet());

    // Only 1 switches it on.
    SetAutoStart(1);
    // The 1 before this puts the value in place, so that the 2 has something to remove.
    SetAutoStart(2);
    EXPECT_EQ(QueryValue(kRunKeyPath, kRunValueName), "(none)");
}

// reg.exe's /d argument with the quotes of the data escaped.
std::wstring RegData(const std::wstring& data) {
    std::wstring escaped;
    // Turns "C:\a.exe" -min into \"C:\a.exe\" -min and wraps the result in plain quotes. Other
    // backslashes stay single, since the argument parser treats them specially only in front of a
    // quote.
    for (wchar_t ch : data) escaped += ch == L'"' ? std::wstring(L"\\\"") : std::wstring(1, ch);
    return L"\"" + escaped + L"\"";
}

TEST_F(GuiRegistryOptions, AutoStartWrittenForAnotherPathDoesNotCount) {
    std::wstring otherCase = ProgramPath();
    otherCase[0] = iswupper(otherCase[0]) ? towlower(otherCase[0]) : towupper(otherCase[0]);
    const struct {
        const char* what;
        std::wstring data;
    } cases[] = {
        {"other folder", BuildAutoStartCommand(L"C:\\Elsewhere\\Torvane.exe")},
        {"other case", BuildAutoStartCommand(otherCase)},
        {"no options", BuildDebuggerCommand(ProgramPath())},
    };
    for (const auto& c : cases) {
        RunReg(L"add \"HKLM\\" + std::wstring(kRunKeyPath) + L"\" /v Torvane /t REG_SZ /f /d " + RegData(c.data));
        // Proves that the foreign value really is in the registry. Without this a failed write
        // would also make IsAutoStartSet false and the case would pass for the wrong reason.
        ASSERT_EQ(QueryValue(kRunKeyPath, kRunValueName), Ascii(c.data)) << c.what;
        EXPECT_FALSE(IsAutoStartSet()) << c.what;
    }
}

TEST_F(GuiRegistryOptions, TaskManagerReplacementWritesTheQuotedPath) {
    SetTaskManagerReplacement(1);
    EXPECT_EQ(QueryValue(kTaskManagerKeyPath, kDebuggerValueName), "\"" + Ascii(ProgramPath()) + "\"");
    SetTaskManagerReplacement(0);
    EXPECT_EQ(QueryValue(kTaskManagerKeyPath, kDebuggerValueName), "(none)");
}

// Checks the built strings alone and touches no registry, so it does without the fixture and its
// cleanup.
TEST(GuiRegistryCommands, PathsWithSpacesStayOneArgument) {
    const std::wstring path = L"C:\\Program Files\\Torvane\\Torvane.exe";
    EXPECT_EQ(BuildAutoStartCommand(path), L"\"C:\\Program Files\\Torvane\\Torvane.exe\" -min -scan");
    EXPECT_EQ(BuildDebuggerCommand(path), L"\"C:\\Program Files\\Torvane\\Torvane.exe\"");
    // The system starts the debugger as "<value> <task manager path>": the program must come first.
    std::wstring commandLine = BuildDebuggerCommand(path) + L" C:\\Windows\\system32\\taskmgr.exe";
    int count = 0;
    // Splits the line as a starting program would: the quoted path with its space must come out as
    // argument 0 and the task manager path as argument 1.
    LPWSTR* arguments = CommandLineToArgvW(commandLine.c_str(), &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::wstring(arguments[0]), path);
    EXPECT_NE(std::wstring(arguments[1]).find(L"taskmgr.exe"), std::wstring::npos);
    LocalFree(arguments);
}

TEST_F(GuiRegistryOptions, StartingTheSystemTaskManagerRestoresTheSetting) {
    cfgInitialize();
    // Replacement off: afterwards no "Debugger" value, even one another program had set.
    RunReg(L"add \"HKLM\\" + std::wstring(kTaskManagerKeyPath) + L"\" /v Debugger /t REG_SZ /f /d other.exe");
    cfgSetInteger(L"ReplaceTaskMgr", 0);
    // A Debugger value would divert the start to the program it names, so it has to be gone while
    // the task manager starts. What stands there afterwards depends on the ReplaceTaskMgr setting.
    StartSystemTaskManager();
    EndTaskManagers();
    EXPECT_EQ(QueryValue(kTaskManagerKeyPath, kDebuggerValueName), "(none)");

    // Replacement on: the value is back afterwards.
    cfgSetInteger(L"ReplaceTaskMgr", 1);
    SetTaskManagerReplacement(1);
    StartSystemTaskManager();
    EndTaskManagers();
    EXPECT_EQ(QueryValue(kTaskManagerKeyPath, kDebuggerValueName), "\"" + Ascii(ProgramPath()) + "\"");
    // TearDown clears the registry values but not the settings store, so the setting is put back
    // here.
    cfgSetInteger(L"ReplaceTaskMgr", 0);
}

}  // namespace
