/*
 * Runs the global scan as a state machine over one list of files, driven by timers, cloud answers
 * and user commands, and reaches windows, clock and cloud through ports_. AddFileRecord fills
 * scan_, whose indexes are shared by byPath_, both cursors and the list rows, so rows are appended
 * and never removed or reordered. The cloud scan goes from UploadNextFile to OnFileResult or the
 * watchdog and on to the next file, while the co-scan moves on with each CheckStep. phase_ is the
 * work in progress and state_ the screen on show, and the two can differ. FinishPhase ends either
 * phase and rewinds its cursor; leaving a phase early keeps the cursor, so a later start resumes
 * there.
 */
#include "cloud/global_scan_phases.h"

#include "app/commands.h"

namespace {

constexpr UINT kGatherDelayMs = 5000;
constexpr UINT kSysverRetryMs = 5000;
constexpr UINT kSummaryDelayMs = 15000;
constexpr UINT kFirstUploadDelayMs = 1000;
constexpr UINT kWatchdogMs = 10000;
// Indexed by subPhase_, so there must be one period for each co-scan pass.
constexpr UINT kCheckPeriodMs[3] = {50, 500, 30};
// Both limits are in seconds of silence, like ports_.Now(), whereas the timer periods above are in
// milliseconds.
constexpr UINT64 kAskAgainSeconds = 40;
constexpr UINT64 kGiveUpSeconds = 120;

const wchar_t kCloudScanTip[] = L"<FONT FACE=\"Tahoma\" COLOR=\"#0x000000\">正在进行云扫描...</FONT>";

// Ignores letter case, because the same file can be reported with its path spelled in different
// case.
bool SameText(const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

bool StatusIs(const CloudFileRow& row, std::initializer_list<const wchar_t*> codes) {
    for (const wchar_t* code : codes)
        if (row[kFileColumnStatus] == code) return true;
    return false;
}

}  // namespace

// The gathering and summary timers fire once, as OnTimer kills them on arrival; the statistics
// timer repeats until OnRatio.
void CGlobalScanPhases::Start() {
    ports_.SetTimer(kTimerGatherFiles, kGatherDelayMs);
    ports_.SetTimer(kTimerSysverStats, kSysverRetryMs);
    ports_.SetTimer(kTimerSummary, kSummaryDelayMs);
}

void CGlobalScanPhases::Stop() {
    // Relies on the timer ids being contiguous from kTimerGatherFiles to kTimerCheckStep; an id
    // outside that range would keep running after the window is gone.
    for (UINT id = kTimerGatherFiles; id <= kTimerCheckStep; ++id) ports_.KillTimer(id);
    phase_ = 0;
    currentPath_.clear();
}

bool CGlobalScanPhases::OnTimer(UINT id) {
    switch (id) {
        case kTimerGatherFiles:
            ports_.KillTimer(id);
            ports_.GatherFiles(true);
            // A fresh profile knows no engine: results of unknown engines would be dropped.
            ports_.AskEngineList();
            // From here on OnShown may bring up the start page; before the first gathering it does
            // nothing.
            initial_ = false;
            return true;
        case kTimerSysverStats:
            // Asked again until the statistics arrive (OnRatio stops it): one lost answer must
            // not leave the pie waiting for the whole run.
            ports_.AskSysverStats();
            return true;
        case kTimerSummary:
            ports_.KillTimer(id);
            ShowSummary();
            return true;
        case kTimerFirstUpload:
            ports_.KillTimer(id);
            // The phase may have been left during the delay, hence the check. When no file needs
            // submitting, the phase ends right here instead of waiting for an answer that cannot
            // come.
            if (phase_ == ID_CLOUDGLOBAL_CLOUD_SCAN && !UploadNextFile()) FinishPhase();
            return true;
        case kTimerUploadWatchdog:
            OnUploadWatchdog();
            return true;
        case kTimerCheckStep:
            CheckStep();
            return true;
        default:
            return false;
    }
}

// ------------------------------------------------------------------------------------ files

int CGlobalScanPhases::FindScanRow(const std::wstring& path) const {
    // The hash lookup settles the usual case of identical spelling; only a miss pays for the
    // linear search that ignores case.
    auto exact = byPath_.find(path);
    if (exact != byPath_.end()) return exact->second;
    for (size_t i = 0; i < scan_.size(); ++i)
        if (SameText(scan_[i].cells[kFileColumnPath], path)) return static_cast<int>(i);
    return -1;
}

int CGlobalScanPhases::FindResultRow(const std::wstring& path) const {
    for (size_t i = 0; i < results_.size(); ++i)
        if (SameText(results_[i][kFileColumnPath], path)) return static_cast<int>(i);
    return -1;
}

void CGlobalScanPhases::OnFileList(const std::vector<TrackedFileFacts>& files) {
    // Row -1 asks for listing, so files already listed under the same spelling are passed over and
    // repeated gatherings add just the new ones.
    for (const auto& file : files) AddFileRecord(file, -1);
    ports_.SetScanCaption(static_cast<int>(byPath_.size()));
    ShowSummary();
}

void CGlobalScanPhases::AddFileRecord(const TrackedFileFacts& file, int row) {
    // A negative row lists the file, a valid one refreshes that row, and an index past the end is
    // dropped before anything is reported.
    if (row >= static_cast<int>(scan_.size())) return;
    CloudFileRow cells = MakeFileRow(file);
    if (row < 0) {
        // These filters apply to listing only: a file already listed is still refreshed when it
        // has since become empty or vanished from disk.
        if (file.kind == CLOUDSEC_KIND_OTHER || file.size == 0 || byPath_.count(file.path) ||
            !ports_.FileExists(file.path))
            return;
    }
    // Findings go out for new and refreshed rows alike, so one file can pass here several times;
    // AddResultRow keeps it to a single result row.
    if (file.hasResults && file.suspicion != 0) {
        for (const auto& result : file.results)
            ports_.AddEngineResult(result.first, file.path, result.second, file.suspicion);
        AddResultRow(cells);
        ports_.AddRiskyFile(file.path, file.state, file.velloxIndex, file.ownership);
    }
    if (row < 0) {
        // The new row's number is the current size: with 12 files listed, the next gets index 12
        // in its index cell, in byPath_ and in scan_. The three must agree, as the list finds its
        // model row by this number.
        row = static_cast<int>(scan_.size());
        cells[kFileColumnIndex] = DecimalText(row);
        byPath_[file.path] = row;
        scan_.push_back({cells, file.size});
        ports_.ScanRowChanged(row, true);
        return;
    }
    // Only the columns a new answer can change are copied. Path, name and index stay as listed,
    // which keeps byPath_ and the list's link to this row valid.
    ScanFile& target = scan_[row];
    for (int column : {kFileColumnSameUsers, kFileColumnTotalUsers, kFileColumnVellox, kFileColumnOwnership,
                       kFileColumnStatus, kFileColumnLevel, kFileColumnTime, kFileColumnSuspicion})
        target.cells[column] = cells[column];
    target.size = file.size;
    ports_.ScanRowChanged(row, false);
}

void CGlobalScanPhases::AddResultRow(const CloudFileRow& cells) {
    int index = FindResultRow(cells[kFileColumnPath]);
    bool added = index < 0;
    if (added) {
        index = static_cast<int>(results_.size());
        results_.emplace_back();
    }
    CloudFileRow& row = results_[index];
    // Stops before the index column, since that number refers to scan_ and would be wrong for a
    // row of results_.
    for (int column = 0; column < kFileColumnIndex; ++column) row[column] = cells[column];
    ports_.ResultRowChanged(index, added);
}

void CGlobalScanPhases::SetStatusCode(int index, const wchar_t* code) {
    // An index out of range is ignored, so callers may pass a cursor that has run past the last
    // row.
    if (index < 0 || index >= static_cast<int>(scan_.size())) return;
    scan_[index].cells[kFileColumnStatus] = code;
    ports_.ScanRowChanged(index, false);
}

void CGlobalScanPhases::ShowSummary() {
    int done = 0;
    double bytes = 0;
    for (const auto& file : scan_) {
        // Done means any status other than not scanned, so failed and too large files count too.
        // With two unscanned files of 100 and 200 bytes and one failed, the estimate is 300 bytes,
        // 3 files, 1 done.
        if (file.cells[kFileColumnStatus] == scan_status::kNotScanned)
            bytes += static_cast<double>(file.size);  // the row's own 64-bit size, not its text
        else ++done;
    }
    int files = static_cast<int>(scan_.size());
    ports_.ShowEstimate(bytes, files, done);
    ports_.SummaryShown(files);
}

// A file not listed yet gives row -1 and is therefore added, if it passes the listing filters.
void CGlobalScanPhases::OnDefenseResult(const TrackedFileFacts& file) { AddFileRecord(file, FindScanRow(file.path)); }

void CGlobalScanPhases::OnRatio(const CloudSysverStats& stats) {
    ports_.KillTimer(kTimerSysverStats);
    AdvanceRatio ratio = AdvanceRatioOf(stats);
    ports_.SetAdvanceRatio(ratio.newer, ratio.older);
}

// ----------------------------------------------------------------------------- phase switch

void CGlobalScanPhases::OnSwitchState(int command, const std::wstring& alertPath) {
    int rows = static_cast<int>(scan_.size());
    switch (command) {
        case ID_CLOUDGLOBAL_CLOUD_SCAN:
            // Findings are shown per engine, so the engine list is requested again if the first
            // request brought no rows.
            if (!ports_.HasEngineRows()) ports_.AskEngineList();
            state_ = command;
            // The phase's columns first: the layout stretches the path column over what they leave.
            ports_.ShowPhaseColumns(command);
            ports_.ShowLayout(GlobalScanLayout::kScanList, state_);
            ports_.SetProgressRange(rows);
            // The cursor is not reset here: after a detour to the co-scan or the start page the
            // scan goes on at the file where it stopped.
            ports_.SetProgressPos(uploadCursor_);
            ports_.SetStatus(1, 0, PhaseCoverage());
            ports_.ShowReport(1);
            // The phases exclude each other; the co-scan keeps its pass and cursor while its timer
            // is off.
            ports_.KillTimer(kTimerCheckStep);
            ports_.SetTimer(kTimerFirstUpload, kFirstUploadDelayMs);
            ports_.SetTimer(kTimerUploadWatchdog, kWatchdogMs);
            // Restarts the silence count. A file still pending from before a detour would
            // otherwise look silent for all that time and could be given up at the first watchdog
            // tick.
            lastActivity_ = ports_.Now();
            phase_ = command;
            break;
        case ID_CLOUDGLOBAL_CO_SCAN:
            state_ = command;
            ports_.ShowPhaseColumns(command);  // before the layout, which stretches the level column
            ports_.ShowLayout(GlobalScanLayout::kScanList, state_);
            ports_.SetProgressRange(rows);
            ports_.SetProgressPos(checkCursor_);
            ports_.SetStatus(3, 0, PhaseCoverage());
            ports_.ShowReport(3);
            // Submitting stops, but currentPath_ is kept on purpose so that OnFileResult can still
            // recognise the answer to the file in flight.
            ports_.KillTimer(kTimerFirstUpload);
            ports_.KillTimer(kTimerUploadWatchdog);
            ports_.SetTimer(kTimerCheckStep, kCheckPeriodMs[subPhase_]);
            phase_ = command;
            break;
        case ID_CLOUDGLOBAL_SHOW_RESULT: {
            TrackedFileFacts alert;
            // The empty path is tested first, so no query is made when the popup has no alert.
            bool scanned = !alertPath.empty() && ports_.QueryFile(alertPath, &alert) && alert.hasResults;
            // While the cloud scan runs on screen, the command does not leave it; at most the
            // alerted file is selected and its report shown.
            if (phase_ == ID_CLOUDGLOBAL_CLOUD_SCAN && state_ == ID_CLOUDGLOBAL_CLOUD_SCAN) {
                if (scanned) {
                    ports_.SelectScanRow(FindScanRow(alertPath));
                    ports_.ShowFileReport(alertPath);
                }
                break;
            }
            int count = static_cast<int>(results_.size());
            ports_.SetResultCaption(count);
            // phase_ and the check timer are left alone, so a running co-scan carries on behind
            // the result list.
            state_ = command;
            ports_.ShowLayout(GlobalScanLayout::kResultList, state_);
            // Uses the coverage stored when the last cloud scan finished, because the rows may
            // have changed since then.
            ports_.SetStatus(2, count, lastCloudScan_);
            ports_.ShowReport(1);
            if (scanned) {
                ports_.SelectResultRow(FindResultRow(alertPath));
                ports_.ShowFileReport(alertPath);
            }
            break;
        }
        default:
            break;
    }
}

void CGlobalScanPhases::OnBack() {
    // Nothing may be submitted or checked behind the start page.
    ports_.KillTimer(kTimerUploadWatchdog);
    ports_.KillTimer(kTimerFirstUpload);
    ports_.KillTimer(kTimerCheckStep);
    // With no phase and no current path, a late answer to the submitted file is ignored by
    // OnFileResult. The cursors and subPhase_ survive for the next start.
    phase_ = 0;
    currentPath_.clear();
    ShowSummary();
    ports_.ShowLayout(GlobalScanLayout::kStartPage, state_);
}

void CGlobalScanPhases::OnShown() {
    if (initial_ || phase_) return;
    currentPath_.clear();
    ports_.ShowLayout(GlobalScanLayout::kStartPage, state_);
    ShowSummary();
}

void CGlobalScanPhases::ShowFileReportIfScanned(const std::wstring& path) {
    TrackedFileFacts file;
    // Silently does nothing when the file has no record or no engine results.
    if (ports_.QueryFile(path, &file) && file.hasResults) ports_.ShowFileReport(path);
}

void CGlobalScanPhases::OnFileDoubleClick(int scanIndex, int resultIndex) {
    bool scanRow = scanIndex >= 0 && scanIndex < static_cast<int>(scan_.size());
    switch (state_) {
        case ID_CLOUDGLOBAL_CLOUD_SCAN:
            if (!scanRow) return;
            // Only these two statuses stand for an engine verdict; with any other the user is told
            // that there is no report yet.
            if (StatusIs(scan_[scanIndex].cells, {scan_status::kClean, scan_status::kVirus}))
                ShowFileReportIfScanned(scan_[scanIndex].cells[kFileColumnPath]);
            else ports_.TellNotScanned(scan_[scanIndex].cells[kFileColumnName]);
            return;
        case ID_CLOUDGLOBAL_SHOW_RESULT:
            if (resultIndex >= 0 && resultIndex < static_cast<int>(results_.size()))
                ShowFileReportIfScanned(results_[resultIndex][kFileColumnPath]);
            return;
        case ID_CLOUDGLOBAL_CO_SCAN: {
            // During the co-scan the status page follows the file being checked, so a double click
            // takes effect only once the phase is over.
            if (phase_ || !scanRow) return;
            const std::wstring& index = scan_[scanIndex].cells[kFileColumnVellox];
            int share = 0, rest = 0;
            if (index.find(L'%') != std::wstring::npos) {
                // wcstod stops at the percent sign and adding 0.5 rounds to the nearest whole
                // number: "62.5%" gives share 63 and rest 37. Text without a percent sign leaves
                // both at 0.
                share = static_cast<int>(wcstod(index.c_str(), nullptr) + 0.5);
                rest = 100 - share;
            }
            ports_.ShowCurrentFile(scan_[scanIndex].cells[kFileColumnPath], share, rest);
            return;
        }
        default:
            return;
    }
}

// -------------------------------------------------------------------------- cloud scan phase

void CGlobalScanPhases::SubmitCurrent() { ports_.SubmitFile(currentPath_); }

bool CGlobalScanPhases::UploadNextFile() {
    bool submitted = false;
    // Passes over rows that need no upload and stops at the first file it submits, leaving the
    // cursor on that file until its answer or the watchdog moves it. False means the list is
    // exhausted.
    while (uploadCursor_ < static_cast<int>(scan_.size())) {
        ScanFile& file = scan_[uploadCursor_];
        // Files marked failed or still scanning are not skipped, so a resumed or repeated scan
        // submits them again while settled ones cost nothing.
        if (StatusIs(file.cells, {scan_status::kTooLarge, scan_status::kClean, scan_status::kVirus})) {
            ports_.SetProgressPos(++uploadCursor_);
            continue;
        }
        currentPath_ = file.cells[kFileColumnPath];
        // The file may have been deleted since it was listed; it is marked failed, and so counts
        // as missed in the coverage.
        if (!ports_.FileExists(currentPath_)) {
            ports_.SetFileText(currentPath_);
            SetStatusCode(uploadCursor_, scan_status::kFailed);
            ports_.SetProgressPos(++uploadCursor_);
            continue;
        }
        // Both flags describe the current file and must be cleared for each new one, or the
        // watchdog and OnUploadProgress would act on the previous file's upload.
        uploadSeen_ = askedAfterUpload_ = false;
        SubmitCurrent();
        OutputDebugStringW(currentPath_.c_str());
        ports_.SetFileText(currentPath_);
        SetStatusCode(uploadCursor_, scan_status::kScanning);
        lastActivity_ = ports_.Now();
        submitted = true;
        break;
    }
    ports_.SetTipText(kCloudScanTip);
    return submitted;
}

void CGlobalScanPhases::NextFileOrFinish() {
    if (!UploadNextFile()) FinishPhase();
}

void CGlobalScanPhases::OnFileResult(const TrackedFileFacts& file) {
    // Drops answers to any file but the one awaited, for example one that the watchdog has already
    // given up; such an answer must not move the cursor.
    if (!phase_ || currentPath_.empty() || !SameText(file.path, currentPath_)) return;
    // Must come before the increment, while uploadCursor_ still points at the row of currentPath_.
    AddFileRecord(file, uploadCursor_);
    ++uploadCursor_;
    if (phase_ != ID_CLOUDGLOBAL_CLOUD_SCAN) {
        // A late answer while the co-scan runs: recorded, and the cloud scan resumes at the
        // next file when it is started again; the co-scan's progress stays its own.
        currentPath_.clear();
        return;
    }
    ports_.SetProgressPos(uploadCursor_);
    lastActivity_ = ports_.Now();
    NextFileOrFinish();
}

void CGlobalScanPhases::OnUploadProgress(const TrackedFileFacts& file) {
    if (phase_ != ID_CLOUDGLOBAL_CLOUD_SCAN || currentPath_.empty() || !SameText(file.path, currentPath_)) return;
    // Any event for the current file counts as a sign of life, even one that carries no size yet.
    lastActivity_ = ports_.Now();
    // Without a size the upload has not begun for this purpose: uploadSeen_ stays false and the
    // watchdog may still ask again.
    if (file.size == 0) return;
    uploadSeen_ = true;
    // With 300 of 1000 bytes sent only the tip text changes; at 1000 of 1000 the code below asks
    // for the verdict.
    if (file.bytesUploaded < file.size) {
        ports_.SetTipText(UploadProgressText(file.bytesUploaded, file.size));
        return;
    }
    // The upload is over: its verdict is asked for once. Events of this upload that the view
    // hears later read the item as it is now, whole, and must not ask again: each answer that
    // asks for the file would start one more upload of it.
    SetStatusCode(uploadCursor_, scan_status::kScanning);
    if (!askedAfterUpload_) {
        askedAfterUpload_ = true;
        SubmitCurrent();
    }
    ports_.SetTipText(kCloudScanTip);
    ports_.SetFileText(currentPath_);
}

void CGlobalScanPhases::OnUploadWatchdog() {
    if (phase_ != ID_CLOUDGLOBAL_CLOUD_SCAN || currentPath_.empty()) return;
    UINT64 now = ports_.Now();
    // Adding to the old time rather than subtracting keeps the unsigned arithmetic from wrapping
    // if the clock is set back. With ticks every 10 seconds from the last activity, the file is
    // asked for again at 50 to 120 seconds and given up at 130, since both comparisons are strict.
    // The longer limit is tested first because it also satisfies the shorter one, and it applies
    // even when an upload has begun.
    if (now > lastActivity_ + kGiveUpSeconds) {
        SetStatusCode(uploadCursor_, scan_status::kFailed);
        ++uploadCursor_;
        lastActivity_ = now;
        NextFileOrFinish();
    } else if (now > lastActivity_ + kAskAgainSeconds && !uploadSeen_) {
        // A file whose upload has begun is asked again only when that upload is over: while
        // it is in flight, the cloud would ask for the file once more.
        SubmitCurrent();
    }
}

// ---------------------------------------------------------------------------- co-scan phase

void CGlobalScanPhases::ShowCheckProgressRange() {
    // Set anew for each pass, since the passes run at different speeds.
    ports_.SetTimer(kTimerCheckStep, kCheckPeriodMs[subPhase_]);
    ports_.SetProgressRange(static_cast<int>(scan_.size()));
    ports_.SetProgressPos(0);
}

void CGlobalScanPhases::CheckStep() {
    if (phase_ != ID_CLOUDGLOBAL_CO_SCAN) return;
    int n = static_cast<int>(scan_.size());
    // Handles at most one file per tick. In the first two passes rated rows are skipped within the
    // same tick; the last pass visits every row. With two rated rows followed by an unrated one, a
    // single tick skips two, checks the third and opens the next pass.
    while (checkCursor_ < n) {
        const CloudFileRow& row = scan_[checkCursor_].cells;
        bool unrated = row[kFileColumnLevel] == scan_level::kNone || row[kFileColumnLevel] == scan_level::kUnknown;
        if (subPhase_ < 2 && !unrated) {
            ports_.SetProgressPos(checkCursor_);
            ++checkCursor_;
            continue;
        }
        double percent = ProgressPercent(checkCursor_, n);
        if (subPhase_ == 0) ports_.SetTipText(FormatWide(L"正在检查扫描数据，已完成...%.1f%% ", percent));
        else if (subPhase_ == 1) ports_.SetTipText(FormatWide(L"正在比对文件，已完成...%.1f%% ", percent));
        else ports_.SetTipText(L"正在更新扫描数据...");
        std::wstring path = row[kFileColumnPath];
        ports_.SetFileText(path);
        ports_.SetProgressPos(checkCursor_);
        int index = checkCursor_++;
        // The pass number doubles as the force flag: pass 0 writes complete ratings only, while
        // passes 1 and 2 also write incomplete ones.
        UpdateFileRow(index, subPhase_);
        break;
    }
    // Also reached with an empty list, where each tick just moves on one pass and the third ends
    // the phase.
    if (checkCursor_ < n) return;
    if (subPhase_ < 2) {
        ++subPhase_;
        checkCursor_ = 0;
        ShowCheckProgressRange();
    } else {
        FinishPhase();
    }
}

bool CGlobalScanPhases::UpdateFileRow(int index, int force) {
    if (index < 0 || index >= static_cast<int>(scan_.size())) return false;
    std::wstring path = scan_[index].cells[kFileColumnPath];
    TrackedFileFacts file;
    // Cleared before the query, so a file whose record is gone counts as missed even if an earlier
    // pass had rated it.
    scan_[index].rated = false;
    if (!ports_.QueryFile(path, &file)) return false;
    FileRating rating = RateFile(file);
    scan_[index].rated = rating.complete;
    // An incomplete rating without force leaves the cells as they were, though the current file
    // display and the risky list are still served below.
    if (rating.complete || force) {
        CloudFileRow& cells = scan_[index].cells;
        cells[kFileColumnSameUsers] = rating.sameFileUsers;
        cells[kFileColumnTotalUsers] = rating.totalUsers;
        cells[kFileColumnVellox] = rating.index;
        cells[kFileColumnOwnership] = rating.ownership;
        cells[kFileColumnLevel] = rating.level;
        ports_.ScanRowChanged(index, false);
    }
    ports_.ShowCurrentFile(path, rating.share, rating.rest);
    ports_.AddRiskyFile(path, file.state, file.velloxIndex, file.ownership);
    return true;
}

// ------------------------------------------------------------------------------ phase end

// A file counts as scanned only with the engines' verdict: a failed, refused or too large one
// must not end in an all-clear.
PhaseCoverage CGlobalScanPhases::CloudScanCoverage() const {
    int missed = 0, tooLarge = 0;
    for (const auto& file : scan_) {
        if (StatusIs(file.cells, {scan_status::kClean, scan_status::kVirus})) continue;
        // Too large files are counted in both numbers: of 10 files with 7 verdicts, 2 too large
        // and 1 failed, missed is 3 and tooLarge is 2.
        ++missed;
        if (file.cells[kFileColumnStatus] == scan_status::kTooLarge) ++tooLarge;
    }
    return CoverageOf(static_cast<int>(scan_.size()), missed, tooLarge);
}

PhaseCoverage CGlobalScanPhases::CoScanCoverage() const {
    int missed = 0;
    // Reflects the latest query of each file, as UpdateFileRow sets the flag anew on each visit.
    for (const auto& file : scan_) missed += file.rated ? 0 : 1;
    return CoverageOf(static_cast<int>(scan_.size()), missed, 0);
}

void CGlobalScanPhases::FinishPhase() {
    // The phase that ended decides, not the state on show: a co-scan that ends behind the
    // results (command 2261) still ends.
    if (phase_ == ID_CLOUDGLOBAL_CO_SCAN) {
        // Clearing phase_ first makes a second call harmless, as neither branch matches any more.
        // state_ stays, so double clicks in the co-scan list start to work.
        phase_ = 0;
        subPhase_ = 0;
        checkCursor_ = 0;
        ports_.KillTimer(kTimerCheckStep);
        int risky = ports_.GetRiskyCount();
        PhaseCoverage coverage = CoScanCoverage();
        // The status page is left alone when another state is on show; the tip is raised in either
        // case.
        if (state_ == ID_CLOUDGLOBAL_CO_SCAN) ports_.SetStatus(4, risky, coverage);
        ports_.RaiseTip(risky ? kTipRiskyFound : kTipNoRisk, risky, coverage);
    } else if (phase_ == ID_CLOUDGLOBAL_CLOUD_SCAN) {
        state_ = ID_CLOUDGLOBAL_SHOW_RESULT;
        phase_ = 0;
        // A repeated scan starts from the top, but UploadNextFile passes over the files that
        // already have a verdict.
        uploadCursor_ = 0;
        currentPath_.clear();
        ports_.KillTimer(kTimerUploadWatchdog);
        ports_.KillTimer(kTimerFirstUpload);
        // Counts files, not findings, and covers everything in results_, including files reported
        // outside this run by the defense or by gathering.
        int viruses = static_cast<int>(results_.size());
        lastCloudScan_ = CloudScanCoverage();
        ports_.SetStatus(2, viruses, lastCloudScan_);
        ports_.ShowReport(1);
        ports_.SetResultCaption(viruses);
        ports_.ShowLayout(GlobalScanLayout::kResultList, state_);
        ports_.RaiseTip(viruses ? kTipVirusFound : kTipNoVirus, viruses, lastCloudScan_);
    }
}
