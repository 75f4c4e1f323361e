// Hashtables with copied entries (separate chaining over one entry array), and the
// pointer-keyed simple hashtables built on them.
#include <mobrelix/mobrelix.h>

namespace {

constexpr ULONG kNone = 0xFFFFFFFFu;
constexpr ULONG kFreeMark = 0xFFFFFFFFu;  // hash code of an unused slot
constexpr ULONG kMaxEntries = 0x40000000u;

// Each slot: chain link, hash code (31 bits; kFreeMark when free), then the entry's bytes.
struct SlotHeader {
    // Links the bucket chain while the slot is in use and the free chain after removal; kNone ends
    // either one.
    ULONG Next;
    ULONG Hash;
};

}  // namespace

struct _MX_HASHTABLE {
    ULONG EntrySize;
    ULONG SlotSize;
    MX_HASHTABLE_EQUAL_FUNCTION Equal;
    MX_HASHTABLE_HASH_FUNCTION Hash;
    ULONG* Buckets;
    ULONG BucketShift;  // 32 - log2(bucket count)
    ULONG BucketCount;
    PUCHAR Slots;
    ULONG AllocatedSlots;
    ULONG UsedSlots;  // slots ever handed out (free ones included)
    ULONG FreeSlot;   // head of the free chain
    ULONG Count;
};

namespace {

SlotHeader* Slot(PMX_HASHTABLE t, ULONG index) {
    return reinterpret_cast<SlotHeader*>(t->Slots + SIZE_T(index) * t->SlotSize);
}

PVOID EntryOf(SlotHeader* slot) { return slot + 1; }

ULONG HashOf(PMX_HASHTABLE t, PVOID entry) { return t->Hash(entry) & 0x7FFFFFFFu; }

// Fibonacci mixing spreads hash functions that only vary in their low or high bits.
ULONG BucketOf(PMX_HASHTABLE t, ULONG hash) {
    // The multiplication wraps at 32 bits and the top bits choose the bucket. With 16 buckets the
    // shift is 28, so hash 1 gives 0x9E3779B9 >> 28 = 9.
    return static_cast<ULONG>((hash * 0x9E3779B9u) >> t->BucketShift) & (t->BucketCount - 1);
}

// Also runs for a table whose creation failed halfway; the arrays may then be null, which rtlFree
// ignores. Whatever the entries point to is left to the caller.
VOID NTAPI DeleteHashtable(PVOID object, ULONG) {
    auto t = static_cast<PMX_HASHTABLE>(object);
    rtlFree(t->Buckets);
    rtlFree(t->Slots);
}

PMX_OBJECT_TYPE HashtableType() {
    static PMX_OBJECT_TYPE type = ObrtlCreateObjectType(L"Hashtable", DeleteHashtable);
    return type;
}

ULONG RoundUpPowerOfTwo(ULONG value) {
    ULONG result = 16;
    while (result < value && result < kMaxEntries) result <<= 1;
    return result;
}

ULONG Log2(ULONG value) {
    ULONG log = 0;
    while ((1u << log) < value) log++;
    return log;
}

bool SetBuckets(PMX_HASHTABLE t, ULONG count) {
    auto buckets = static_cast<ULONG*>(rtlAllocate(SIZE_T(count) * sizeof(ULONG)));
    if (!buckets) return false;
    memset(buckets, 0xFF, SIZE_T(count) * sizeof(ULONG));
    rtlFree(t->Buckets);
    t->Buckets = buckets;
    t->BucketCount = count;
    t->BucketShift = 32 - Log2(count);
    if (t->BucketShift == 32) t->BucketShift = 31;
    for (ULONG i = 0; i < t->UsedSlots; i++) {
        SlotHeader* slot = Slot(t, i);
        if (slot->Hash == kFreeMark) continue;
        ULONG b = BucketOf(t, slot->Hash);
        slot->Next = buckets[b];
        buckets[b] = i;
    }
    return true;
}

// A slot index ready for a new entry, growing the arrays when they are full.
ULONG TakeSlot(PMX_HASHTABLE t) {
    if (t->FreeSlot != kNone) {
        ULONG index = t->FreeSlot;
        t->FreeSlot = Slot(t, index)->Next;
        return index;
    }
    if (t->UsedSlots == t->AllocatedSlots) {
        if (t->AllocatedSlots >= kMaxEntries) return kNone;
        ULONG capacity = t->AllocatedSlots * 2;
        auto slots = static_cast<PUCHAR>(rtlReAllocate(t->Slots, SIZE_T(capacity) * t->SlotSize));
        if (!slots) return kNone;
        t->Slots = slots;
        t->AllocatedSlots = capacity;
    }
    return t->UsedSlots++;
}

SlotHeader* FindSlot(PMX_HASHTABLE t, PVOID entry, ULONG hash) {
    for (ULONG i = t->Buckets[BucketOf(t, hash)]; i != kNone;) {
        SlotHeader* slot = Slot(t, i);
        if (slot->Hash == hash && t->Equal(EntryOf(slot), entry)) return slot;
        i = slot->Next;
    }
    return nullptr;
}

BOOLEAN NTAPI PairEqual(PVOID a, PVOID b) {
    return static_cast<PMX_KEY_VALUE_PAIR>(a)->Key == static_cast<PMX_KEY_VALUE_PAIR>(b)->Key;
}

// Folds the upper half of a 64-bit pointer into the lower one, so that both affect the hash.
ULONG NTAPI PairHash(PVOID entry) {
    ULONG64 key = reinterpret_cast<ULONG_PTR>(static_cast<PMX_KEY_VALUE_PAIR>(entry)->Key);
    return rtlHashInt32(static_cast<ULONG>(key) ^ static_cast<ULONG>(key >> 32));
}

}  // namespace

