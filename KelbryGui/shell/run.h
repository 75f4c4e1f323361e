// The run routine of the GUI and the whole life of the program from its entry on.
#pragma once
#include <windows.h>

// The GUI libraries, the settings, the skin, the main window and its message loop; the settings
// are saved after the loop. Returns the loop's exit code, 0 when the module or the main window
// could not be started.
int Run(HINSTANCE instance, int showCommand);

// Registers the dialog class "TorvaneDialog", a copy of the system's "#32770" that the
// program's dialog templates name. True when the class exists afterwards.
bool RegisterTorvaneDialogClass(HINSTANCE instance);

// Everything wWinMain does, in order: COM and OLE, the thread's queue, crash reporter, command
// line, then statistics mode, a second instance, or GUI mode with the scheduling core around
// Run. Returns 0 in every mode.
int RunProgram(HINSTANCE instance, int showCommand);
