// What the views open in the shell through the shell effects (app/shell_effects.h): the web
// search, the engine-information page and Explorer.
#pragma once
#include <windows.h>

// The web search for a text, opened in the browser; nothing for NULL.
void SearchTextOnWeb(LPCWSTR text);
// The same, and nothing for an empty text either.
void OpenWebSearch(LPCWSTR text);
// The engine-information page of an engine, opened in the browser; nothing for an empty name.
void OpenEngineInformation(LPCWSTR engine);
// Explorer on a path of at most 259 characters (longer paths are cut); nothing when empty.
void ExploreFile(HWND owner, LPCWSTR path);
