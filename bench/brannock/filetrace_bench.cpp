// Save and load of 20,000 traced files with 14 engine results each, side by side in one run with
// what any sound implementation must do at least: writing the same bytes with plain file calls,
// and reading the same bytes back and computing their MD5. The loaded tables are checked against
// what was saved, so a fast load that drops or garbles items does not count.
#include "fakes.h"
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace brannock;

namespace {

const int kItems = 20000;
const int kEngines = 14;
const int kFlaggingEngine = 3;
const int kRounds = 9;
// filetrace.db's head: one byte, then the MD5 of everything after it; the body starts here.
const size_t kBodyOffset = 17;

// Milliseconds from an arbitrary starting point, so only the difference between two calls has a
// meaning.
double Now() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return t.QuadPart * 1000.0 / f.QuadPart;
}

std::wstring EngineName(int e) { return L"Engine" + std::to_wstring(e); }
std::wstring ItemPath(int i) {
    // The number i keeps each path unique, which the lookup by path in CheckLoaded needs, while i
    // % 97 spreads the items over 97 directories. Item 100 becomes vendor3\module100.dll.
    return L"c:\\program files\\vendor" + std::to_wstring(i % 97) + L"\\module" + std::to_wstring(i) + L".dll";
}
std::wstring ItemName(int i) { return L"module" + std::to_wstring(i) + L".dll"; }
// Repeats the four low bytes of i across the digest, lowest first: i = 0x1234 gives 34 12 00 00
// four times over. Each item thus gets its own digest, which the check can work out again.
BYTE Md5Byte(int i, int b) { return (BYTE)(i >> (b % 4 * 8)); }
const wchar_t* ResultText(int e) { return e == kFlaggingEngine ? L"Trojan.Generic" : L"no found"; }

void Fill() {
    std::vector<CloudsecAntiItem*> engines;
    for (int e = 0; e < kEngines; ++e) {
        CloudsecAntiItem* engine = cloudsecNewEngine();
        engine->EngineName = rtlCreateString(EngineName(e).c_str());
        engine->Country = rtlCreateString(L"CN");
        engine->EngineVersion = rtlCreateString(L"1.0.0.1");
        engine->DatabaseVersion = rtlCreateString(L"2024.12.01");
        engine->DatabaseTime = 1700000000;
        cloudsecAddEngine(engine);
        engines.push_back(engine);
    }
    for (int i = 0; i < kItems; ++i) {
        CloudsecTrackItem* t = cloudsecNewTrackItem();
        t->Path = rtlCreateString(ItemPath(i).c_str());
        t->BaseName = rtlCreateString(ItemName(i).c_str());
        t->Machine = rtlCreateString(L"AMD64");
        t->Subsystem = rtlCreateString(L"Windows GUI");
        for (int b = 0; b < 16; ++b) t->Md5[b] = Md5Byte(i, b);
        t->Size = 100000 + i;
        t->State = CLOUDSEC_STATE_ANSWERED;
        t->LastSendTime = 1700000000;
        PMX_LIST results = cloudsecNewResultList(kEngines);
        for (int e = 0; e < kEngines; ++e)
            cloudsecAppendResult(results, cloudsecNewResult(engines[e], ResultText(e), 1700000000));
        t->Results = results;
        t->HasResults = 1;
        cloudsecInsertLoadedTrackItem(t);
        ObrtlDereferenceObject(t);
    }
    for (auto e : engines) ObrtlDereferenceObject(e);
}

// A missing string never counts as equal, not even to empty text.
bool Equal(PMX_STRING s, const std::wstring& text) { return s && text == s->Buffer; }

