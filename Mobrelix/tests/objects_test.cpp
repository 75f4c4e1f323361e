// Heap blocks and reference-counted objects.
#include "test_util.h"
#include <gtest/gtest.h>
#include <thread>

namespace {

// Checks heap blocks, reference-counted objects and zeroed buffers, including the failures, which
// show up as null or a negative status. CountDeletion is the deleter for the test types and
// records its calls in these two globals. Because tests share them, each test that counts
// deletions resets g_deleted before the releases it measures.
volatile LONG g_deleted;
PVOID g_deletedObject;

VOID NTAPI CountDeletion(PVOID object, ULONG) {
    InterlockedIncrement(&g_deleted);
    g_deletedObject = object;
}

TEST(MobrelixHeap, AllocatesCopiesResizesAndFrees) {
    const char text[] = "runtime";
    auto copy = static_cast<char*>(rtlAllocateCopy(text, sizeof(text)));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "runtime");
    auto bigger = static_cast<char*>(rtlReAllocate(copy, 1 << 20));
    ASSERT_NE(bigger, nullptr);
    EXPECT_STREQ(bigger, "runtime");  // contents survive the move
    rtlFree(bigger);

    EXPECT_EQ(rtlAllocateCopy(nullptr, 4), nullptr);
    EXPECT_EQ(rtlAllocate(SIZE_T(-1) / 2), nullptr);  // failure is NULL, not a crash
    PVOID fresh = rtlReAllocate(nullptr, 16);         // NULL block: behaves as an allocation
    EXPECT_NE(fresh, nullptr);
    rtlFree(fresh);
    rtlFree(nullptr);
}

TEST(MobrelixObjects, DeleterRunsExactlyOnceAcrossTwoThreads) {
    PMX_OBJECT_TYPE type = ObrtlCreateObjectType(L"Counted", CountDeletion);
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(ObrtlGetObjectTypeName(type), L"Counted");
    PVOID object = nullptr;
    ASSERT_EQ(ObrtlCreateObject(&object, 64, type), 0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(ObrtlGetObjectType(object), type);
    g_deleted = 0;

    auto churn = [object] {
        for (int i = 0; i < 100000; i++) {
            EXPECT_EQ(ObrtlReferenceObject(object), object);
            ObrtlDereferenceObject(object);
        }
    };
    std::thread a(churn), b(churn);
    a.join();
    b.join();
    EXPECT_EQ(g_deleted, 0);  // the creation's reference still holds it
    ObrtlDereferenceObject(object);
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(g_deletedObject, object);
}

TEST(MobrelixObjects, ReportsFailuresAndIgnoresNull) {
    // Starts as a non-null value, so finding null afterwards proves that the failed call cleared
    // it.
    PVOID object = reinterpret_cast<PVOID>(1);
    // The size is so close to the top of SIZE_T that adding more than 8 bytes of overhead would
    // wrap around to a tiny allocation.
    EXPECT_LT(ObrtlCreateObject(&object, SIZE_T(-1) - 8, nullptr), 0);
    EXPECT_EQ(object, nullptr);
    EXPECT_LT(ObrtlCreateObject(nullptr, 8, nullptr), 0);
    EXPECT_EQ(ObrtlCreateObjectType(nullptr, nullptr), nullptr);
    EXPECT_EQ(ObrtlReferenceObject(nullptr), nullptr);
    ObrtlDereferenceObject(nullptr);
    PVOID objects[] = {nullptr, nullptr};
    ObrtlDereferenceObjects(objects, 2);
}

TEST(MobrelixObjects, DereferenceObjectsReleasesEach) {
    PMX_OBJECT_TYPE type = ObrtlCreateObjectType(L"Batch", CountDeletion);
    PVOID objects[3];
    for (PVOID& object : objects) ASSERT_EQ(ObrtlCreateObject(&object, 8, type), 0);
    g_deleted = 0;
    ObrtlDereferenceObjects(objects, 3);
    EXPECT_EQ(g_deleted, 3);
}

TEST(MobrelixBuffer, DataIsTheThirdWordAndZeroed) {
    Owned<MX_BUFFER> buffer(rtlCreateBuffer(100));
    ASSERT_TRUE(buffer);
    auto words = reinterpret_cast<UINT_PTR*>(buffer.get());
    EXPECT_EQ(reinterpret_cast<PVOID>(words[2]), buffer->Data);
    EXPECT_EQ(buffer->Length, 100u);
    auto bytes = static_cast<UCHAR*>(buffer->Data);
    for (int i = 0; i < 100; i++) ASSERT_EQ(bytes[i], 0);
    memset(bytes, 0xAB, 100);  // the whole data area is writable
    EXPECT_EQ(rtlCreateBuffer(SIZE_T(-1) - 4), nullptr);
}

}  // namespace
