// Insert and find 1,000,000 integer keys in Mobrelix hashtables and in std::unordered_map,
// in the same run, and print the time ratio (Mobrelix / std; the goal is at most 1.5).
#include <mobrelix/mobrelix.h>
#include <chrono>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Runs the same insert-then-find work on three tables and compares their best times. Each timing
// function builds its table from the shared keys, looks every key up again and adds the found
// values to a checksum. Only when the checksums agree does main print the ratios.
double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Entry {
    ULONG Key;
    ULONG Value;
};

// Compares keys only, so a probe with any Value finds the stored entry. EntryHash must likewise
// ignore Value, or equal entries could hash differently.
BOOLEAN NTAPI EntryEqual(PVOID a, PVOID b) { return static_cast<Entry*>(a)->Key == static_cast<Entry*>(b)->Key; }

ULONG NTAPI EntryHash(PVOID e) { return rtlHashInt32(static_cast<Entry*>(e)->Key); }

// Key and value travel inside the pointers themselves, so nothing is allocated per item here. The
// lookup result is dereferenced directly, which relies on every key having been inserted.
double TimeSimple(const std::vector<ULONG>& keys, ULONG64& check) {
    auto start = Clock::now();
    PMX_HASHTABLE table = rtlCreateSimpleHashtable(16);
    for (ULONG k : keys)
        rtlAddItemSimpleHashtable(table, reinterpret_cast<PVOID>(ULONG_PTR(k)),
                                  reinterpret_cast<PVOID>(ULONG_PTR(k) + 1));
    for (ULONG k : keys)
        check += reinterpret_cast<ULONG_PTR>(*rtlFindItemSimpleHashtable(table, reinterpret_cast<PVOID>(ULONG_PTR(k))));
    // Releasing the table is part of the measured time, to match TimeStd, whose inner block
    // destroys the map before the clock is read.
    ObrtlDereferenceObject(table);
    return Seconds(start);
}

double TimeEntries(const std::vector<ULONG>& keys, ULONG64& check) {
    auto start = Clock::now();
    PMX_HASHTABLE table = rtlCreateHashtable(sizeof(Entry), EntryEqual, EntryHash, 16);
    for (ULONG k : keys) {
        Entry e = {k, k + 1};
        rtlAddEntryHashtable(table, &e);
    }
    for (ULONG k : keys) {
        // Value 0 is only a filler; the checksum adds the stored entry's Value, k + 1.
        Entry probe = {k, 0};
        check += static_cast<Entry*>(rtlFindEntryHashtable(table, &probe))->Value;
    }
    ObrtlDereferenceObject(table);
    return Seconds(start);
}

double TimeStd(const std::vector<ULONG>& keys, ULONG64& check) {
    auto start = Clock::now();
    {
        std::unordered_map<ULONG, ULONG> map;
        for (ULONG k : keys) map.emplace(k, k + 1);
        for (ULONG k : keys) check += map.find(k)->second;
    }
    return Seconds(start);
}

}  // namespace

int main() {
    const ULONG n = 1000000;
    std::vector<ULONG> keys(n);
    ULONG x = 12345;
    for (ULONG i = 0; i < n; i++) {
        x = x * 1103515245u + 12345u;
        // The first key is 0xD3DC0000. The low half repeats every 65,536 keys, but this generator
        // has a full 32-bit period and its own low 16 bits repeat at that same distance, so the
        // upper halves must then differ.
        keys[i] = (x & 0xFFFF0000u) | (i & 0xFFFF);  // distinct, spread
    }
    double best[3] = {1e9, 1e9, 1e9};
    // These sums run on over all five rounds, equally for each table, so they stay comparable.
    ULONG64 checks[3] = {};
    for (int round = 0; round < 5; round++) {
        double t;
        if ((t = TimeSimple(keys, checks[0])) < best[0]) best[0] = t;
        if ((t = TimeEntries(keys, checks[1])) < best[1]) best[1] = t;
        if ((t = TimeStd(keys, checks[2])) < best[2]) best[2] = t;
    }
    if (checks[0] != checks[2] || checks[1] != checks[2]) {
        std::printf("MISMATCH: the tables found different values\n");
        return 2;
    }
    std::printf("1,000,000 integer keys, insert + find, best of 5 runs\n");
    std::printf("  std::unordered_map          %8.1f ms\n", best[2] * 1000);
    std::printf("  simple hashtable (pointers) %8.1f ms   ratio %.2f\n", best[0] * 1000, best[0] / best[2]);
    std::printf("  hashtable (copied entries)  %8.1f ms   ratio %.2f\n", best[1] * 1000, best[1] / best[2]);
    // Both Mobrelix tables must meet the limit, yet a miss still exits with 0.
    std::printf("goal: ratio <= 1.50 -> %s\n",
                (best[0] / best[2] <= 1.5 && best[1] / best[2] <= 1.5) ? "met" : "NOT met");
    return 0;
}
