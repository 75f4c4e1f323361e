// Cloud-security records made by hand for the report page tests: engines as the vendor
// stand-in lists them, and traced files with their engine results.
#pragma once
#include <brannock/brannock.h>
#include <mobrelix/mobrelix.h>

#include <memory>
#include <string>
#include <vector>

namespace global_test {

// Builds cloud-security records in memory so that report page tests can run on known engines,
// results and files. Calendar times become seconds since 1970, the form the records store. One
// FakeCloud object makes the records and owns them together with their strings and lists, so the
// pointers it hands out hold only while it lives. Engines come first, results point to engines, a
// list gathers results, and a track item takes that list.
inline UINT64 Utc(int year, int month, int day, int hour) {
    SYSTEMTIME t = {};
    t.wYear = static_cast<WORD>(year), t.wMonth = static_cast<WORD>(month), t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    FILETIME f;
    SystemTimeToFileTime(&t, &f);
    ULARGE_INTEGER u;
    u.LowPart = f.dwLowDateTime, u.HighPart = f.dwHighDateTime;
    // FILETIME counts 100-nanosecond steps from 1601, so the offset to 1970 is taken off before
    // dividing down to seconds. Midnight on 2026-12-18 gives 1797552000.
    return (u.QuadPart - 116444736000000000ull) / 10000000ull;
}

// The fourteen engines of the vendor stand-in (tools/vendor-service/vendorsvc/engines.py),
// with their virus-database times.
struct StandInEngine {
    const wchar_t* name;
    int year, month, day, hour;
};
const StandInEngine kStandInEngines[14] = {
    {L"Aldmere", 2026, 12, 18, 1}, {L"Brisca", 2026, 12, 18, 3},  {L"Corvel", 2026, 12, 17, 22},
    {L"Dunmore", 2026, 12, 18, 5}, {L"Estrel", 2026, 12, 18, 0},  {L"Fennick", 2026, 12, 17, 4},
    {L"Garrow", 2026, 12, 16, 12}, {L"Halvard", 2026, 12, 18, 7}, {L"Ivesta", 2026, 12, 18, 8},
    {L"Jorund", 2026, 12, 15, 10}, {L"Kestane", 2026, 12, 18, 0}, {L"Lorimer", 2026, 12, 17, 18},
    {L"Marvane", 2026, 12, 18, 2}, {L"Norhold", 2026, 12, 18, 6},
};

// Engines, results and a track item that own their strings and lists.
class FakeCloud {
public:
    FakeCloud() { rtlInitializeBaseLibrary(); }
    // Drops the one reference kept for each string and list. The records themselves go afterwards,
    // when the member vectors are destroyed.
    ~FakeCloud() {
        for (PMX_STRING s : strings_) ObrtlDereferenceObject(s);
        for (PMX_LIST l : lists_) ObrtlDereferenceObject(l);
    }
    CloudsecAntiItem* Engine(const wchar_t* name, UINT64 databaseTime) {
        // Each record is allocated on its own, so its address stays the same when the vector
        // grows. The braces zero the fields that are not set here.
        engines_.emplace_back(new CloudsecAntiItem{});
        engines_.back()->EngineName = String(name);
        engines_.back()->DatabaseTime = databaseTime;
        return engines_.back().get();
    }
    PMX_LIST List(const std::vector<void*>& items) {
        PMX_LIST list = rtlCreateList(static_cast<ULONG>(items.size()));
        for (void* item : items) rtlAddItemList(list, item);
        lists_.push_back(list);
        return list;
    }
    CloudsecResultItem* Result(CloudsecAntiItem* engine, const wchar_t* text) {
        results_.emplace_back(new CloudsecResultItem{});
        // Stores the bare pointer, so the engine must live as long as the result.
        results_.back()->Engine = engine;
        results_.back()->ResultText = String(text);
        return results_.back().get();
    }
    CloudsecTrackItem* Item(const wchar_t* path, const wchar_t* name, double suspicion, PMX_LIST results) {
        items_.emplace_back(new CloudsecTrackItem{});
        CloudsecTrackItem* item = items_.back().get();
        item->Path = String(path);
        item->BaseName = String(name);
        item->Suspicion = suspicion;
        // Only a null list means no results; an empty list still sets the flag to 1.
        item->HasResults = results ? 1 : 0;
        item->Results = results;
        // One hour after the newest database time in the table, Ivesta's at 08:00.
        item->LastQueryTime = Utc(2026, 12, 18, 9);
        return item;
    }
    // The stand-in's engines in the order given.
    PMX_LIST StandInEngines(std::vector<CloudsecAntiItem*>* out = nullptr) {
        std::vector<void*> items;
        for (const StandInEngine& e : kStandInEngines) {
            CloudsecAntiItem* engine = Engine(e.name, Utc(e.year, e.month, e.day, e.hour));
            items.push_back(engine);
            // Hands out the same pointers that go into the list, appended to whatever the vector
            // already holds, so a test can attach results to these engines.
            if (out) out->push_back(engine);
        }
        return List(items);
    }

private:
    PMX_STRING String(const wchar_t* text) {
        strings_.push_back(rtlCreateString(text));
        return strings_.back();
    }
    std::vector<PMX_STRING> strings_;
    std::vector<PMX_LIST> lists_;
    std::vector<std::unique_ptr<CloudsecAntiItem>> engines_;
    std::vector<std::unique_ptr<CloudsecResultItem>> results_;
    std::vector<std::unique_ptr<CloudsecTrackItem>> items_;
};

}  // namespace global_test
