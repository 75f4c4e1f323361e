// The global scan's state and its two phases over the listed files: the cloud scan, which
// submits one file at a time and follows its upload and answer, and the co-scan, which reads
// the server's rating of every file back, one file per tick, in three passes.
//
// CGlobalScanPhases keeps the files (by insertion index, which is also each list row's data
// word) and the state; everything it shows, asks or times goes through GlobalScanPorts, which
// the view implements on its windows and the tests on plain records.
#pragma once
#include "cloud/global_scan_rules.h"
#include "cloud/phase_coverage.h"

#include <string>
#include <unordered_map>
#include <vector>

// Timers of the view.
enum GlobalScanTimer : UINT {
    kTimerGatherFiles = 1,
    kTimerUploadWatchdog = 2,
    kTimerFirstUpload = 3,
    kTimerSysverStats = 4,
    kTimerSummary = 5,
    kTimerCheckStep = 6,
};

// Which of the view's children covers the area below the status page.
enum class GlobalScanLayout { kStartPage, kScanList, kResultList };

// Answers of the tip window.
enum GlobalTipResult { kTipVirusFound = 0, kTipNoVirus = 1, kTipRiskyFound = 2, kTipNoRisk = 3 };

class GlobalScanPorts {
public:
    virtual ~GlobalScanPorts() = default;

    // Clock (seconds since 1970) and the view's timers.
    virtual UINT64 Now() = 0;
    virtual void SetTimer(UINT id, UINT milliseconds) = 0;
    virtual void KillTimer(UINT id) = 0;

    // Scheduling core.
    virtual bool FileExists(const std::wstring& path) = 0;
    virtual void SubmitFile(const std::wstring& path) = 0;
    // The file's current record (copied; nothing stays referenced), or false.
    virtual bool QueryFile(const std::wstring& path, TrackedFileFacts* out) = 0;
    virtual void GatherFiles(bool withDrivers) = 0;
    virtual void AskEngineList() = 0;
    // False while the server login is not live.
    virtual bool AskSysverStats() = 0;

    // The two lists: a row of the model was added or changed (by its index).
    virtual void ScanRowChanged(int index, bool added) = 0;
    virtual void ResultRowChanged(int index, bool added) = 0;
    virtual void SelectScanRow(int index) = 0;
    virtual void SelectResultRow(int index) = 0;
    virtual void SetScanCaption(int files) = 0;
    virtual void SetResultCaption(int files) = 0;
    // Shows the layout of a state (state 2259 has a taller status page) and the list columns
    // of a phase.
    virtual void ShowLayout(GlobalScanLayout layout, int state) = 0;
    virtual void ShowPhaseColumns(int phase) = 0;

    // Start page.
    virtual void ShowEstimate(double bytes, int files, int done) = 0;
    // After every summary; the view creates the defense popup at the first.
    virtual void SummaryShown(int files) = 0;

    // Status page.
    virtual void SetProgressRange(int count) = 0;
    virtual void SetProgressPos(int pos) = 0;
    // A finished state (2, 4) also tells what the phase left out; running states cover all.
    virtual void SetStatus(int status, int count, const PhaseCoverage& coverage) = 0;
    virtual void SetFileText(const std::wstring& path) = 0;
    virtual void SetTipText(const std::wstring& text) = 0;
    virtual void ShowCurrentFile(const std::wstring& path, int share, int rest) = 0;

    // Report page.
    virtual void ShowReport(int type) = 0;
    virtual bool HasEngineRows() = 0;
    virtual void AddEngineResult(const std::wstring& engine, const std::wstring& path, const std::wstring& virus,
                                 double suspicion) = 0;
    virtual void AddRiskyFile(const std::wstring& path, UINT32 state, double index, double ownership) = 0;
    virtual int GetRiskyCount() = 0;
    virtual void ShowFileReport(const std::wstring& path) = 0;
    virtual void SetAdvanceRatio(int newer, int older) = 0;

