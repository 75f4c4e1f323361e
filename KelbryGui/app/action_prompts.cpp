#include "app/action_prompts.h"

#include "app/shell_effects.h"

const TaskCommonButton kConfirmButtons[2] = {{kButtonConfirm, L"确定"}, {kButtonCancel, L"取消"}};

bool ConfirmAction(HWND owner, LPCWSTR heading, LPCWSTR content, int icon) {
    return CurrentShellEffects().prompts.ask(owner, L"", heading, content, kConfirmButtons, 2, kButtonCancel, icon) ==
           kButtonConfirm;
}
