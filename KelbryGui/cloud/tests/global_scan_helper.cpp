// Test module: a DLL that does nothing, loaded by GlobalScanChild.exe.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
