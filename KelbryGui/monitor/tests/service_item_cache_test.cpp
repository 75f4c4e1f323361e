// The service-item cache: one entry per item, references held by the cache and by rows, and
// insertion order kept across removals. The items are real ones from exCreateServiceItem.
#include <gtest/gtest.h>

#include "monitor/service_item_cache.h"
#include "system_pages_test_support.h"

using namespace system_pages_test;

namespace {

class GuiServiceItemCache : public testing::Test {
protected:
    static void SetUpTestSuite() { coreInitializeCoreLibrary(-1); }
    void SetUp() override {
        ServiceItemCacheCreate();
        ASSERT_GE(items_.All().size(), 3u) << "the service control manager lists too few services";
        live_ = ServiceItemCacheLiveEntries();
    }
    // The dialogs' windows and the process-data library go before the program ends.
    static void TearDownTestSuite() { coreCleanupCoreLibrary(); }
    void TearDown() override { ServiceItemCacheDestroy(); }
    PEX_SERVICE_ITEM Item(size_t i) const { return items_.All()[i]; }

    ServiceItems items_;
    LONG live_ = 0;
};

// An item of a type that counts its deletions: the cache sees only the object's identity.
LONG g_itemsDeleted = 0;
VOID NTAPI CountDeletion(PVOID, ULONG) { ++g_itemsDeleted; }
PEX_SERVICE_ITEM NewCountedItem() {
    static PMX_OBJECT_TYPE type = ObrtlCreateObjectType(L"CountedServiceItem", CountDeletion);
    PVOID item = nullptr;
    if (ObrtlCreateObject(&item, sizeof(EX_SERVICE_ITEM), type) < 0) return nullptr;
    ZeroMemory(item, sizeof(EX_SERVICE_ITEM));
    return static_cast<PEX_SERVICE_ITEM>(item);
}

TEST_F(GuiServiceItemCache, AddingAnItemTwiceGivesOneEntryWithOneReference) {
    PEX_SERVICE_ITEM item = NewCountedItem();
    ASSERT_NE(item, nullptr);
    ServiceItemCacheEntry* first = ServiceItemCacheAdd(item);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ServiceItemCacheAdd(item), first);
    EXPECT_EQ(first->item, item);
    EXPECT_EQ(first->references, 1);
    EXPECT_EQ(ServiceItemCacheList()->Count, 1u);
    EXPECT_EQ(ServiceItemCacheFind(item), first);
    EXPECT_EQ(ServiceItemCacheFind(Item(1)), nullptr);
    EXPECT_EQ(ServiceItemCacheAdd(nullptr), nullptr);
    // The item's own references: the cache's one goes with its entry, and then ours is the last.
    const LONG deleted = g_itemsDeleted;
    ServiceItemCacheRemove(item);
    EXPECT_EQ(g_itemsDeleted, deleted) << "the cache let go of a reference it did not take";
    ObrtlDereferenceObject(item);
    EXPECT_EQ(g_itemsDeleted, deleted + 1) << "the cache kept a reference on the item";
}

TEST_F(GuiServiceItemCache, RemovingAnUnknownItemDoesNothing) {
    ServiceItemCacheAdd(Item(0));
    ServiceItemCacheRemove(Item(1));
    ServiceItemCacheRemove(nullptr);
    EXPECT_EQ(ServiceItemCacheList()->Count, 1u);
    EXPECT_EQ(ServiceItemCacheLiveEntries(), live_ + 1);
}

TEST_F(GuiServiceItemCache, WalkAfterRemovalsKeepsTheOrderOfAdding) {
    for (size_t i = 0; i < 3; ++i) ServiceItemCacheAdd(Item(i));
    ServiceItemCacheRemove(Item(1));
    PMX_LIST entries = ServiceItemCacheList();
    ASSERT_EQ(entries->Count, 2u);
    EXPECT_EQ(static_cast<ServiceItemCacheEntry*>(entries->Items[0])->item, Item(0));
    EXPECT_EQ(static_cast<ServiceItemCacheEntry*>(entries->Items[1])->item, Item(2));
    // A removed item comes back as a new entry at the end.
    ServiceItemCacheAdd(Item(1));
    EXPECT_EQ(static_cast<ServiceItemCacheEntry*>(entries->Items[2])->item, Item(1));
}

// Each page's row holds its own reference: the entry outlives the cache's removal until the
// last row lets go, and the item with it.
TEST_F(GuiServiceItemCache, AnEntryIsFreedOnlyWhenTheCacheAndEveryRowHaveLetGo) {
    ServiceItemCacheEntry* entry = ServiceItemCacheAdd(Item(0));
    ServiceItemCacheReferenceEntry(entry);  // the services page's row
    ServiceItemCacheReferenceEntry(entry);  // the drivers page's row
    ServiceItemCacheRemove(Item(0));
    EXPECT_EQ(ServiceItemCacheFind(Item(0)), nullptr);
    EXPECT_EQ(entry->item, Item(0));
    EXPECT_EQ(ServiceItemCacheLiveEntries(), live_ + 1);
    ServiceItemCacheReleaseEntry(entry);
    EXPECT_EQ(ServiceItemCacheLiveEntries(), live_ + 1);
    ServiceItemCacheReleaseEntry(entry);
    EXPECT_EQ(ServiceItemCacheLiveEntries(), live_);
}

TEST_F(GuiServiceItemCache, DestroyingTheCacheLeavesRowsTheirEntries) {
    ServiceItemCacheEntry* kept = ServiceItemCacheAdd(Item(0));
    ServiceItemCacheAdd(Item(1));
    ServiceItemCacheReferenceEntry(kept);
    ServiceItemCacheDestroy();
    EXPECT_EQ(ServiceItemCacheList(), nullptr);
    EXPECT_EQ(ServiceItemCacheLiveEntries(), live_ + 1);
    EXPECT_EQ(kept->item, Item(0));
    ServiceItemCacheReleaseEntry(kept);
    EXPECT_EQ(ServiceItemCacheLiveEntries(), live_);
    EXPECT_EQ(ServiceItemCacheAdd(Item(0)), nullptr);  // no cache, nothing kept
}

}  // namespace
