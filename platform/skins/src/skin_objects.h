// The skin's objects by index: pictures drawn once and handed out as copies, shared image lists.
#pragma once

#include <windows.h>

namespace skins {

enum class ObjectKind { None, Bitmap, Icon, ImageList };

ObjectKind KindOfObject(int index);
// A new bitmap or icon for the caller, or the shared image list; NULL when unknown.
HANDLE QueryObject(int index);
// Cell of an engine name in the engine icon strip.
int EngineIconCell(const wchar_t* name);
// Icon for the message box (SkinDialogIcon code) at the given size, caller owns; NULL for none.
HICON CreateDialogIcon(int code, int size);

}  // namespace skins
