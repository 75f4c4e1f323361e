// The questions and reports of the process and power actions. The real prompts are the
// skinned message box and Mobrelix's status boxes; tests answer them through SetActionPrompts.
#pragma once
#include <windows.h>
#include <skins/skins.h>

struct ActionPrompts {
    // The task dialog: returns the id of the pressed button (0 when closed without one).
    int (*ask)(HWND owner, LPCWSTR title, LPCWSTR heading, LPCWSTR content, const TaskCommonButton* buttons,
               UINT count, int defaultId, int icon);
    // A failure with the choice to go on: true when the user goes on.
    bool (*askToContinue)(HWND owner, LPCWSTR text, LONG status, ULONG win32Error);
    // A failure report.
    void (*report)(HWND owner, LPCWSTR text, LONG status, ULONG win32Error);
};

const ActionPrompts& CurrentActionPrompts();
// Replaces the prompts (NULL restores the real ones). Returns the previous ones.
ActionPrompts SetActionPrompts(const ActionPrompts* prompts);

// The two buttons of every question.
extern const TaskCommonButton kConfirmButtons[2];  // {1, "确定"}, {8, "取消"}
constexpr int kButtonConfirm = 1;
constexpr int kButtonCancel = 8;

// Asks with the standard buttons ("确定" first, "取消" the default); true for "确定".
bool ConfirmAction(HWND owner, LPCWSTR heading, LPCWSTR content, int icon);
