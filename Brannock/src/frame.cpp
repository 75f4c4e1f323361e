#include <mobrelix/mobrelix.h>
extern "C" int net_init_networklibrary(void* callback);
extern "C" LONG coreInitializeCoreLibrary(LONG flags);
extern "C" __declspec(dllexport) int schedStartupLibrary(HINSTANCE instance, int flags) {
    return coreInitializeCoreLibrary(-1) == 0 && net_init_networklibrary(nullptr);
}
