// The web search of the services, drivers and history pages and their detail dialogs, opened
// in the browser through the shell effects.
#pragma once
#include <windows.h>

// The web search for a text, through the percent-encoding address builder; nothing for NULL.
void SearchTextOnWeb(LPCWSTR text);
