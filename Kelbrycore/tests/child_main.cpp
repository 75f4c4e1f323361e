// A process for the tests to start and end. It signals the event named by its last argument
// once it runs (its modules are loaded by then) and waits until it is killed (at most a minute).
#include <windows.h>
#include <shellapi.h>

int main() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv && argc > 1) {
        if (HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[argc - 1])) {
            SetEvent(ready);
            CloseHandle(ready);
        }
    }
    Sleep(60000);
    return 0;
}
