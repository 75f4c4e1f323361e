// What the services, drivers and history pages and their detail dialogs do outside the
// program: open an address in the browser, show a file in Explorer, hand a file to the
// single-file cloud scan and copy a text. Tests answer them through SetSystemPageActions.
#pragma once
#include <windows.h>

struct SystemPageActions {
    void (*openAddress)(LPCWSTR address);
    void (*exploreFile)(HWND owner, LPCWSTR path);
    void (*scanFile)(LPCWSTR path);
    void (*copyText)(HWND owner, LPCWSTR text, ULONG capacity);
};

const SystemPageActions& CurrentSystemPageActions();
// Replaces the actions (NULL restores the real ones). Returns the previous ones.
SystemPageActions SetSystemPageActions(const SystemPageActions* actions);

// The web search for a text, through the percent-encoding address builder.
void SearchTextOnWeb(LPCWSTR text);
