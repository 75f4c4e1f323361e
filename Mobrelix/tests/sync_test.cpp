// Queued locks, init-once, callback objects and serialized lists.
#include "test_util.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(MobrelixQueuedLock, ExclusiveExcludesAndSharedShares) {
    MX_QUEUED_LOCK lock = MX_QUEUED_LOCK_INIT;
    rtlInitializeQueuedLock(&lock);
    long counter = 0;
    auto writer = [&] {
        for (int i = 0; i < 50000; i++) {
            rtlAcquireQueuedLockExclusive(&lock);
            counter++;
            rtlReleaseQueuedLockExclusive(&lock);
        }
    };
    std::thread a(writer), b(writer);
    a.join();
    b.join();
    EXPECT_EQ(counter, 100000);

    rtlAcquireQueuedLockShared(&lock);
    std::thread reader([&] {
        rtlAcquireQueuedLockShared(&lock);  // a second reader gets in while the first holds it
        rtlReleaseQueuedLockShared(&lock);
    });
    reader.join();
    EXPECT_FALSE(rtlTryAcquireQueuedLockExclusive(&lock));
    rtlReleaseQueuedLockShared(&lock);
    EXPECT_TRUE(rtlTryAcquireQueuedLockExclusive(&lock));
    rtlReleaseQueuedLockExclusive(&lock);
}

