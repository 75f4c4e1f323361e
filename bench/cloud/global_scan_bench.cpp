// The global scan's cloud-scan phase over files the cloud already knows, timed per file.
//   GlobalScanBench.exe <folder> [runs]
// Every file of the folder is listed as the view lists it and scanned by the phase logic of the
// view, through Brannock and Kelbrynet against the vendor stand-in: one file in flight, the next
// submitted from the previous answer. A first run makes every file known to the cloud; the best
// of the timed runs is printed as global_scan_seconds_per_file=<s>, with the count of files that
// came back clean (all of them must).
#include "cloud/global_scan_phases.h"

#include <brannock/brannock.h>
#include <kelbrycore/kelbrycore.h>
#include <mobrelix/mobrelix.h>

#include <stdio.h>
#include <time.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

constexpr UINT kResult = WM_APP + 1;
constexpr UINT kEngines = WM_APP + 2;
HWND g_window = nullptr;

void Observer(ObserverEvent* e) {
    if (!e || e->Category != SCHED_CATEGORY_CLOUDSEC || !g_window) return;
    if (e->Param == SCHED_CLOUD_FILE_RESULTS) SendMessageW(g_window, kResult, 0, e->ListOrItem);
    if (e->Param == SCHED_CLOUD_ENGINE_LIST && e->ItemOrCount) PostMessageW(g_window, kEngines, e->ItemOrCount, 0);
}

// Only what the cloud-scan phase needs is real; the pages are not there.
struct BenchPorts : GlobalScanPorts {
    bool finished = false;
    UINT64 Now() override { return static_cast<UINT64>(time(nullptr)); }
    void SetTimer(UINT, UINT) override {}
    void KillTimer(UINT) override {}
    bool FileExists(const std::wstring& path) override { return fsFileExists(path.c_str()) != FALSE; }
    void SubmitFile(const std::wstring& path) override {
        if (schedQueryOrUploadCloudsecFileinfoSerialization(path.c_str()) == 1)
            schedQueryOrUploadCloudsecFileinfo(path.c_str());
    }
    bool QueryFile(const std::wstring&, TrackedFileFacts*) override { return false; }
    void GatherFiles(bool) override {}
    void AskEngineList() override {}
    bool AskSysverStats() override { return false; }
    void ScanRowChanged(int, bool) override {}
    void ResultRowChanged(int, bool) override {}
    void SelectScanRow(int) override {}
    void SelectResultRow(int) override {}
    void SetScanCaption(int) override {}
    void SetResultCaption(int) override {}
    void ShowLayout(GlobalScanLayout, int) override {}
    void ShowPhaseColumns(int) override {}
    void ShowEstimate(double, int, int) override {}
    void SummaryShown(int) override {}
    void SetProgressRange(int) override {}
    void SetProgressPos(int) override {}
    void SetStatus(int, int, const PhaseCoverage&) override {}
    void SetFileText(const std::wstring&) override {}
    void SetTipText(const std::wstring&) override {}
    void ShowCurrentFile(const std::wstring&, int, int) override {}
    void ShowReport(int) override {}
    bool HasEngineRows() override { return true; }
    void AddEngineResult(const std::wstring&, const std::wstring&, const std::wstring&, double) override {}
    void AddRiskyFile(const std::wstring&, UINT32, double, double) override {}
    int GetRiskyCount() override { return 0; }
    void ShowFileReport(const std::wstring&) override {}
    void SetAdvanceRatio(int, int) override {}
    void RaiseTip(GlobalTipResult, int, const PhaseCoverage&) override { finished = true; }
    void TellNotScanned(const std::wstring&) override {}
};

BenchPorts* g_ports = nullptr;
CGlobalScanPhases* g_phases = nullptr;
bool g_enginesKnown = false;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kResult && g_phases && lParam)
        g_phases->OnFileResult(ReadTrackedFile(reinterpret_cast<CloudsecTrackItem*>(lParam)));
    if (message == kEngines) g_enginesKnown = true;
    return DefWindowProcW(window, message, wParam, lParam);
}

bool PumpUntil(const bool& flag, DWORD timeoutMs) {
    DWORD end = GetTickCount() + timeoutMs;
    while (!flag && static_cast<LONG>(end - GetTickCount()) > 0) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (!flag) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return flag;
}

std::vector<TrackedFileFacts> ListFolder(const std::wstring& folder) {
    std::vector<TrackedFileFacts> files;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*.exe").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return files;
    do {
        TrackedFileFacts f;
        f.path = folder + L"\\" + data.cFileName;
        f.baseName = data.cFileName;
        f.kind = CLOUDSEC_KIND_EXE;
        f.size = (static_cast<UINT64>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        files.push_back(f);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return files;
}

// One cloud-scan phase over the files; seconds, or a negative value when it did not finish.
double ScanOnce(const std::vector<TrackedFileFacts>& files, int* clean) {
    BenchPorts ports;
    CGlobalScanPhases phases(ports);
    g_ports = &ports;
    g_phases = &phases;
    phases.OnFileList(files);
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    phases.OnSwitchState(2258);
    phases.OnTimer(kTimerFirstUpload);
    bool done = PumpUntil(ports.finished, 600000);
    QueryPerformanceCounter(&end);
    *clean = 0;
    for (int i = 0; i < phases.ScanRowCount(); ++i) *clean += phases.ScanRow(i)[kFileColumnStatus] == L"4";
    g_phases = nullptr;
    return done ? double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart) : -1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: GlobalScanBench <folder> [runs]\n");
        return 2;
    }
    int runs = argc > 2 ? _wtoi(argv[2]) : 3;
    std::vector<TrackedFileFacts> files = ListFolder(argv[1]);
    if (files.empty()) {
        fprintf(stderr, "no .exe files in the folder\n");
        return 2;
    }
    rtlInitializeBaseLibrary();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = L"GlobalScanBench";
    RegisterClassW(&wc);
    g_window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    schedObserverRegister(SCHED_CHANNEL_CLOUDSEC, Observer);
    schedStartupLibrary(GetModuleHandleW(nullptr), 1);
    schedQueryCloudsecAntivirtusList();  // results of engines Brannock does not know are dropped
    bool ok = PumpUntil(g_enginesKnown, 30000);
    int clean = 0;
    double warm = ok ? ScanOnce(files, &clean) : -1;  // uploads what the cloud does not know yet
    double best = -1;
    for (int run = 0; ok && warm >= 0 && run < runs; ++run) {
        double seconds = ScanOnce(files, &clean);
        if (seconds < 0 || clean != static_cast<int>(files.size())) {
            best = -1;
            break;
        }
        if (best < 0 || seconds < best) best = seconds;
    }
    g_window = nullptr;
    schedObserverRemove(SCHED_CHANNEL_CLOUDSEC, Observer);
    schedCleanupLibrary();
    if (best < 0) {
        fprintf(stderr, "the scan did not finish cleanly (engines %d, warm-up %.2f s, clean %d of %zu)\n",
                g_enginesKnown, warm, clean, files.size());
        return 1;
    }
    printf("files=%zu clean=%d\n", files.size(), clean);
    printf("global_scan_seconds_per_file=%.6f\n", best / files.size());
    return 0;
}
