// The global scan's cloud-scan phase over files the cloud already knows, timed per file.
//   GlobalScanBench.exe <folder> [runs]
// Every file of the folder is listed as the view lists it and scanned by the phase logic of the
// view, through Brannock and Kelbrynet against the vendor stand-in: one file in flight, the next
// submitted from the previous answer. A first run makes every file known to the cloud; the best
// of the timed runs is printed as global_scan_seconds_per_file=<s>, with the count of files that
// came back clean (all of them must). The stand-in on the control port counts every scan's
// queries and uploads per file: a file asked more than twice or uploaded more than once in one
// scan fails the run.
#include "shell/tests/vendor_usage_reports.h"

#include "cloud/global_scan_phases.h"

#include <brannock/brannock.h>
#include <kelbrycore/kelbrycore.h>
#include <message_pump.h>
#include <mobrelix/mobrelix.h>

#include <stdio.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kMostQueriesPerFile = 2, kMostUploadsPerFile = 1;

constexpr UINT kResult = WM_APP + 1;
constexpr UINT kEngines = WM_APP + 2;
constexpr UINT kProgress = WM_APP + 3;
HWND g_window = nullptr;

void Observer(ObserverEvent* e) {
    if (!e || e->Category != SCHED_CATEGORY_CLOUDSEC || !g_window) return;
    if (e->Param == SCHED_CLOUD_FILE_RESULTS) SendMessageW(g_window, kResult, 0, e->ListOrItem);
    if (e->Param == SCHED_CLOUD_UPLOAD_PROGRESS) SendMessageW(g_window, kProgress, 0, e->ListOrItem);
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
    if (message == kProgress && g_phases && lParam)
        g_phases->OnUploadProgress(ReadTrackedFile(reinterpret_cast<CloudsecTrackItem*>(lParam)));
    if (message == kEngines) g_enginesKnown = true;
    return DefWindowProcW(window, message, wParam, lParam);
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

// The stand-in's count per file (by MD5) of its queries or uploads.
std::map<std::string, int> Tally(const char* kind) {
    std::map<std::string, int> counts;
    for (const auto& field : Fields(Control(std::string("tally ") + kind)))
        if (field.first.size() == 32) counts[field.first] = std::atoi(field.second.c_str());
    return counts;
}

// What one scan asked of the cloud, per file: the most queries and uploads of one file.
struct ScanTraffic {
    int files = 0, mostQueries = 0, mostUploads = 0;
};

class TrafficWatch {
public:
    TrafficWatch() : queries_(Tally("queries")), uploads_(Tally("uploads")) {}
    ScanTraffic Since() const {
        ScanTraffic traffic;
        for (const auto& now : Tally("queries")) {
            int asked = now.second - Count(queries_, now.first);
            traffic.files += asked > 0;
            traffic.mostQueries = std::max(traffic.mostQueries, asked);
        }
        for (const auto& now : Tally("uploads"))
            traffic.mostUploads = std::max(traffic.mostUploads, now.second - Count(uploads_, now.first));
        return traffic;
    }

private:
    static int Count(const std::map<std::string, int>& counts, const std::string& md5) {
        auto found = counts.find(md5);
        return found == counts.end() ? 0 : found->second;
    }
    std::map<std::string, int> queries_, uploads_;
};

bool TrafficWithinBounds(const char* scan, const ScanTraffic& t) {
    printf("%s: files_asked=%d most_queries_per_file=%d most_uploads_per_file=%d\n", scan, t.files, t.mostQueries,
           t.mostUploads);
    if (t.mostQueries <= kMostQueriesPerFile && t.mostUploads <= kMostUploadsPerFile) return true;
    fprintf(stderr, "%s: a file was asked %d times or uploaded %d times (at most %d and %d)\n", scan, t.mostQueries,
            t.mostUploads, kMostQueriesPerFile, kMostUploadsPerFile);
    return false;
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
    bool done = message_pump::PumpUntil([&] { return ports.finished; }, 600000);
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
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    if (Control("ping").rfind("ok ", 0) != 0) {
        fprintf(stderr, "no vendor stand-in answers on the control port 10090\n");
        return 2;
    }
    WNDCLASSW wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = L"GlobalScanBench";
    RegisterClassW(&wc);
    g_window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    schedObserverRegister(SCHED_CHANNEL_CLOUDSEC, Observer);
    schedStartupLibrary(GetModuleHandleW(nullptr), 1);
    schedQueryCloudsecAntivirtusList();  // results of engines Brannock does not know are dropped
    const char* failure = nullptr;
    int clean = 0;
    double warm = -1, best = -1;
    if (!message_pump::PumpUntil([] { return g_enginesKnown; }, 30000)) {
        failure = "no engine list came from the cloud service within 30 s";
    } else {
        TrafficWatch watch;
        warm = ScanOnce(files, &clean);  // uploads what the cloud does not know yet
        if (warm < 0) failure = "the warm-up scan did not finish within 10 minutes";
        else if (!TrafficWithinBounds("warm-up scan", watch.Since())) failure = "the warm-up scan asked too much";
    }
    for (int run = 0; !failure && run < runs; ++run) {
        TrafficWatch watch;
        double seconds = ScanOnce(files, &clean);
        if (seconds < 0) failure = "a timed scan did not finish within 10 minutes";
        else if (clean != static_cast<int>(files.size())) failure = "a timed scan did not bring every file back clean";
        else if (!TrafficWithinBounds("timed scan", watch.Since())) failure = "a timed scan asked too much";
        else if (best < 0 || seconds < best) best = seconds;
    }
    g_window = nullptr;
    schedObserverRemove(SCHED_CHANNEL_CLOUDSEC, Observer);
    schedCleanupLibrary();
    if (failure) {
        fprintf(stderr, "%s (warm-up %.2f s, clean %d of %zu)\n", failure, warm, clean, files.size());
        return 1;
    }
    printf("files=%zu clean=%d\n", files.size(), clean);
    printf("global_scan_seconds_per_file=%.6f\n", best / files.size());
    return 0;
}