    // The result tip, raised at the end of a phase.
    virtual void RaiseTip(GlobalTipResult result, int count, const PhaseCoverage& coverage) = 0;
    // The box for a double click on a file that has no report yet.
    virtual void TellNotScanned(const std::wstring& name) = 0;
};

class CGlobalScanPhases {
public:
    explicit CGlobalScanPhases(GlobalScanPorts& ports) : ports_(ports) {}

    // Creation: the timers of the first gathering, the statistics and the first summary.
    void Start();
    // Every timer of the view; false for an id that is not the view's.
    bool OnTimer(UINT id);
    // WM_DESTROY: every timer stops.
    void Stop();

    void OnFileList(const std::vector<TrackedFileFacts>& files);
    void OnFileResult(const TrackedFileFacts& file);
    void OnUploadProgress(const TrackedFileFacts& file);
    void OnDefenseResult(const TrackedFileFacts& file);
    void OnRatio(const CloudSysverStats& stats);
    // A new process: its files are gathered again.
    void OnProcessStarted() { ports_.GatherFiles(false); }

    // Commands 2258, 2259 and 2261 (alertPath: the defense popup's current alert), and 2260.
    void OnSwitchState(int command, const std::wstring& alertPath = std::wstring());
    void OnBack();
    // WM_SHOWWINDOW.
    void OnShown();
    // A double click in either list, with the selected row's index of each (-1: none).
    void OnFileDoubleClick(int scanIndex, int resultIndex);

    // Lists one file (row -1, under the listing filters) or refreshes the row given.
    void AddFileRecord(const TrackedFileFacts& file, int row);
    void ShowSummary();

    int State() const { return state_; }
    int RunningPhase() const { return phase_; }
    bool PhaseRunning() const { return phase_ != 0; }
    bool Initial() const { return initial_; }
    int UploadCursor() const { return uploadCursor_; }
    int CheckCursor() const { return checkCursor_; }
    int CheckSubPhase() const { return subPhase_; }
    const std::wstring& CurrentPath() const { return currentPath_; }
    int ScanRowCount() const { return static_cast<int>(scan_.size()); }
    int ResultRowCount() const { return static_cast<int>(results_.size()); }
    const CloudFileRow& ScanRow(int index) const { return scan_[index].cells; }
    const CloudFileRow& ResultRow(int index) const { return results_[index]; }
    int FindScanRow(const std::wstring& path) const;    // any letter case; -1 when none
    int FindResultRow(const std::wstring& path) const;  // any letter case; -1 when none

    // Steps of the phases, public for the tests.
    bool UploadNextFile();
    void OnUploadWatchdog();
    void CheckStep();
    bool UpdateFileRow(int index, int force);
    void FinishPhase();

private:
    struct ScanFile {
        CloudFileRow cells;
        UINT64 size = 0;
        bool rated = false;  // the co-scan found the server's figures for it
    };
    PhaseCoverage CloudScanCoverage() const;
    PhaseCoverage CoScanCoverage() const;
    void SetStatusCode(int index, const wchar_t* code);
    void AddResultRow(const CloudFileRow& cells);
    void SubmitCurrent();
    void NextFileOrFinish();
    void ShowCheckProgressRange();
    void ShowFileReportIfScanned(const std::wstring& path);

    GlobalScanPorts& ports_;
    std::vector<ScanFile> scan_;
    std::unordered_map<std::wstring, int> byPath_;  // exact path, case included
    std::vector<CloudFileRow> results_;
    bool initial_ = true;
    int phase_ = 0;  // the phase that runs (2258, 2259) or 0
    int state_ = 0;  // the state shown: 0, 2258, 2259 or 2261
    int uploadCursor_ = 0;
    int checkCursor_ = 0;
    int subPhase_ = 0;
    std::wstring currentPath_;
    UINT64 lastActivity_ = 0;
    PhaseCoverage lastCloudScan_;  // what the last finished cloud scan covered
    // Of the current file: its upload has begun (or the cloud had it already), and its verdict
    // was asked for again once it was over.
    bool uploadSeen_ = false;
    bool askedAfterUpload_ = false;
};
