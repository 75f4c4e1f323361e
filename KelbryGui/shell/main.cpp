// Torvane.exe: the program's entry.
#include "shell/run.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
    return RunProgram(instance, showCommand);
}
