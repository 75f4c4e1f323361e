// Growable pointer lists.
#include <mobrelix/mobrelix.h>

namespace {

VOID NTAPI DeleteList(PVOID object, ULONG) { rtlFree(static_cast<PMX_LIST>(object)->Items); }

PMX_OBJECT_TYPE ListType() {
    // Made by the first call; concurrent first calls wait for that one initialisation.
    static PMX_OBJECT_TYPE type = ObrtlCreateObjectType(L"List", DeleteList);
    return type;
}

PMX_LIST CreateList(ULONG capacity) {
    if (capacity == 0) capacity = 1;
    PVOID body;
    if (ObrtlCreateObject(&body, sizeof(MX_LIST), ListType()) < 0) return nullptr;
    auto list = static_cast<PMX_LIST>(body);
    list->Count = 0;
    list->AllocatedCount = capacity;
    list->Items = static_cast<PVOID*>(rtlAllocate(SIZE_T(capacity) * sizeof(PVOID)));
    if (!list->Items) {
        list->AllocatedCount = 0;
        ObrtlDereferenceObject(list);
        return nullptr;
    }
    return list;
}

// Makes room for `extra` more items, doubling so that appends stay amortised O(1).
bool Reserve(PMX_LIST list, ULONG extra) {
    if (extra > 0xFFFFFFF0u - list->Count) return false;
    ULONG needed = list->Count + extra;
    if (needed <= list->AllocatedCount) return true;
    ULONG capacity = list->AllocatedCount ? list->AllocatedCount : 1;
    while (capacity < needed) capacity = capacity > 0x7FFFFFFFu ? needed : capacity * 2;
    auto items = static_cast<PVOID*>(rtlReAllocate(list->Items, SIZE_T(capacity) * sizeof(PVOID)));
    if (!items) return false;
    list->Items = items;
    list->AllocatedCount = capacity;
    return true;
}

}  // namespace

MOBRELIX_API PMX_LIST rtlCreateList(ULONG InitialCapacity) { return CreateList(InitialCapacity); }

MOBRELIX_API PMX_LIST rtlCreatePointerList(ULONG InitialCapacity) { return CreateList(InitialCapacity); }

MOBRELIX_API BOOLEAN rtlAddItemList(PMX_LIST List, PVOID Item) {
    if (!List || !Reserve(List, 1)) return FALSE;
    List->Items[List->Count++] = Item;
    return TRUE;
}

MOBRELIX_API BOOLEAN rtlAddItemsList(PMX_LIST List, PVOID* Items, ULONG Count) {
    if (!List || (!Items && Count) || !Reserve(List, Count)) return FALSE;
    if (Count) memcpy(List->Items + List->Count, Items, SIZE_T(Count) * sizeof(PVOID));
    List->Count += Count;
    return TRUE;
}

MOBRELIX_API ULONG rtlFindItemList(PMX_LIST List, PVOID Item) {
    if (!List) return MX_LIST_NOT_FOUND;
    for (ULONG i = 0; i < List->Count; i++) {
        if (List->Items[i] == Item) return i;
    }
    return MX_LIST_NOT_FOUND;
}

MOBRELIX_API BOOLEAN rtlRemoveItemList(PMX_LIST List, ULONG Index) {
    if (!List || Index >= List->Count) return FALSE;
    memmove(List->Items + Index, List->Items + Index + 1, SIZE_T(List->Count - Index - 1) * sizeof(PVOID));
    List->Count--;
    return TRUE;
}

MOBRELIX_API VOID rtlClearList(PMX_LIST List) {
    if (List) List->Count = 0;
}
