// Mobrelix: the runtime library shared by Torvane, Brannock, Kelbrynet and Kelbrycore.
#pragma once
#include <windows.h>

#ifdef MOBRELIX_BUILD
#define MOBRELIX_API extern "C" __declspec(dllexport)
#else
#define MOBRELIX_API extern "C" __declspec(dllimport)
#endif

MOBRELIX_API BOOLEAN rtlInitializeBaseLibrary(void);
MOBRELIX_API VOID rtlTerminatedBaseLibrary(void);
