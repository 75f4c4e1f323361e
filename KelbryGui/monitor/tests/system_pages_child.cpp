// A short-lived program for the history tests: it stays for the milliseconds given, then ends.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    Sleep(argc > 1 ? static_cast<DWORD>(wcstoul(argv[1], nullptr, 10)) : 1000);
    return 0;
}
