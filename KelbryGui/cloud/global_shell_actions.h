// What the global scan windows ask of the shell: open an address in the browser, show a file
// in Explorer and hand a file to the single-file scan. Tests answer them through
// SetGlobalShellActions.
#pragma once
#include <windows.h>

struct GlobalShellActions {
    void (*openAddress)(LPCWSTR address);           // the browser
    void (*exploreFile)(HWND owner, LPCWSTR path);  // Explorer with the file selected
    void (*scanFile)(LPCWSTR path);                 // the single-file cloud scan
};

const GlobalShellActions& CurrentGlobalShellActions();
// Replaces the actions (NULL restores the real ones). Returns the previous ones.
GlobalShellActions SetGlobalShellActions(const GlobalShellActions* actions);

// The web search for a text and the engine-information page of an engine, each opened in the
// browser; nothing for an empty text.
void OpenWebSearch(LPCWSTR text);
void OpenEngineInformation(LPCWSTR engine);
// Explorer on a path of at most 259 characters (longer paths are cut); nothing when empty.
void ExploreFile(HWND owner, LPCWSTR path);
