// The standard buttons of the questions that the actions ask. The questions and reports
// themselves go through the shell effects (app/shell_effects.h: ask, askToContinue, report).
#pragma once
#include <windows.h>
#include <skins/skins.h>

// The two buttons of every question.
extern const TaskCommonButton kConfirmButtons[2];  // {1, "确定"}, {8, "取消"}
constexpr int kButtonConfirm = 1;
constexpr int kButtonCancel = 8;

// Asks with the standard buttons ("确定" first, "取消" the default); true for "确定".
bool ConfirmAction(HWND owner, LPCWSTR heading, LPCWSTR content, int icon);