// What went wrong with the loaded tables, or empty when they hold what Fill made.
std::string CheckLoaded() {
    if (cloudsecTrackItemCount() != (ULONG)kItems) return "item count " + std::to_string(cloudsecTrackItemCount());
    PMX_LIST engines = cloudsecSnapshotEngines();
    ULONG engineCount = engines ? engines->Count : 0;
    if (engines) {
        for (ULONG k = 0; k < engines->Count; ++k) ObrtlDereferenceObject(engines->Items[k]);
        ObrtlDereferenceObject(engines);
    }
    if (engineCount != (ULONG)kEngines) return "engine count " + std::to_string(engineCount);
    for (int i = 0; i < kItems; ++i) {
        CloudsecTrackItem* t = cloudsecFindTrackItem(ItemPath(i).c_str());
        std::string at = " of item " + std::to_string(i);
        if (!t) return "missing item" + at;
        if (!Equal(t->BaseName, ItemName(i)) || !Equal(t->Machine, L"AMD64") || !Equal(t->Subsystem, L"Windows GUI"))
            return "texts" + at;
        for (int b = 0; b < 16; ++b)
            if (t->Md5[b] != Md5Byte(i, b)) return "MD5" + at;
        if (t->Size != 100000u + i || t->State != CLOUDSEC_STATE_ANSWERED || t->LastSendTime != 1700000000 ||
            !t->HasResults)
            return "figures" + at;
        if (!t->Results || t->Results->Count != (ULONG)kEngines) return "result count" + at;
        for (int e = 0; e < kEngines; ++e) {
            auto r = static_cast<CloudsecResultItem*>(t->Results->Items[e]);
            if (!r->Engine || !Equal(r->Engine->EngineName, EngineName(e)) || !Equal(r->ResultText, ResultText(e)) ||
                r->Time != 1700000000)
                return "result " + std::to_string(e) + at;
        }
        if (t->Suspicion < 1.0 / kEngines - 1e-9 || t->Suspicion > 1.0 / kEngines + 1e-9) return "suspicion" + at;
    }
    return std::string();
}

HANDLE CreateForWriting(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
}

bool WriteAll(HANDLE f, const char* data, size_t size) {
    DWORD put = 0;
    return f != INVALID_HANDLE_VALUE && WriteFile(f, data, (DWORD)size, &put, nullptr) && put == size;
}

// The same bytes in one write, flushed.
double PlainWrite(const std::wstring& path, const std::vector<char>& data) {
    double t0 = Now();
    HANDLE f = CreateForWriting(path);
    bool ok = WriteAll(f, data.data(), data.size()) && FlushFileBuffers(f);
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    double took = Now() - t0;
    return ok ? took : -1;
}

// What the file's format and a save that a crash cannot damage oblige any implementation to do
// with the same bytes: the digest of the body (bytes 17 on), the body and then the head written
// to a temporary file, flushed, and the file renamed over the previous one.
double SoundWrite(const std::wstring& path, std::vector<char> data) {
    const std::wstring temporary = path + L".tmp";
    double t0 = Now();
    bool ok = data.size() > kBodyOffset &&
              MiscRtlBuildMd5raw(data.data() + kBodyOffset, data.size() - kBodyOffset, (BYTE*)data.data() + 1);
    HANDLE f = CreateForWriting(temporary);
    ok = ok && WriteAll(f, data.data() + kBodyOffset, data.size() - kBodyOffset) &&
         SetFilePointer(f, 0, nullptr, FILE_BEGIN) == 0 && WriteAll(f, data.data(), kBodyOffset) && FlushFileBuffers(f);
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    ok = ok && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    double took = Now() - t0;
    return ok ? took : -1;
}

// Reads the whole file and computes its MD5; the bytes read are left in data.
double PlainReadMd5(const std::wstring& path, std::vector<char>& data, BYTE digest[16]) {
    double t0 = Now();
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER size = {};
    GetFileSizeEx(f, &size);
    data.resize((size_t)size.QuadPart);
    DWORD got = 0;
    ReadFile(f, data.data(), (DWORD)data.size(), &got, nullptr);
    CloseHandle(f);
    // Hashing lies inside the timed span, because the load is compared with reading and hashing
    // together.
    MiscRtlBuildMd5raw(data.data(), got, digest);
    double took = Now() - t0;
    return got == data.size() ? took : -1;
}

// Minimum, median and maximum of one figure over the rounds.
struct Spread {
    double min, median, max;
};

Spread SpreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

std::vector<double> Ratios(const std::vector<double>& ours, const std::vector<double>& theirs) {
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size(); ++i) ratios.push_back(ours[i] / theirs[i]);
    return ratios;
}

