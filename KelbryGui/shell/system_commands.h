// The tray menu's window and power commands (1018-1026).
#pragma once
#include <windows.h>

// Carries out a tray command for the main window: show, hide, exit, or one of the power
// actions behind its confirmation. Nothing when the window does not exist.
void ExecuteSystemCommand(HWND window, UINT command);

// One power action: asks, then acts; a failure is reported. True when it was done.
bool RunPowerAction(HWND owner, UINT command);

// The power actions by name (the tray commands 1021-1026).
bool LockComputer(HWND owner);
bool LogOffComputer(HWND owner);
bool StandbyComputer(HWND owner);
bool HibernateComputer(HWND owner);
bool RestartComputer(HWND owner);
bool ShutDownComputer(HWND owner);

// The system call behind a power command. It returns a status (negative: failure) and, for the
// Win32 calls, leaves the error in GetLastError. Tests replace it; returns the previous one.
typedef LONG (*PowerCall)();
PowerCall ReplacePowerCall(UINT command, PowerCall call);
