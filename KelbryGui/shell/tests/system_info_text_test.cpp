// The status line and the tray tip built from the global statistics.
#include <gtest/gtest.h>

#include "controls/drawing_helpers.h"

#include "shell/status_panel.h"
#include "shell/system_info_text.h"
#include "shell/tray_icon.h"

namespace {

const ULONG64 kGiB = 1024ull * 1024 * 1024;

TEST(GuiSystemInfoText, StatusLine) {
    SystemInfoBlock info = {};
    EXPECT_EQ(FormatStatusText(info), L"当前系统运行0进程 | CPU占用:0.00% | 物理内存使用比例:0.00% | 虚拟内存使用:");

    info.Core.NumberOfProcesses = 42;
    info.Core.CpuUsage = 0.125f;
    info.Core.PhysicalMemoryTotal = 8 * kGiB;
    info.Core.PhysicalMemoryInUse = 2 * kGiB;
    info.Core.CommitInUse = 3 * kGiB;
    std::wstring text = FormatStatusText(info);
    EXPECT_EQ(text.rfind(L"当前系统运行42进程 | CPU占用:12.50% | 物理内存使用比例:25.00% | 虚拟内存使用:", 0), 0u)
        << "prefix";
    EXPECT_GT(text.size(), wcslen(L"当前系统运行42进程 | CPU占用:12.50% | 物理内存使用比例:25.00% | 虚拟内存使用:"));
    EXPECT_LE(text.size(), 99u);
}

TEST(GuiSystemInfoText, NewestSamplesFirstWrappingAtTheRingEnd) {
    static EX_FLOAT_RING ring = {};
    ring.Size = EX_HISTORY_SIZE;
    float out[9];
    EXPECT_EQ(CopyNewestSamples(&ring, out, 9), 0u);
    // Index points at the newest sample and older ones lie below it: the copy reads slot 1, slot
    // 0, then wraps to the last slot.
    ring.Count = 3;
    ring.Index = 1;
    ring.Data[1] = 0.3f;
    ring.Data[0] = 0.2f;
    ring.Data[EX_HISTORY_SIZE - 1] = 0.1f;
    ASSERT_EQ(CopyNewestSamples(&ring, out, 9), 3u);
    EXPECT_FLOAT_EQ(out[0], 0.3f);
    EXPECT_FLOAT_EQ(out[1], 0.2f);
    EXPECT_FLOAT_EQ(out[2], 0.1f);
    // A full ring holds more than the caller asks for, so the result is capped at the 9 places of
    // the output.
    ring.Count = EX_HISTORY_SIZE;
    EXPECT_EQ(CopyNewestSamples(&ring, out, 9), 9u);
    EXPECT_EQ(CopyNewestSamples(nullptr, out, 9), 0u);
}

TEST(GuiSystemInfoText, TrayTipNamesTheBusiestProcessAndIsCut) {
    ASSERT_GE(coreInitializeCoreLibrary(-1), 0);
    // The provider has to run once before the lookup, because it fills the list in which this
    // process is found.
    exProcessProviderUpdate(nullptr);
    PEX_PROCESS_ITEM self = exReferenceProcessItem(GetCurrentProcessId());
    ASSERT_NE(self, nullptr);
    // A fixed load makes the expected 3.25% exact. Do not run the provider again before the tip is
    // formatted, as it may replace the value.
    self->CpuUsage = 0.0325f;

    static EX_ULONG_RING busiest = {};
    busiest.Size = EX_HISTORY_SIZE;
    busiest.Count = 1;
    busiest.Index = 0;
    SystemInfoBlock info = {};
    info.Core.CpuKernelUsage = 0.025f;
    info.Core.CpuUserUsage = 0.05f;
    info.Core.MaxCpuProcessIdHistory = &busiest;
    // The ring's only sample is process id 0, which counts as unknown and drops the third line;
    // 0.025 + 0.05 gives the 7.50%.
    EXPECT_EQ(FormatTrayTip(info), L"Torvane.exe \nCPU当前占用: 7.50%") << "no busiest process known";

    busiest.Data[0] = GetCurrentProcessId();
    // Length counts bytes, so half of it is the number of characters.
    std::wstring name(self->ProcessName->Buffer, self->ProcessName->Length / 2);
    EXPECT_EQ(FormatTrayTip(info), L"Torvane.exe \nCPU当前占用: 7.50%\nCPU最高进程" + name + L": 3.25%");
    // Gives back the reference taken by exReferenceProcessItem; the name was copied before.
    ObrtlDereferenceObject(self);

    CTrayIcon tray;
    // No icon was installed, yet SetTip keeps the shortened text in its own data, whatever the
    // shell answers.
    tray.SetTip(FormatTrayTip(info).c_str());
    EXPECT_LE(tray.Tip().size(), CTrayIcon::kTipLimit);
    EXPECT_EQ(tray.Tip(), FormatTrayTip(info).substr(0, CTrayIcon::kTipLimit));
}

TEST(GuiStatusPanel, HeightFollowsTheStatusFontAndPaints) {
    SystemInfoBlock info = {};
    info.Core.NumberOfProcesses = 7;
    CStatusNavPanelView panel(&info);
    HWND parent = CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 600, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(
        panel.Create(parent, RECT{0, 0, 600, 5}, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
        nullptr);
    TEXTMETRICW tm;
    DeleteObject(CreateSystemFont(SystemFont::Status, parent, &tm));
    RECT client;
    panel.GetClientRect(&client);
    EXPECT_EQ(client.bottom, tm.tmHeight + 10);
    EXPECT_EQ(client.right, 600);

    // Printing the client area draws the gradient and text without a crash.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 600, client.bottom);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    panel.SendMessage(WM_PRINTCLIENT, (WPARAM)memory, PRF_CLIENT);
    EXPECT_NE(GetPixel(memory, 1, 1), GetPixel(memory, 1, client.bottom - 1))
        << "gradient top differs from the lower band";
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    panel.DestroyWindow();
    DestroyWindow(parent);
}

}  // namespace