TEST(MobrelixInitOnce, OneThreadInitialisesAndTheOthersWait) {
    MX_INITONCE once = MX_INITONCE_INIT;
    std::atomic<int> initialisers{0};
    std::atomic<bool> ready{false};
    std::atomic<int> sawUnready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++) {
        threads.emplace_back([&] {
            if (rtlBeginInitOnce(&once)) {
                initialisers++;
                Sleep(20);
                ready = true;
                rtlfEndInitOnce(&once);
            } else if (!ready) {
                sawUnready++;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(initialisers, 1);
    EXPECT_EQ(sawUnready, 0);
    EXPECT_FALSE(rtlBeginInitOnce(&once));
}

// ---- callbacks ----

struct Log {
    // Each entry is the subscriber's id * 100 plus the raise's parameter, so 201 means subscriber
    // 2 received 1.
    std::vector<int> calls;
};

struct Subscriber {
    MX_CALLBACK_REGISTRATION registration;
    int id;
    Log* log;
    PMX_CALLBACK event;
    int action;  // 0 record, 1 unregister self, 2 raise again once, 3 register `extra`
    Subscriber* extra;
};

VOID NTAPI OnEvent(PVOID parameter, PVOID context) {
    auto s = static_cast<Subscriber*>(context);
    s->log->calls.push_back(s->id * 100 + static_cast<int>(reinterpret_cast<INT_PTR>(parameter)));
    if (s->action == 1) {
        rtlUnregisterCallback(s->event, &s->registration);
    } else if (s->action == 2) {
        s->action = 0;
        rtlInvokeCallback(s->event, reinterpret_cast<PVOID>(9));
    } else if (s->action == 3) {
        s->action = 0;
        rtlRegisterCallback(s->event, OnEvent, s->extra, &s->extra->registration);
    }
}

TEST(MobrelixCallback, RaisesInOrderOnTheRaisingThread) {
    MX_CALLBACK event;
    rtlInitializeCallback(&event);
    Log log;
    Subscriber a{{}, 1, &log, &event, 0, nullptr}, b{{}, 2, &log, &event, 0, nullptr};
    // Success returns the caller's own registration block, while a null function further down is
    // refused with null.
    ASSERT_EQ(rtlRegisterCallback(&event, OnEvent, &a, &a.registration), &a.registration);
    rtlRegisterCallback(&event, OnEvent, &b, &b.registration);
    rtlInvokeCallback(&event, reinterpret_cast<PVOID>(1));
    EXPECT_EQ(log.calls, (std::vector<int>{101, 201}));

    rtlUnregisterCallback(&event, &a.registration);
    rtlInvokeCallback(&event, reinterpret_cast<PVOID>(2));
    EXPECT_EQ(log.calls, (std::vector<int>{101, 201, 202}));
    EXPECT_EQ(rtlRegisterCallback(&event, nullptr, nullptr, &a.registration), nullptr);
    rtlInvokeCallback(nullptr, nullptr);
}

TEST(MobrelixCallback, IsReentrant) {
    struct Case {
        const char* name;
        int actionOfFirst;
        std::vector<int> firstRaise, secondRaise;
    } cases[] = {
        {"unregister self", 1, {101, 201}, {202}},
        {"raise again", 2, {101, 109, 209, 201}, {102, 202}},
        {"register another", 3, {101, 201, 301}, {102, 202, 302}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MX_CALLBACK event;
        rtlInitializeCallback(&event);
        Log log;
        Subscriber third{{}, 3, &log, &event, 0, nullptr};
        Subscriber first{{}, 1, &log, &event, c.actionOfFirst, &third};
        Subscriber second{{}, 2, &log, &event, 0, nullptr};
        rtlRegisterCallback(&event, OnEvent, &first, &first.registration);
        rtlRegisterCallback(&event, OnEvent, &second, &second.registration);
        rtlInvokeCallback(&event, reinterpret_cast<PVOID>(1));
        EXPECT_EQ(log.calls, c.firstRaise);
        log.calls.clear();
        rtlInvokeCallback(&event, reinterpret_cast<PVOID>(2));
        EXPECT_EQ(log.calls, c.secondRaise);
    }
}

VOID NTAPI SlowCount(PVOID, PVOID context) {
    Sleep(1);
    InterlockedIncrement(static_cast<volatile LONG*>(context));
}

TEST(MobrelixCallback, UnregisterWaitsForAnotherThreadsRaise) {
    MX_CALLBACK event;
    rtlInitializeCallback(&event);
    volatile LONG count = 0;
    MX_CALLBACK_REGISTRATION registration;
    rtlRegisterCallback(&event, SlowCount, const_cast<LONG*>(&count), &registration);
    std::atomic<bool> stop{false};
    std::thread raiser([&] {
        while (!stop) rtlInvokeCallback(&event, nullptr);
    });
    while (count < 5) Sleep(1);
    rtlUnregisterCallback(&event, &registration);
    LONG after = count;  // no call may start or still run once the unregistration returned
    Sleep(30);
    EXPECT_EQ(count, after);
    stop = true;
    raiser.join();
}

// The flags are atomic because the churning thread writes retired while the raising threads read
// it and count late calls.
struct Churned {
    MX_CALLBACK_REGISTRATION registration;
    std::atomic<bool> retired{false};
    std::atomic<int> lateCalls{0};
};

VOID NTAPI CheckNotRetired(PVOID, PVOID context) {
    auto c = static_cast<Churned*>(context);
    if (c->retired) c->lateCalls++;
}

TEST(MobrelixCallback, SurvivesRegistrationChurnDuringRaises) {
    MX_CALLBACK event;
    rtlInitializeCallback(&event);
    Churned steady;
    rtlRegisterCallback(&event, CheckNotRetired, &steady, &steady.registration);
    std::atomic<bool> stop{false};
    auto raise = [&] {
        while (!stop) rtlInvokeCallback(&event, nullptr);
    };
    std::thread r1(raise), r2(raise);
    std::vector<Churned> blocks(4);
    for (int round = 0; round < 300; round++) {
        Churned& c = blocks[round % blocks.size()];
        c.retired = false;
        rtlRegisterCallback(&event, CheckNotRetired, &c, &c.registration);
        SwitchToThread();
        rtlUnregisterCallback(&event, &c.registration);
        c.retired = true;  // from here on the block may be reused: no raise may call it
    }
    stop = true;
    r1.join();
    r2.join();
    for (Churned& c : blocks) EXPECT_EQ(c.lateCalls, 0);
    EXPECT_EQ(steady.lateCalls, 0);
}

// ---- serialized lists ----

struct Item {
    LIST_ENTRY links;  // must come first
    int producer;
    int sequence;
};

TEST(MobrelixSerializedList, KeepsEachProducersOrder) {
    MX_SERIALIZED_LIST list;
    ASSERT_TRUE(InitializeSerializedList(&list));
    const int perProducer = 20000;
    std::vector<Item> items(2 * perProducer);
    auto produce = [&](int producer) {
        for (int i = 0; i < perProducer; i++) {
            Item& item = items[producer * perProducer + i];
            item.producer = producer;
            item.sequence = i;
            InsertAtTailOfSerializedList(&list, &item.links);
        }
    };
    std::thread p0(produce, 0), p1(produce, 1);
    int next[2] = {0, 0};
    int taken = 0;
    while (taken < 2 * perProducer) {
        PLIST_ENTRY entry = SlDequeueHead(&list);
        if (!entry) {
            SwitchToThread();
            continue;
        }
        auto item = reinterpret_cast<Item*>(entry);
        ASSERT_EQ(item->sequence, next[item->producer]++) << "producer " << item->producer;
        taken++;
    }
    p0.join();
    p1.join();
    EXPECT_TRUE(IsSerializedListEmpty(&list));
    EXPECT_EQ(SlDequeueHead(&list), nullptr);
    EXPECT_EQ(HeadOfSerializedList(&list), &list.ListHead);  // the sentinel when empty
    TerminateSerializedList(&list);
}

TEST(MobrelixSerializedList, HolderDrainsWhileHoldingTheLock) {
    MX_SERIALIZED_LIST list;
    InitializeSerializedList(&list);
    Item items[4] = {};
    for (int i = 0; i < 4; i++) {
        items[i].sequence = i;
        InsertAtTailOfSerializedList(&list, &items[i].links);
    }
    EXPECT_EQ(CountOfSerializedList(&list), 4u);
    RemoveFromSerializedList(&list, &items[1].links);
    std::atomic<bool> inserted{false};
    LockSerializedList(&list);
    EXPECT_EQ(HeadOfSerializedList(&list), &items[0].links);
    // A producer on another thread waits while we hold the lock.
    Item late = {};
    late.sequence = 99;
    std::thread producer([&] {
        InsertAtTailOfSerializedList(&list, &late.links);
        inserted = true;
    });
    Sleep(30);
    EXPECT_FALSE(inserted);
    std::vector<int> drained;
    while (PLIST_ENTRY entry = SlDequeueHead(&list)) drained.push_back(reinterpret_cast<Item*>(entry)->sequence);
    UnlockSerializedList(&list);
    producer.join();
    EXPECT_EQ(drained, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(SlDequeueHead(&list), &late.links);
    TerminateSerializedList(&list);
}

}  // namespace
