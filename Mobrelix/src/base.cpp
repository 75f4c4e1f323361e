#include <mobrelix/mobrelix.h>

static LONG g_startCount;

MOBRELIX_API BOOLEAN rtlInitializeBaseLibrary(void) {
    InterlockedIncrement(&g_startCount);
    return TRUE;
}

MOBRELIX_API VOID rtlTerminatedBaseLibrary(void) {
    InterlockedDecrement(&g_startCount);
}
