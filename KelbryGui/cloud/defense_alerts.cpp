#include "cloud/defense_alerts.h"

#include "app/verdict.h"

#include <algorithm>

bool CDefenseAlertQueue::Queue(const TrackedFileFacts& file, const SYSTEMTIME& now) {
    if (!(file.suspicion > 0) || file.path.empty()) return false;
    DefenseAlert alert;
    alert.suspicion = file.suspicion;
    alert.time = now;
    for (const auto& result : file.results)
        if (IsVirusResult(result.second)) alert.findings.push_back(result);
    if (alert.findings.empty()) return false;
    auto found = pending_.find(file.path);
    if (found == pending_.end()) {
        order_.push_back(file.path);
        pending_.emplace(file.path, std::move(alert));
    } else {
        // The path keeps its place in order_: after A, B and A again, A still comes first, with
        // the newer findings.
        found->second = std::move(alert);  // a second result replaces the queued one
    }
    return true;
}

bool CDefenseAlertQueue::TakeNext(std::wstring* path, DefenseAlert* alert) {
    while (!order_.empty()) {
        std::wstring next = order_.front();
        order_.pop_front();
        auto found = pending_.find(next);
        if (found == pending_.end()) continue;
        DefenseAlert taken = std::move(found->second);
        pending_.erase(found);
        // Muting is tested here, not in Queue, so it also stops alerts already waiting.
        if (IsMuted(next)) continue;
        if (path) *path = next;
        if (alert) *alert = std::move(taken);
        return true;
    }
    return false;
}

void CDefenseAlertQueue::Mute(const std::wstring& path) {
    if (!path.empty()) muted_.insert(path);
}

void CDefenseAlertQueue::ClearPending() {
    pending_.clear();
    order_.clear();
}

void CDefenseAlertQueue::Clear() {
    ClearPending();
    muted_.clear();
}

std::wstring DefenseAlertText(const std::wstring& path, const DefenseAlert& alert) {
    // Suspicion is a fraction: 0.875 appears as 87.50%.
    return FormatWide(L"您在%d:%d分所运行的%ls被检测出带有病毒或木马，<BR>可疑度为%.2f%%，建议你立即处理！",
                      alert.time.wHour, alert.time.wMinute, GetFileNamePart(path.c_str()), alert.suspicion * 100.0);
}

void CAskedPidSet::Add(UINT32 pid) {
    if (pid == 0) return;  // module events of no process carry 0
    std::lock_guard<std::mutex> hold(lock_);
    if (asked_.count(pid)) {
        // A new process under a pid still waiting: its pass is the one asked for now.
        pids_.erase(std::find(pids_.begin(), pids_.end(), pid));
    } else if (pids_.size() == kCapacity) {
        asked_.erase(pids_.front());
        pids_.pop_front();
    }
    pids_.push_back(pid);
    asked_.insert(pid);
}

bool CAskedPidSet::ModuleEvent(UINT32 pid) {
    std::lock_guard<std::mutex> hold(lock_);
    passPid_ = pid;
    return asked_.count(pid) != 0;
}

void CAskedPidSet::PassEnded() {
    std::lock_guard<std::mutex> hold(lock_);
    const UINT32 ended = passPid_;
    passPid_ = 0;
    if (ended == 0 || !asked_.count(ended)) return;
    for (;;) {
        const UINT32 oldest = pids_.front();
        pids_.pop_front();
        asked_.erase(oldest);
        if (oldest == ended) return;
    }
}

size_t CAskedPidSet::Size() const {
    std::lock_guard<std::mutex> hold(lock_);
    return pids_.size();
}

void CAskedPidSet::Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    pids_.clear();
    asked_.clear();
    passPid_ = 0;
}