void PrintTimes(const char* what, const std::vector<double>& times) {
    Spread s = SpreadOf(times);
    std::printf("  %-44s %8.1f %8.1f %8.1f ms\n", what, s.min, s.median, s.max);
}

// Prints the ratio round by round (min, median, max); true when its median meets the goal (none
// when goal is 0).
bool PrintRatio(const char* what, const std::vector<double>& ours, const std::vector<double>& theirs, double goal = 0) {
    Spread s = SpreadOf(Ratios(ours, theirs));
    std::printf("  %-44s %8.2f %8.2f %8.2f", what, s.min, s.median, s.max);
    if (goal > 0) std::printf("    (goal: median <= %.2f)", goal);
    std::printf("\n");
    return goal <= 0 || s.median <= goal;
}

double DigestOnly(const std::vector<char>& data) {
    BYTE digest[16];
    double t0 = Now();
    bool ok = MiscRtlBuildMd5raw(data.data() + kBodyOffset, data.size() - kBodyOffset, digest);
    double took = Now() - t0;
    return ok ? took : -1;
}

}  // namespace

int main() {
    std::wstring db = fakes::TempDir() + L"\\bench\\filetrace.db";
    std::wstring plain = fakes::TempDir() + L"\\bench\\plain.bin";
    std::wstring sound = fakes::TempDir() + L"\\bench\\sound.bin";
    std::vector<double> saves, writes, digests, soundWrites, loads, reads;
    std::vector<char> bytes;
    bool ok = true;
    for (int round = 0; round < kRounds && ok; ++round) {
        fakes::ResetAll();
        Fill();
        double t0 = Now();
        ok = filetraceSave(db.c_str());
        saves.push_back(Now() - t0);
        BYTE digest[16];
        std::vector<char> saved;
        ok = ok && PlainReadMd5(db, saved, digest) >= 0;
        // The file cache and the disk change from moment to moment: the two writes take turns
        // going first, right after the save.
        if (round % 2) soundWrites.push_back(SoundWrite(sound, saved));
        writes.push_back(PlainWrite(plain, saved));
        if (round % 2 == 0) soundWrites.push_back(SoundWrite(sound, saved));
        digests.push_back(DigestOnly(saved));

        fakes::ResetAll();
        t0 = Now();
        bool loaded = filetraceLoad(db.c_str());
        loads.push_back(Now() - t0);
        std::string fault = loaded ? CheckLoaded() : "the load refused the file";
        if (!fault.empty()) {
            std::printf("round %d: the loaded tables differ from the saved ones: %s\n", round, fault.c_str());
            ok = false;
        }
        BYTE again[16];
        reads.push_back(PlainReadMd5(db, bytes, again));
        ok = ok && writes.back() >= 0 && digests.back() >= 0 && soundWrites.back() >= 0 && reads.back() >= 0 &&
             memcmp(digest, again, 16) == 0;
    }
    if (!ok) {
        std::printf("a side failed: nothing to compare\n");
        return 1;
    }
    std::printf("items %d, results per item %d, file %zu bytes; loaded tables checked equal to the saved ones\n",
                kItems, kEngines, bytes.size());
    std::printf("%d rounds %48s %8s %8s\n", kRounds, "min", "median", "max");
    PrintTimes("save (filetraceSave)", saves);
    PrintTimes("plain write of the same bytes", writes);
    PrintTimes("MD5 of the body alone", digests);
    PrintTimes("digest, temporary file, flush and rename", soundWrites);
    PrintTimes("load (filetraceLoad)", loads);
    PrintTimes("read of the same bytes and their MD5", reads);
    std::printf("ratios, round by round:\n");
    PrintRatio("save / plain write", saves, writes);
    PrintRatio("MD5 of the body alone / plain write", digests, writes);
    bool met = PrintRatio("save / digest, temporary file and rename", saves, soundWrites, 2.0);
    met = PrintRatio("load / read and MD5", loads, reads, 5.0) && met;
    std::printf("goals %s\n", met ? "met" : "not met");
    return 0;
}
