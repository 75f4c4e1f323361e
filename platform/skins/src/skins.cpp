// The exports of skins.dll.
#include <skins/skins.h>

#include "skin_dialog.h"
#include "skin_objects.h"
#include "skin_scrollbar.h"
#include "skin_theme.h"

namespace {
// Set by skins_InitModule before the theme name is looked at, so it is kept even when that call
// returns FALSE.
HINSTANCE g_client_instance = nullptr;
}

extern "C" {

// FALSE means the name was null or not "blue" in any letter case. Nothing is switched either way:
// colours, fonts and texts are looked up by index alone, so the other exports answer the same
// after a FALSE.
SKINS_API BOOL WINAPI skins_InitModule(HINSTANCE instance, LPCWSTR theme) {
    g_client_instance = instance;
    return skins::SelectTheme(theme) ? TRUE : FALSE;
}

SKINS_API COLORREF WINAPI skins_Querycolor(int index) { return skins::ThemeColor(index); }

SKINS_API HANDLE WINAPI skins_Queryobject(int index) { return skins::QueryObject(index); }

SKINS_API HFONT WINAPI skins_QueryFont(int index) { return skins::ThemeFont(index); }

SKINS_API LPCWSTR WINAPI skins_QueryLangString(int index) { return skins::ThemeText(index); }

SKINS_API int WINAPI skins_QuerySoftIcon(LPCWSTR engineName) { return skins::EngineIconCell(engineName); }

SKINS_API BOOL WINAPI skins_EnableScrollbar(HWND window) {
    return skins::EnableSkinnedScrollbars(window) ? TRUE : FALSE;
}

SKINS_API HRESULT WINAPI TaskCommonDialogDef(HWND owner, HINSTANCE instance, LPCWSTR title, LPCWSTR heading,
                                             LPCWSTR content, const TaskCommonButton* buttons, UINT buttonCount,
                                             int defaultId, int icon, int* pressed) {
    // An instance given by the caller wins; the stored one is only the fallback, and is itself
    // null until skins_InitModule has run.
    return skins::ShowTaskDialog(owner, instance ? instance : g_client_instance, title, heading, content, buttons,
                                 buttonCount, defaultId, icon, pressed);
}

}  // extern "C"
