#include <mobrelix/mobrelix.h>
extern "C" __declspec(dllexport) LONG coreInitializeCoreLibrary(LONG flags) { return rtlInitializeBaseLibrary() ? 0 : -1; }
