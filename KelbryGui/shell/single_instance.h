// One running instance per session: the mutex "Torvane" and the main window class.
#pragma once
#include <windows.h>

// True when another instance runs; its main window, when it has one, has been brought to the
// front. The mutex handle of the only instance is kept until ReleaseSingleInstance.
bool CheckSingleInstance();
void ReleaseSingleInstance();
