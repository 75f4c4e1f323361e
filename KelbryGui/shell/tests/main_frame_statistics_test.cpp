// The installer's calls: "-StatInstall" and "-StatUninstall" each send one report to the
// statistics endpoint and end after about five seconds, without a window.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

// One line to the vendor stand-in's control port and the first line of its answer.
std::string Control(const std::string& line) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(10090);
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    std::string answer;
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        std::string request = line + "\n";
        send(s, request.data(), static_cast<int>(request.size()), 0);
        char buffer[4096];
        int got;
        while (answer.find('\n') == std::string::npos && (got = recv(s, buffer, sizeof(buffer), 0)) > 0)
            answer.append(buffer, got);
    }
    closesocket(s);
    return answer.substr(0, answer.find_first_of("\r\n"));
}

std::map<std::string, std::string> Fields(const std::string& answer) {
    std::map<std::string, std::string> fields;
    std::istringstream words(answer);
    std::string word;
    while (words >> word) {
        size_t equals = word.find('=');
        if (equals != std::string::npos) fields[word.substr(0, equals)] = word.substr(equals + 1);
    }
    return fields;
}

int CountUsage() {
    std::string answer = Control("count usage");
    size_t digits = answer.find_first_of("0123456789");
    return digits == std::string::npos ? -1 : std::stoi(answer.substr(digits));
}

bool HasMainWindow(DWORD pid) {
    for (HWND window = FindWindowExW(nullptr, nullptr, L"TorvaneMainWnd", nullptr); window;
         window = FindWindowExW(nullptr, window, L"TorvaneMainWnd", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == pid) return true;
    }
    return false;
}

PROCESS_INFORMATION StartTorvane(const wchar_t* option) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring exe = self;
    exe = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"Torvane.exe";
    std::wstring commandLine = L"\"" + exe + L"\" " + option;
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION process = {};
    CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    return process;
}

TEST(GuiMainFrameStatistics, InstallerCallsSendOneReportEachAndEndAfterFiveSecondsWithoutWindow) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    const int before = CountUsage();
    ASSERT_GE(before, 0) << "vendor stand-in not answering";

    const DWORD start = GetTickCount();
    PROCESS_INFORMATION install = StartTorvane(L"-StatInstall");
    PROCESS_INFORMATION uninstall = StartTorvane(L"/statuninstall");
    ASSERT_NE(install.hProcess, nullptr);
    ASSERT_NE(uninstall.hProcess, nullptr);
    HANDLE both[] = {install.hProcess, uninstall.hProcess};
    bool windowSeen = false;
    DWORD wait;
    while ((wait = WaitForMultipleObjects(2, both, TRUE, 50)) == WAIT_TIMEOUT && GetTickCount() - start < 30000)
        windowSeen = windowSeen || HasMainWindow(install.dwProcessId) || HasMainWindow(uninstall.dwProcessId);
    const DWORD elapsed = GetTickCount() - start;
    ASSERT_EQ(wait, WAIT_OBJECT_0) << "still running after " << elapsed << " ms";
    EXPECT_GE(elapsed, 4900u);
    EXPECT_LT(elapsed, 15000u);
    EXPECT_FALSE(windowSeen);
    for (PROCESS_INFORMATION* process : {&install, &uninstall}) {
        DWORD code = 1;
        GetExitCodeProcess(process->hProcess, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(process->hThread);
        CloseHandle(process->hProcess);
    }

    ASSERT_EQ(CountUsage(), before + 2);
    std::set<std::string> actions;
    for (int i = before; i < before + 2; ++i) {
        auto row = Fields(Control("get usage " + std::to_string(i)));
        actions.insert(row["action"]);
        EXPECT_EQ(row["launch_mode"], "0");
        EXPECT_EQ(row["run_time"], "0");
    }
    EXPECT_EQ(actions, (std::set<std::string>{"1", "2"}));
    WSACleanup();
}

}  // namespace
