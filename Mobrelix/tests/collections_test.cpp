// Lists, hashtables and simple hashtables.
#include "test_util.h"
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

PVOID P(UINT_PTR v) { return reinterpret_cast<PVOID>(v); }

TEST(MobrelixList, AddFindRemoveClear) {
    Owned<MX_LIST> list(rtlCreateList(1));
    ASSERT_TRUE(list);
    for (UINT_PTR i = 1; i <= 1000; i++) ASSERT_TRUE(rtlAddItemList(list.get(), P(i)));
    EXPECT_EQ(list->Count, 1000u);
    EXPECT_GE(list->AllocatedCount, 1000u);
    PVOID more[] = {P(5000), P(6000)};
    ASSERT_TRUE(rtlAddItemsList(list.get(), more, 2));
    EXPECT_EQ(list->Items[1001], P(6000));

    EXPECT_EQ(rtlFindItemList(list.get(), P(500)), 499u);
    EXPECT_EQ(rtlFindItemList(list.get(), P(99999)), MX_LIST_NOT_FOUND);
    ASSERT_TRUE(rtlRemoveItemList(list.get(), 0));  // shifts the rest down
    EXPECT_EQ(list->Items[0], P(2));
    EXPECT_EQ(list->Count, 1001u);
    EXPECT_FALSE(rtlRemoveItemList(list.get(), 1001));
    rtlClearList(list.get());
    EXPECT_EQ(list->Count, 0u);
    EXPECT_EQ(rtlFindItemList(list.get(), P(2)), MX_LIST_NOT_FOUND);

    EXPECT_FALSE(rtlAddItemList(nullptr, P(1)));
    EXPECT_EQ(rtlFindItemList(nullptr, P(1)), MX_LIST_NOT_FOUND);
    Owned<MX_LIST> pointers(rtlCreatePointerList(0));
    ASSERT_TRUE(pointers);
    EXPECT_TRUE(rtlAddItemList(pointers.get(), P(1)));
}

// Only Key takes part in hashing and equality. A probe therefore needs just its key filled in, and
// two records with the same key are duplicates whatever their other fields hold.
struct Record {
    ULONG Key;
    ULONG Value;
    WCHAR Name[8];
};

// Only four hash codes: every bucket chain holds many entries.
ULONG NTAPI CollidingHash(PVOID entry) { return static_cast<Record*>(entry)->Key % 4; }

BOOLEAN NTAPI RecordEqual(PVOID a, PVOID b) { return static_cast<Record*>(a)->Key == static_cast<Record*>(b)->Key; }

ULONG NTAPI GoodHash(PVOID entry) { return rtlHashInt32(static_cast<Record*>(entry)->Key); }

class MobrelixHashtable : public testing::TestWithParam<MX_HASHTABLE_HASH_FUNCTION> {};

TEST_P(MobrelixHashtable, AddFindRemoveEnumerateWhileGrowing) {
    Owned<struct _MX_HASHTABLE> table(rtlCreateHashtable(sizeof(Record), RecordEqual, GetParam(), 1));
    ASSERT_TRUE(table);
    const ULONG n = 3000;
    for (ULONG k = 0; k < n; k++) {
        Record r = {k, k * 10, L"x"};
        Record* stored = static_cast<Record*>(rtlAddEntryHashtable(table.get(), &r));
        ASSERT_NE(stored, nullptr) << k;
        EXPECT_NE(stored, &r);  // copied in
        r.Value = 0;            // the caller's record is not the table's
    }
    EXPECT_EQ(rtlGetCountHashtable(table.get()), n);

    Record duplicate = {7, 999, L"dup"};
    EXPECT_EQ(rtlAddEntryHashtable(table.get(), &duplicate), nullptr);
    BOOLEAN added = TRUE;
    auto existing = static_cast<Record*>(rtlAddEntryHashtableEx(table.get(), &duplicate, &added));
    ASSERT_NE(existing, nullptr);
    EXPECT_FALSE(added);
    EXPECT_EQ(existing->Value, 70u);  // the first entry stays

    for (ULONG k = 0; k < n; k += 2) {
        Record probe = {k};
        ASSERT_TRUE(rtlRemoveEntryHashtable(table.get(), &probe)) << k;
    }
    Record absent = {n + 5};
    EXPECT_FALSE(rtlRemoveEntryHashtable(table.get(), &absent));
    EXPECT_EQ(rtlFindEntryHashtable(table.get(), &absent), nullptr);
    EXPECT_EQ(rtlGetCountHashtable(table.get()), n / 2);

    for (ULONG k = 0; k < n; k++) {
        Record probe = {k};
        auto found = static_cast<Record*>(rtlFindEntryHashtable(table.get(), &probe));
        if (k % 2 == 0) {
            EXPECT_EQ(found, nullptr) << k;
        } else {
            ASSERT_NE(found, nullptr) << k;
            EXPECT_EQ(found->Value, k * 10);
        }
    }

    // Freed slots are reused; enumeration sees every live entry once.
    for (ULONG k = n; k < n + 100; k++) {
        Record r = {k, k * 10};
        ASSERT_NE(rtlAddEntryHashtable(table.get(), &r), nullptr);
    }
    std::set<ULONG> seen;
    ULONG context = 0;
    PVOID entry;
    while (rtlEnumHashtable(table.get(), &entry, &context))
        EXPECT_TRUE(seen.insert(static_cast<Record*>(entry)->Key).second);
    EXPECT_EQ(seen.size(), n / 2 + 100);
    EXPECT_FALSE(rtlEnumHashtable(table.get(), &entry, &context));  // stays at the end

    // Removing entries while walking is allowed and every entry is still visited once.
    context = 0;
    ULONG visited = 0;
    while (rtlEnumHashtable(table.get(), &entry, &context)) {
        visited++;
        if (static_cast<Record*>(entry)->Key % 3 == 0) rtlRemoveEntryHashtable(table.get(), entry);
    }
    EXPECT_EQ(visited, seen.size());
    for (ULONG key : seen) {
        Record probe = {key};
        EXPECT_EQ(rtlFindEntryHashtable(table.get(), &probe) != nullptr, key % 3 != 0) << key;
    }

    rtlClearHashtable(table.get());
    EXPECT_EQ(rtlGetCountHashtable(table.get()), 0u);
    context = 0;
    EXPECT_FALSE(rtlEnumHashtable(table.get(), &entry, &context));
}