MOBRELIX_API PMX_HASHTABLE rtlCreateHashtable(ULONG EntrySize, MX_HASHTABLE_EQUAL_FUNCTION EqualFunction,
                                              MX_HASHTABLE_HASH_FUNCTION HashFunction, ULONG InitialCapacity) {
    if (!EqualFunction || !HashFunction || EntrySize > 0x10000000u) return nullptr;
    PVOID body;
    if (ObrtlCreateObject(&body, sizeof(_MX_HASHTABLE), HashtableType()) < 0) return nullptr;
    auto t = static_cast<PMX_HASHTABLE>(body);
    memset(t, 0, sizeof(*t));
    t->EntrySize = EntrySize;
    t->SlotSize = static_cast<ULONG>((sizeof(SlotHeader) + EntrySize + 7) & ~SIZE_T(7));
    t->Equal = EqualFunction;
    t->Hash = HashFunction;
    t->FreeSlot = kNone;
    ULONG capacity = RoundUpPowerOfTwo(InitialCapacity);
    t->Slots = static_cast<PUCHAR>(rtlAllocate(SIZE_T(capacity) * t->SlotSize));
    t->AllocatedSlots = t->Slots ? capacity : 0;
    if (!t->Slots || !SetBuckets(t, capacity)) {
        ObrtlDereferenceObject(t);
        return nullptr;
    }
    return t;
}

MOBRELIX_API PVOID rtlAddEntryHashtableEx(PMX_HASHTABLE Hashtable, PVOID Entry, PBOOLEAN Added) {
    if (Added) *Added = FALSE;
    if (!Hashtable || !Entry) return nullptr;
    ULONG hash = HashOf(Hashtable, Entry);
    if (SlotHeader* existing = FindSlot(Hashtable, Entry, hash)) return EntryOf(existing);
    if (Hashtable->Count >= Hashtable->BucketCount && Hashtable->BucketCount < kMaxEntries)
        SetBuckets(Hashtable, Hashtable->BucketCount * 2);  // on failure the chains just get longer
    ULONG index = TakeSlot(Hashtable);
    if (index == kNone) return nullptr;
    SlotHeader* slot = Slot(Hashtable, index);
    slot->Hash = hash;
    memcpy(EntryOf(slot), Entry, Hashtable->EntrySize);
    ULONG b = BucketOf(Hashtable, hash);
    slot->Next = Hashtable->Buckets[b];
    Hashtable->Buckets[b] = index;
    Hashtable->Count++;
    if (Added) *Added = TRUE;
    return EntryOf(slot);
}

// Null stands for a duplicate as well as for a failure; callers that must tell them apart use the
// Ex form.
MOBRELIX_API PVOID rtlAddEntryHashtable(PMX_HASHTABLE Hashtable, PVOID Entry) {
    BOOLEAN added;
    PVOID stored = rtlAddEntryHashtableEx(Hashtable, Entry, &added);
    return added ? stored : nullptr;
}

MOBRELIX_API PVOID rtlFindEntryHashtable(PMX_HASHTABLE Hashtable, PVOID Entry) {
    if (!Hashtable || !Entry) return nullptr;
    SlotHeader* slot = FindSlot(Hashtable, Entry, HashOf(Hashtable, Entry));
    return slot ? EntryOf(slot) : nullptr;
}

