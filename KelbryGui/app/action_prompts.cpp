#include "app/action_prompts.h"

#include <mobrelix/mobrelix.h>

const TaskCommonButton kConfirmButtons[2] = {{kButtonConfirm, L"确定"}, {kButtonCancel, L"取消"}};

namespace {

int AskWithTaskDialog(HWND owner, LPCWSTR title, LPCWSTR heading, LPCWSTR content, const TaskCommonButton* buttons,
                      UINT count, int defaultId, int icon) {
    int pressed = 0;
    if (FAILED(TaskCommonDialogDef(owner, GetModuleHandleW(nullptr), title, heading, content, buttons, count,
                                   defaultId, icon, &pressed)))
        return 0;
    return pressed;
}

bool AskWithStatusBox(HWND owner, LPCWSTR text, LONG status, ULONG win32Error) {
    return GuirtlShowContinueStatus(owner, text, status, win32Error) != FALSE;
}

void ReportWithStatusBox(HWND owner, LPCWSTR text, LONG status, ULONG win32Error) {
    GuirtlShowStatus(owner, text, status, win32Error);
}

const ActionPrompts kRealPrompts = {AskWithTaskDialog, AskWithStatusBox, ReportWithStatusBox};
ActionPrompts g_prompts = kRealPrompts;

}  // namespace

const ActionPrompts& CurrentActionPrompts() { return g_prompts; }

ActionPrompts SetActionPrompts(const ActionPrompts* prompts) {
    ActionPrompts previous = g_prompts;
    g_prompts = prompts ? *prompts : kRealPrompts;
    return previous;
}

bool ConfirmAction(HWND owner, LPCWSTR heading, LPCWSTR content, int icon) {
    return g_prompts.ask(owner, L"", heading, content, kConfirmButtons, 2, kButtonCancel, icon) == kButtonConfirm;
}
