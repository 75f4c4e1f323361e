#include "shell/run.h"

#include "app/cloud_handover.h"
#include "app/settings.h"
#include "monitor/process_tree_observer.h"
#include "shell/crash_reporter_setup.h"
#include "shell/main_frame.h"
#include "shell/single_instance.h"
#include "shell/startup_options.h"
#include "shell/usage_stats.h"

#include <brannock/brannock.h>
#include <kelbrynet/kelbrynet.h>
#include <mobrelix/mobrelix.h>
#include <skins/skins.h>

#include <commctrl.h>
#include <objbase.h>
#include <ole2.h>
#include <propidl.h>
#include <gdiplus.h>

namespace {

constexpr wchar_t kDialogClassName[] = L"TorvaneDialog";
constexpr DWORD kCommonControlClasses = 0x8625;  // list view, bars, progress, extended combo, rebar, link
constexpr WORD kFileIconInitOrdinal = 660;
constexpr DWORD kStatisticsLingerMs = 5000;  // lets the report go out before the library stops

WTL::CAppModule g_module;

// GDI+ stays up for the life of the process.
void StartGdiplusOnce() {
    static bool started = false;
    if (started) return;
    Gdiplus::GdiplusStartupInput input;  // version 1, no debug callback, background thread
    ULONG_PTR token = 0;
    // The flag is set on success, so a failed start is tried again at the next call.
    started = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
}

void InitCommonControlClasses() {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), kCommonControlClasses};
    InitCommonControlsEx(&controls);
}

// The shell's system image list is filled on demand.
void InitShellFileIcons() {
    HMODULE shell = LoadLibraryW(L"shell32.dll");
    if (!shell) return;
    typedef BOOL(WINAPI * FileIconInitProc)(BOOL);
    // The function is looked up by ordinal, not by name; if the lookup fails, the step is skipped.
    auto fileIconInit = reinterpret_cast<FileIconInitProc>(
        reinterpret_cast<void*>(GetProcAddress(shell, MAKEINTRESOURCEA(kFileIconInitOrdinal))));
    if (fileIconInit) fileIconInit(FALSE);
}

void InitSkin(HINSTANCE instance) {
    // Needs cfgInitialize first, because querying an unregistered setting raises an exception. The
    // query returns a reference that is released once the skin has read the name.
    PMX_STRING theme = cfgQueryString(L"Theme");
    skins_InitModule(instance, rtlGetStringOrDefault(theme, L"blue"));
    if (theme) ObrtlDereferenceObject(theme);
}

void ShowAtStart(CMainFrame& frame, int showCommand) {
    // The show option wins over hidden. With neither set, the window stays as CreateEx left it.
    if (g_startupOptions.show) {
        frame.ShowWindow(showCommand);
        frame.CenterWindow();
    } else if (g_startupOptions.hidden) {
        frame.ShowWindow(SW_HIDE);
    }
}

// Creates the thread's message queue before anything may post to it.
void CreateMessageQueue() {
    MSG message;
    PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    DefWindowProcW(nullptr, 0, 0, 0);
}

void RunStatisticsMode() {
    rtlInitializeBaseLibrary();
    net_init_networklibrary(nullptr);
    ReportInstallBehavior(g_startupOptions.statisticsAction);
    Sleep(kStatisticsLingerMs);
    net_term_networklibrary();
    rtlTerminatedBaseLibrary();
}

void RunGuiMode(HINSTANCE instance, int showCommand) {
    rtlInitializeBaseLibrary();
    // Registered before the library starts, so the observer is in place for the first process
    // event.
    schedObserverRegister(SCHED_CHANNEL_PROCESS, ProcessTreeObserverProc);
    // The data files are looked for before the scheduling core may write its own.
    const bool firstRun = IsFirstRun();
    schedStartupLibrary(instance, 1);
    // The question was answered before startup, but the report waits until the library is running.
    if (firstRun) ReportFirstRun();
    ReportStart(g_startupOptions.launchMode);
    Run(instance, showCommand);
    ReportExit(g_startupOptions.launchMode);
    schedCleanupLibrary();
}

}  // namespace

bool RegisterTorvaneDialogClass(HINSTANCE instance) {
    WNDCLASSW existing;
    // A class that is already registered counts as success, so repeated calls do no harm.
    if (GetClassInfoW(instance, kDialogClassName, &existing)) return true;
    WNDCLASSW dialog;
    if (!GetClassInfoW(nullptr, L"#32770", &dialog)) return false;
    // Just the instance and the name change. The window procedure and the extra window bytes stay
    // those of the system class, which dialog handling depends on.
    dialog.hInstance = instance;
    dialog.lpszClassName = kDialogClassName;
    return RegisterClassW(&dialog) != 0;
}

int Run(HINSTANCE instance, int showCommand) {
    StartGdiplusOnce();
    if (FAILED(g_module.Init(nullptr, instance))) return 0;
    InitCommonControlClasses();
    RegisterTorvaneDialogClass(instance);
    InitShellFileIcons();
    cfgInitialize();
    InitSkin(instance);

    WTL::CMessageLoop loop;
    g_module.AddMessageLoop(&loop);
    auto* frame = new CMainFrame;
    // Without a window no loop may start, since nothing would end it; the frame is deleted here
    // instead.
    if (!frame->CreateEx()) {
        delete frame;
        g_module.RemoveMessageLoop();
        return 0;
    }
    SetMainWindow(frame->m_hWnd);
    ShowAtStart(*frame, showCommand);

    int exitCode = loop.Run();
    g_module.RemoveMessageLoop();
    g_module.Term();
    // Saved after the loop, so changes made while the window was open are included.
    cfgSave();
    delete frame;
    return exitCode;
}

int RunProgram(HINSTANCE instance, int showCommand) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    OleInitialize(nullptr);
    CreateMessageQueue();
    InstallCrashReporter();
    ParseCommandLine();

    // Statistics mode is decided before the single-instance test, so it also runs beside an open
    // instance. Otherwise the test is made even when the gui option is off, because it stands
    // first in the condition.
    if (g_startupOptions.statisticsMode) {
        RunStatisticsMode();
    } else if (!CheckSingleInstance() && g_startupOptions.gui) {
        RunGuiMode(instance, showCommand);
    }

    UninstallCrashReporter();
    ReleaseSingleInstance();
    OleUninitialize();
    CoUninitialize();
    return 0;
}
