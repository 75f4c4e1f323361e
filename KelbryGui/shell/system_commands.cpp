#include "shell/system_commands.h"

#include "app/action_prompts.h"
#include "app/commands.h"
#include "app/shell_effects.h"

namespace {

// Tells where a failed call leaves its cause: in the thread's last error or in the returned status
// itself.
enum class FailureCode { Win32Error, NtStatus };

struct PowerAction {
    UINT command;
    LPCWSTR heading;
    LPCWSTR content;
    int icon;
    PowerCall call;
    LPCWSTR failureText;
    FailureCode failureCode;
};

// Restart, shut-down and the sleep states need the shutdown privilege in the token.
void EnableShutdownPrivilege() {
    HANDLE token = nullptr;
    // A failure here is not passed on; the power call that follows is still made, and its result
    // decides what is reported.
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid))
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    CloseHandle(token);
}

// The -1 only marks the failure; the cause stays in GetLastError, so nothing that could change it
// should run before RunPowerAction reads it.
LONG Win32Result(BOOL ok) { return ok ? 0 : -1; }

// ntdll's power call; not in the SDK headers we build with.
typedef LONG(NTAPI* NtInitiatePowerActionFn)(POWER_ACTION, SYSTEM_POWER_STATE, ULONG, BOOLEAN);

LONG InitiatePowerAction(POWER_ACTION action) {
    auto fn = reinterpret_cast<NtInitiatePowerActionFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtInitiatePowerAction")));
    // As a LONG this value is negative, so RunPowerAction reports it like a status returned by the
    // call itself.
    if (!fn) return (LONG)0xC0000002;  // STATUS_NOT_IMPLEMENTED
    EnableShutdownPrivilege();
    return fn(action, PowerSystemSleeping1, 0, FALSE);
}

LONG Lock() { return Win32Result(LockWorkStation()); }
LONG LogOff() { return Win32Result(ExitWindowsEx(EWX_LOGOFF, 0)); }
LONG Standby() { return InitiatePowerAction(PowerActionSleep); }
LONG Hibernate() { return InitiatePowerAction(PowerActionHibernate); }
LONG Restart() {
    EnableShutdownPrivilege();
    return Win32Result(ExitWindowsEx(EWX_REBOOT, 0));
}
LONG ShutDown() {
    EnableShutdownPrivilege();
    return Win32Result(ExitWindowsEx(EWX_POWEROFF, 0));
}

PowerAction g_powerActions[] = {
    {ID_TRAY_LOCK, L"提示！", L"锁定操作将使计算机进入系统登录界面。\r\n您确定要锁定您的计算机吗?", 0x40, Lock,
     L"锁定计算机失败", FailureCode::Win32Error},
    {ID_TRAY_LOGOFF, L"警告！",
     L"注销操作将会关闭您所有的程序，重新回到WINDOWS登录界面，让您重新选择用户使用WINDOWS。\r\n您确定要注销您的计算机吗"
     L"?",
     0x30, LogOff, L"注销失败", FailureCode::Win32Error},
    {ID_TRAY_STANDBY, L"警告！",
     L"待机是系统将当前状态保存于内存中，然后退出系统，此时电脑的电源消耗降低，仅维持CPU、内存和硬盘最低限度的运行，网"
     L"络连接将会被切断。\r\n注意：待机会根据您的电源使用方案而有不同的关闭硬盘、显示器的操作。 您确定要待机吗?",
     0x30, Standby, L"待机失败", FailureCode::NtStatus},
    {ID_TRAY_HIBERNATE, L"提示！",
     L"休眠是系统将当前状态保存于硬盘中而不是内存中，然后关闭计算机，比待机状态耗费的电能更少。\r\n您确定要休眠您的计算"
     L"机吗?",
     0x40, Hibernate, L"休眠失败", FailureCode::NtStatus},
    {ID_TRAY_RESTART, L"警告！",
     L"重启将在保存对系统的设置和修改后，关闭您的电脑并立即重新启动。\r\n您确定要重新启动您的计算机吗?", 0x30, Restart,
     L"重启计算机失败", FailureCode::Win32Error},
    {ID_TRAY_SHUTDOWN, L"警告！", L"关闭操作将关闭当前所有应用程序并切断电源!\r\n您确定要关闭您的计算机吗?", 0x30,
     ShutDown, L"关机失败", FailureCode::Win32Error},
};

// The result points into the table, not to a copy, so what ReplacePowerCall writes through it
// takes effect at the next RunPowerAction. An id without a row gives null.
PowerAction* FindPowerAction(UINT command) {
    for (PowerAction& action : g_powerActions)
        if (action.command == command) return &action;
    return nullptr;
}

}  // namespace

bool RunPowerAction(HWND owner, UINT command) {
    PowerAction* action = FindPowerAction(command);
    if (!action || !ConfirmAction(owner, action->heading, action->content, action->icon)) return false;
    SetLastError(0);
    LONG status = action->call();
    if (status >= 0) return true;
    if (action->failureCode == FailureCode::NtStatus)
        CurrentShellEffects().prompts.report(owner, action->failureText, status, 0);
    else CurrentShellEffects().prompts.report(owner, action->failureText, 0, GetLastError());
    return false;
}

bool LockComputer(HWND owner) { return RunPowerAction(owner, ID_TRAY_LOCK); }
bool LogOffComputer(HWND owner) { return RunPowerAction(owner, ID_TRAY_LOGOFF); }
bool StandbyComputer(HWND owner) { return RunPowerAction(owner, ID_TRAY_STANDBY); }
bool HibernateComputer(HWND owner) { return RunPowerAction(owner, ID_TRAY_HIBERNATE); }
bool RestartComputer(HWND owner) { return RunPowerAction(owner, ID_TRAY_RESTART); }
bool ShutDownComputer(HWND owner) { return RunPowerAction(owner, ID_TRAY_SHUTDOWN); }

PowerCall ReplacePowerCall(UINT command, PowerCall call) {
    PowerAction* action = FindPowerAction(command);
    if (!action) return nullptr;
    PowerCall previous = action->call;
    action->call = call;
    return previous;
}

void ExecuteSystemCommand(HWND window, UINT command) {
    if (!IsWindow(window)) return;
    switch (command) {
        case ID_TRAY_SHOW:
            ShowWindow(window, SW_SHOW);
            SetForegroundWindow(window);
            break;
        case ID_TRAY_HIDE:
            ShowWindow(window, SW_HIDE);
            break;
        case ID_TRAY_EXIT:
            PostMessageW(window, WM_CLOSE, 0, 0);
            break;
        default:
            RunPowerAction(window, command);
            break;
    }
}
