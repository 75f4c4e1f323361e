// The skinned message box.
#pragma once

#include <skins/skins.h>

namespace skins {

HRESULT ShowTaskDialog(HWND owner, HINSTANCE instance, LPCWSTR title, LPCWSTR heading, LPCWSTR content,
                       const TaskCommonButton* buttons, UINT count, int default_id, int icon, int* pressed);

}  // namespace skins