MOBRELIX_API BOOLEAN rtlRemoveEntryHashtable(PMX_HASHTABLE Hashtable, PVOID Entry) {
    if (!Hashtable || !Entry) return FALSE;
    ULONG hash = HashOf(Hashtable, Entry);
    ULONG* link = &Hashtable->Buckets[BucketOf(Hashtable, hash)];
    while (*link != kNone) {
        ULONG index = *link;
        SlotHeader* slot = Slot(Hashtable, index);
        if (slot->Hash == hash && Hashtable->Equal(EntryOf(slot), Entry)) {
            *link = slot->Next;
            slot->Hash = kFreeMark;
            slot->Next = Hashtable->FreeSlot;
            Hashtable->FreeSlot = index;
            Hashtable->Count--;
            return TRUE;
        }
        link = &slot->Next;
    }
    return FALSE;
}

MOBRELIX_API BOOLEAN rtlEnumHashtable(PMX_HASHTABLE Hashtable, PVOID* Entry, PULONG EnumerationContext) {
    if (!Hashtable || !Entry || !EnumerationContext) return FALSE;
    for (ULONG i = *EnumerationContext; i < Hashtable->UsedSlots; i++) {
        SlotHeader* slot = Slot(Hashtable, i);
        if (slot->Hash != kFreeMark) {
            *Entry = EntryOf(slot);
            *EnumerationContext = i + 1;
            return TRUE;
        }
    }
    *EnumerationContext = Hashtable->UsedSlots;
    return FALSE;
}

MOBRELIX_API ULONG rtlGetCountHashtable(PMX_HASHTABLE Hashtable) { return Hashtable ? Hashtable->Count : 0; }

MOBRELIX_API VOID rtlClearHashtable(PMX_HASHTABLE Hashtable) {
    if (!Hashtable) return;
    memset(Hashtable->Buckets, 0xFF, SIZE_T(Hashtable->BucketCount) * sizeof(ULONG));
    Hashtable->UsedSlots = 0;
    Hashtable->FreeSlot = kNone;
    Hashtable->Count = 0;
}

// Shifts with XOR and multiplications by odd numbers can be undone, so different inputs give
// different results; 0 stays 0.
MOBRELIX_API ULONG rtlHashInt32(ULONG Value) {
    // An avalanche mix: every input bit affects every output bit.
    Value ^= Value >> 16;
    Value *= 0x7FEB352Du;
    Value ^= Value >> 15;
    Value *= 0x846CA68Bu;
    Value ^= Value >> 16;
    return Value;
}

MOBRELIX_API ULONG rtlfHashBytesSdbm(const UCHAR* Bytes, SIZE_T Length) {
    ULONG hash = 0;
    if (!Bytes) return 0;
    for (SIZE_T i = 0; i < Length; i++) hash = Bytes[i] + (hash << 6) + (hash << 16) - hash;
    return hash;
}

MOBRELIX_API PMX_HASHTABLE rtlCreateSimpleHashtable(ULONG InitialCapacity) {
    return rtlCreateHashtable(sizeof(MX_KEY_VALUE_PAIR), PairEqual, PairHash, InitialCapacity);
}

MOBRELIX_API PVOID* rtlAddItemSimpleHashtable(PMX_HASHTABLE SimpleHashtable, PVOID Key, PVOID Value) {
    MX_KEY_VALUE_PAIR pair = {Key, Value};
    auto stored = static_cast<PMX_KEY_VALUE_PAIR>(rtlAddEntryHashtableEx(SimpleHashtable, &pair, nullptr));
    if (!stored) return nullptr;
    stored->Value = Value;
    return &stored->Value;
}

MOBRELIX_API PVOID* rtlFindItemSimpleHashtable(PMX_HASHTABLE SimpleHashtable, PVOID Key) {
    MX_KEY_VALUE_PAIR pair = {Key, nullptr};
    auto stored = static_cast<PMX_KEY_VALUE_PAIR>(rtlFindEntryHashtable(SimpleHashtable, &pair));
    return stored ? &stored->Value : nullptr;
}

MOBRELIX_API BOOLEAN rtlRemoveItemSimpleHashtable(PMX_HASHTABLE SimpleHashtable, PVOID Key) {
    MX_KEY_VALUE_PAIR pair = {Key, nullptr};
    return rtlRemoveEntryHashtable(SimpleHashtable, &pair);
}
