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
    static void TearDownTestSuite() {
        coreCleanupCoreLibrary();
    }
    void TearDown() override { ServiceItemCacheDestroy(); }
    PEX_SERVICE_ITEM Item(size_t i) const { return items_.All()[i]; }

    ServiceItems items_;
    LONG live_ = 0;
};

TEST_F(GuiServiceItemCache, AddingAnItemTwiceGivesOneEntryWithOneReference) {
    ServiceItemCacheEntry* first = ServiceItemCacheAdd(Item(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ServiceItemCacheAdd(Item(0)), first);
    EXPECT_EQ(first->item, Item(0));
    EXPECT_EQ(first->references, 1);
    EXPECT_EQ(ServiceItemCacheList()->Count, 1u);
    EXPECT_EQ(ServiceItemCacheFind(Item(0)), first);
    EXPECT_EQ(ServiceItemCacheFind(Item(1)), nullptr);
    EXPECT_EQ(ServiceItemCacheAdd(nullptr), nullptr);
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
