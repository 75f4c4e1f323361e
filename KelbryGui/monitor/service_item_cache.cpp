/*
 * Keeps one counted entry per service item, reachable through a hashtable keyed by the item's
 * address and through a list that preserves insertion order. Adding puts an entry into both
 * containers or into neither, and removal takes it out of both before the cache's reference is
 * dropped. The entry is freed by whichever holder releases last, the cache or a row. The
 * containers have no lock, so calls that touch them must stay on one thread.
 */
#include "monitor/service_item_cache.h"

namespace {

constexpr ULONG kInitialCapacity = 100;

PMX_HASHTABLE g_table;  // entries: ServiceItemCacheEntry*
PMX_LIST g_entries;     // in the order they were added
LONG g_liveEntries;

// The table stores entry pointers, so both arguments are addresses of such pointers. Items match
// by address, never by name or content.
BOOLEAN NTAPI ServiceItemCacheEqual(PVOID a, PVOID b) {
    return (*static_cast<ServiceItemCacheEntry**>(a))->item == (*static_cast<ServiceItemCacheEntry**>(b))->item;
}

ULONG NTAPI ServiceItemCacheHash(PVOID entry) {
    const ULONG_PTR address = reinterpret_cast<ULONG_PTR>((*static_cast<ServiceItemCacheEntry**>(entry))->item);
    // The upper half of the address is folded into the lower before hashing: 0x0000000100000010
    // gives 0x10 ^ 0x1 = 0x11. Widening to ULONG64 first keeps the shift by 32 defined in a 32-bit
    // build, where it yields 0.
    return rtlHashInt32(static_cast<ULONG>(address ^ (static_cast<ULONG64>(address) >> 32)));
}

// The stored pointer of the item's entry, or nullptr: the table is searched with a probe entry.
ServiceItemCacheEntry** Lookup(PEX_SERVICE_ITEM item) {
    if (g_table == nullptr || item == nullptr) return nullptr;
    // The probe lives on the stack and only its item is read by the callbacks, so its count of 0
    // plays no part and it must never be released.
    ServiceItemCacheEntry probe = {item, 0};
    ServiceItemCacheEntry* key = &probe;
    return static_cast<ServiceItemCacheEntry**>(rtlFindEntryHashtable(g_table, &key));
}

}  // namespace

void ServiceItemCacheCreate() {
    if (g_table != nullptr) return;
    g_table = rtlCreateHashtable(sizeof(ServiceItemCacheEntry*), ServiceItemCacheEqual, ServiceItemCacheHash,
                                 kInitialCapacity);
    g_entries = rtlCreatePointerList(kInitialCapacity);
    // Both containers exist or neither does; the other functions rely on this and test g_table
    // alone.
    if (g_table == nullptr || g_entries == nullptr) {
        ObrtlDereferenceObject(g_table);
        ObrtlDereferenceObject(g_entries);
        g_table = nullptr;
        g_entries = nullptr;
    }
}

void ServiceItemCacheDestroy() {
    if (g_table == nullptr) return;
    PMX_LIST entries = g_entries;
    PMX_HASHTABLE table = g_table;
    // The globals are cleared before the releases, so the cache already counts as absent while
    // entries go. An entry with one row left drops from 2 references to 1 and survives.
    g_entries = nullptr;
    g_table = nullptr;
    for (ULONG i = 0; i < entries->Count; ++i)
        ServiceItemCacheReleaseEntry(static_cast<ServiceItemCacheEntry*>(entries->Items[i]));
    ObrtlDereferenceObject(entries);
    ObrtlDereferenceObject(table);
}

ServiceItemCacheEntry* ServiceItemCacheFind(PEX_SERVICE_ITEM item) {
    ServiceItemCacheEntry** stored = Lookup(item);
    return stored != nullptr ? *stored : nullptr;
}

ServiceItemCacheEntry* ServiceItemCacheAdd(PEX_SERVICE_ITEM item) {
    if (g_table == nullptr || item == nullptr) return nullptr;
    // A second add of the same item returns the existing entry and takes no further reference,
    // which lets both pages handle the same added event.
    if (ServiceItemCacheEntry* existing = ServiceItemCacheFind(item)) return existing;
    auto* entry = static_cast<ServiceItemCacheEntry*>(rtlAllocate(sizeof(ServiceItemCacheEntry)));
    if (entry == nullptr) return nullptr;
    entry->item = item;
    entry->references = 1;  // the cache's
    InterlockedIncrement(&g_liveEntries);
    if (!rtlAddItemList(g_entries, entry)) {
        InterlockedDecrement(&g_liveEntries);
        rtlFree(entry);
        return nullptr;
    }
    if (rtlAddEntryHashtable(g_table, &entry) == nullptr) {
        // Undoes the append above: the new entry is still the last one in the list.
        rtlRemoveItemList(g_entries, g_entries->Count - 1);
        InterlockedDecrement(&g_liveEntries);
        rtlFree(entry);
        return nullptr;
    }
    // The item is referenced only after both insertions succeeded, so the failure paths above can
    // free the entry without releasing the item.
    ObrtlReferenceObject(item);
    return entry;
}

void ServiceItemCacheRemove(PEX_SERVICE_ITEM item) {
    ServiceItemCacheEntry* entry = ServiceItemCacheFind(item);
    if (entry == nullptr) return;
    // The table compares through entry->item, so the entry must still be alive here; the cache's
    // reference is dropped last for that reason.
    rtlRemoveEntryHashtable(g_table, &entry);
    ULONG index = rtlFindItemList(g_entries, entry);
    if (index != MX_LIST_NOT_FOUND) rtlRemoveItemList(g_entries, index);
    ServiceItemCacheReleaseEntry(entry);
}

PMX_LIST ServiceItemCacheList() { return g_entries; }

void ServiceItemCacheReferenceEntry(ServiceItemCacheEntry* entry) {
    if (entry != nullptr) InterlockedIncrement(&entry->references);
}

void ServiceItemCacheReleaseEntry(ServiceItemCacheEntry* entry) {
    if (entry == nullptr || InterlockedDecrement(&entry->references) != 0) return;
    ObrtlDereferenceObject(entry->item);
    rtlFree(entry);
    InterlockedDecrement(&g_liveEntries);
}

LONG ServiceItemCacheLiveEntries() { return g_liveEntries; }
