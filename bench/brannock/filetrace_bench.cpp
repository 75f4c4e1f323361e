// Save and load of 20,000 traced files with 14 engine results each, against writing and reading
// the same number of bytes with plain file calls in the same run.
#include "fakes.h"
#include <cstdio>
#include <vector>

using namespace brannock;

namespace {

const int kItems = 20000;
const int kEngines = 14;

double Now() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return t.QuadPart * 1000.0 / f.QuadPart;
}

void Fill() {
    std::vector<CloudsecAntiItem*> engines;
    for (int e = 0; e < kEngines; ++e) {
        CloudsecAntiItem* engine = cloudsecNewEngine();
        engine->EngineName = rtlCreateString((L"Engine" + std::to_wstring(e)).c_str());
        engine->Country = rtlCreateString(L"CN");
        engine->EngineVersion = rtlCreateString(L"1.0.0.1");
        engine->DatabaseVersion = rtlCreateString(L"2024.12.01");
        engine->DatabaseTime = 1700000000;
        cloudsecAddEngine(engine);
        engines.push_back(engine);
    }
    for (int i = 0; i < kItems; ++i) {
        CloudsecTrackItem* t = cloudsecNewTrackItem();
        std::wstring path = L"c:\\program files\\vendor" + std::to_wstring(i % 97) + L"\\module" + std::to_wstring(i) + L".dll";
        t->Path = rtlCreateString(path.c_str());
        t->BaseName = rtlCreateString((L"module" + std::to_wstring(i) + L".dll").c_str());
        t->Machine = rtlCreateString(L"AMD64");
        t->Subsystem = rtlCreateString(L"Windows GUI");
        for (int b = 0; b < 16; ++b) t->Md5[b] = (BYTE)(i >> (b % 4 * 8));
        t->Size = 100000 + i;
        t->State = CLOUDSEC_STATE_ANSWERED;
        t->LastSendTime = 1700000000;
        PMX_LIST results = cloudsecNewResultList(kEngines);
        for (int e = 0; e < kEngines; ++e)
            cloudsecAppendResult(results, cloudsecNewResult(engines[e], e == 3 ? L"Trojan.Generic" : L"no found", 1700000000));
        t->Results = results;
        t->HasResults = 1;
        cloudsecInsertLoadedTrackItem(t);
        ObrtlDereferenceObject(t);
    }
    for (auto e : engines) ObrtlDereferenceObject(e);
}

ULONGLONG FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA d;
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &d);
    return ((ULONGLONG)d.nFileSizeHigh << 32) | d.nFileSizeLow;
}

double PlainWrite(const std::wstring& path, const std::vector<char>& data) {
    double t0 = Now();
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put;
    WriteFile(f, data.data(), (DWORD)data.size(), &put, nullptr);
    FlushFileBuffers(f);
    CloseHandle(f);
    return Now() - t0;
}

double PlainRead(const std::wstring& path, std::vector<char>& data) {
    double t0 = Now();
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD got;
    ReadFile(f, data.data(), (DWORD)data.size(), &got, nullptr);
    CloseHandle(f);
    return Now() - t0;
}

} // namespace

int main() {
    fakes::ResetAll();
    std::wstring db = fakes::TempDir() + L"\\bench\\filetrace.db";
    std::wstring plain = fakes::TempDir() + L"\\bench\\plain.bin";
    Fill();

    double t0 = Now();
    bool saved = filetraceSave(db.c_str());
    double save = Now() - t0;
    ULONGLONG bytes = FileSize(db);
    std::vector<char> data((size_t)bytes, 'x');
    double write = PlainWrite(plain, data);

    fakes::ResetAll();
    t0 = Now();
    bool loaded = filetraceLoad(db.c_str());
    double load = Now() - t0;
    double read = PlainRead(plain, data);

    std::printf("items %d, results per item %d, file %llu bytes (saved %d, loaded %d, items back %lu)\n", kItems, kEngines,
                (unsigned long long)bytes, saved, loaded, cloudsecTrackItemCount());
    std::printf("save  %8.1f ms   plain write %8.1f ms   ratio %.2f\n", save, write, save / (write > 0 ? write : 1));
    std::printf("load  %8.1f ms   plain read  %8.1f ms   ratio %.2f\n", load, read, load / (read > 0 ? read : 1));
    return 0;
}
