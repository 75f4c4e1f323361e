// The cache of the service items that the scheduling core has reported on channel 2, shared by
// the services and drivers pages (GUI thread only).
//
// An entry holds one reference on its item. The entry itself is counted: the cache holds one
// reference while the entry is in it, and every row that shows the entry holds one more. An
// entry that left the cache therefore stays valid, with its item, until the last row showing
// it is deleted; a page that outlives the cache's removal still finds its row by the item.
#pragma once
#include <kelbrycore/kelbrycore.h>

struct ServiceItemCacheEntry {
    PEX_SERVICE_ITEM item;  // referenced by the entry
    LONG references;
};

// Creates the empty cache (nothing when it exists).
void ServiceItemCacheCreate();
// Drops the cache's reference on every entry it holds, then the table and the list.
void ServiceItemCacheDestroy();

// The entry of the item, or nullptr.
ServiceItemCacheEntry* ServiceItemCacheFind(PEX_SERVICE_ITEM item);
// The item's entry, made (with a reference on the item) and appended when there is none;
// nullptr without a cache, without an item, or when memory runs out.
ServiceItemCacheEntry* ServiceItemCacheAdd(PEX_SERVICE_ITEM item);
// Takes the item's entry out of the cache and drops the cache's reference on it; nothing for
// an item without an entry.
void ServiceItemCacheRemove(PEX_SERVICE_ITEM item);
// Every entry in the order they were added (nullptr without a cache). Walk it, never keep it.
PMX_LIST ServiceItemCacheList();

// A row's reference on an entry.
void ServiceItemCacheReferenceEntry(ServiceItemCacheEntry* entry);
// Drops one reference; the last frees the entry and releases its item.
void ServiceItemCacheReleaseEntry(ServiceItemCacheEntry* entry);
// Entries allocated and not yet freed, in the cache or only held by rows.
LONG ServiceItemCacheLiveEntries();
