#include <windows.h>
#include <mobrelix/mobrelix.h>

extern "C" int schedStartupLibrary(HINSTANCE instance, int flags);

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    rtlInitializeBaseLibrary();
    return schedStartupLibrary(instance, 1) ? 0 : 1;
}