INSTANTIATE_TEST_SUITE_P(Hashes, MobrelixHashtable, testing::Values(CollidingHash, GoodHash));

TEST(MobrelixHashtableArgs, NullArgumentsFail) {
    // No table can be made without an equality function. The calls below pass a valid record, so
    // the null table is the only reason for them to fail.
    EXPECT_EQ(rtlCreateHashtable(4, nullptr, GoodHash, 8), nullptr);
    Record r = {1};
    EXPECT_EQ(rtlAddEntryHashtable(nullptr, &r), nullptr);
    EXPECT_EQ(rtlFindEntryHashtable(nullptr, &r), nullptr);
    EXPECT_FALSE(rtlRemoveEntryHashtable(nullptr, &r));
    ULONG context = 0;
    PVOID entry;
    EXPECT_FALSE(rtlEnumHashtable(nullptr, &entry, &context));
}

TEST(MobrelixSimpleHashtable, ReplacesFindsRemoves) {
    Owned<struct _MX_HASHTABLE> table(rtlCreateSimpleHashtable(20));
    ASSERT_TRUE(table);
    std::map<UINT_PTR, UINT_PTR> model;
    for (UINT_PTR k = 0; k < 5000; k++) {
        PVOID* slot = rtlAddItemSimpleHashtable(table.get(), P(k * 7919), P(k));
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(*slot, P(k));
        model[k * 7919] = k;
    }
    PVOID* replaced = rtlAddItemSimpleHashtable(table.get(), P(7919), P(42));
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(*replaced, P(42));
    model[7919] = 42;
    EXPECT_EQ(rtlGetCountHashtable(table.get()), 5000u);

    for (const auto& kv : model) {
        PVOID* found = rtlFindItemSimpleHashtable(table.get(), P(kv.first));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, P(kv.second));
    }
    EXPECT_EQ(rtlFindItemSimpleHashtable(table.get(), P(1)), nullptr);
    // A stored NULL value is still found (the slot, not the value, says "present").
    ASSERT_NE(rtlAddItemSimpleHashtable(table.get(), P(3), nullptr), nullptr);
    PVOID* nullValue = rtlFindItemSimpleHashtable(table.get(), P(3));
    ASSERT_NE(nullValue, nullptr);
    EXPECT_EQ(*nullValue, nullptr);
    EXPECT_TRUE(rtlRemoveItemSimpleHashtable(table.get(), P(3)));
    EXPECT_FALSE(rtlRemoveItemSimpleHashtable(table.get(), P(3)));

    ULONG context = 0, count = 0;
    PVOID entry;
    while (rtlEnumHashtable(table.get(), &entry, &context)) {
        auto pair = static_cast<PMX_KEY_VALUE_PAIR>(entry);
        EXPECT_EQ(pair->Value, P(model[reinterpret_cast<UINT_PTR>(pair->Key)]));
        count++;
    }
    EXPECT_EQ(count, 5000u);
}

TEST(MobrelixHashes, KnownValues) {
    // SDBM over the UTF-16 bytes of a setting name, as the settings table hashes it.
    const UCHAR ab[] = {'a', 'b'};
    // Each step computes byte + hash * 65599 from a start of 0: 'a' gives 97, then 'b' gives 98 +
    // 97 * 65599 = 6363201.
    EXPECT_EQ(rtlfHashBytesSdbm(ab, 2), 98u + 97u * 65599u);
    EXPECT_EQ(rtlfHashBytesSdbm(nullptr, 3), 0u);
    EXPECT_EQ(rtlfHashBytesSdbm(ab, 0), 0u);
    EXPECT_NE(rtlHashInt32(1), rtlHashInt32(2));
    EXPECT_EQ(rtlHashInt32(12345), rtlHashInt32(12345));
}

}  // namespace
