// What the global scan windows open in the shell: the web search, the engine-information page
// and Explorer, each through the shell effects (app/shell_effects.h).
#pragma once
#include <windows.h>

// The web search for a text and the engine-information page of an engine, each opened in the
// browser; nothing for an empty text.
void OpenWebSearch(LPCWSTR text);
void OpenEngineInformation(LPCWSTR engine);
// Explorer on a path of at most 259 characters (longer paths are cut); nothing when empty.
void ExploreFile(HWND owner, LPCWSTR path);
