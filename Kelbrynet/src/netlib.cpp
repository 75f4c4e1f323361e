/*
 * Exports a C entry point that reports base library start-up as 1 or 0.
 */
#include <mobrelix/mobrelix.h>
extern "C" __declspec(dllexport) int net_init_networklibrary(void* callback) { return rtlInitializeBaseLibrary() ? 1 : 0; }
