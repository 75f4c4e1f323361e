// The number of GDI objects this process holds, for tests that check that repaints and
// windows give back what they take.
#pragma once
#include <windows.h>

// Windows counts them for us. Wine answers GetGuiResources with 0, but it accepts a handle
// by its table index alone (no generation in the high word), so the live objects can be
// counted by asking for the type of every index. Icons show up through their bitmaps.
inline DWORD CountGdiObjects() {
    const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (counted != 0) return counted;
    DWORD live = 0;
    for (ULONG_PTR index = 1; index < 0x10000; ++index)
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++live;
    return live;
}
