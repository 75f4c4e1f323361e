// A second start hands a path to the running main window through the named mapping.
#include <gtest/gtest.h>

#include "app/messages.h"
#include "shell/path_handover.h"

#include <string>
#include <test_window_class.h>

namespace {

// Puts a bare window under the main window's class, so that the sender finds it, and records what
// arrives there. Sender and receiver share one thread: when SendPathToRunningInstance returns,
// ReceiverProc has already run, and the tests check the results without a message loop. SetUp
// resets both records; "unset" tells an untouched value from a received empty path.
std::wstring g_received;
int g_messages = 0;

LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UM_HANDOVER_PATH) {
        ++g_messages;
        g_received = ReceiveHandedOverPath();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class GuiPathHandOver : public testing::Test {
protected:
    void SetUp() override {
        RegisterTestWindowClass(kMainWindowClass, ReceiverProc);
        window_ = CreateWindowW(kMainWindowClass, L"receiver", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window_, nullptr);
        g_received = L"unset";
        g_messages = 0;
    }
    void TearDown() override { DestroyWindow(window_); }
    HWND window_ = nullptr;
};

TEST_F(GuiPathHandOver, PathReachesTheRunningWindow) {
    EXPECT_TRUE(SendPathToRunningInstance(L"C:\\windows\\notepad.exe"));
    EXPECT_EQ(g_messages, 1);
    EXPECT_EQ(_wcsicmp(g_received.c_str(), L"C:\\windows\\notepad.exe"), 0);
}

// Paths too long to scan still reach the running instance, which tells the user; one longer
// than the mapping keeps its end, with the file's name.
TEST_F(GuiPathHandOver, PathsTooLongToScanAreHandedOverToo) {
    const std::wstring tooLong = L"C:\\" + std::wstring(257, L'x');
    const std::wstring huge = L"C:\\" + std::wstring(4990, L'y') + L"\\name.exe";
    ASSERT_EQ(tooLong.size(), 260u);
    EXPECT_TRUE(SendPathToRunningInstance(tooLong.c_str()));
    EXPECT_EQ(g_messages, 1);
    EXPECT_EQ(g_received, tooLong);
    EXPECT_TRUE(SendPathToRunningInstance(huge.c_str()));
    EXPECT_EQ(g_messages, 2);
    EXPECT_EQ(g_received, huge.substr(huge.size() - 3999));
}

TEST_F(GuiPathHandOver, UnterminatedMappingGivesEmptyPath) {
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kHandOverMappingBytes,
                                        kHandOverMappingName);
    ASSERT_NE(mapping, nullptr);
    auto* view = static_cast<WCHAR*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    for (size_t i = 0; i < kHandOverMappingBytes / sizeof(WCHAR); ++i) view[i] = L'z';
    UnmapViewOfFile(view);
    // The mapping handle is still open here; closing the last one would remove the named mapping
    // before the receiver could open it.
    SendMessageW(window_, UM_HANDOVER_PATH, 0, 0);
    EXPECT_EQ(g_received, L"");
    CloseHandle(mapping);
}

TEST(GuiPathHandOverWithoutInstance, NothingIsSent) { EXPECT_FALSE(SendPathToRunningInstance(L"C:\\x.exe")); }

}  // namespace
