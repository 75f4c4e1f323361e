// Test program: "GlobalScanChild.exe [dll]" loads the DLL when one is named, then waits, so that
// a test has a running program (and module) of its own files.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc > 1) LoadLibraryW(argv[1]);
    Sleep(300000);
    return 0;
}
