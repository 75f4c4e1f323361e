// Library start and stop, and the process-wide heap.
#include <mobrelix/mobrelix.h>

static volatile LONG g_startCount;

MOBRELIX_API BOOLEAN rtlInitializeBaseLibrary(void) {
    // Nothing needs setting up eagerly: every part initialises itself on first use,
    // so repeated starts from any module only count.
    InterlockedIncrement(&g_startCount);
    return TRUE;
}

MOBRELIX_API VOID rtlTerminatedBaseLibrary(void) {
    // Objects and blocks may outlive a stop (other modules still hold them), so a stop
    // releases nothing; it only balances the count and never lets it go negative.
    LONG count;
    do {
        count = g_startCount;
        if (count <= 0) return;
    } while (InterlockedCompareExchange(&g_startCount, count - 1, count) != count);
}

static HANDLE Heap() {
    static HANDLE heap = GetProcessHeap();
    return heap;
}

MOBRELIX_API PVOID rtlAllocate(SIZE_T Size) { return HeapAlloc(Heap(), 0, Size); }

MOBRELIX_API PVOID rtlReAllocate(PVOID Memory, SIZE_T Size) {
    if (!Memory) return rtlAllocate(Size);
    return HeapReAlloc(Heap(), 0, Memory, Size);
}

MOBRELIX_API PVOID rtlAllocateCopy(const VOID* Data, SIZE_T Size) {
    if (!Data) return nullptr;
    PVOID copy = rtlAllocate(Size);
    if (copy) memcpy(copy, Data, Size);
    return copy;
}

MOBRELIX_API VOID rtlFree(PVOID Memory) {
    if (Memory) HeapFree(Heap(), 0, Memory);
}
