// What the automatic defense keeps between results: the alerts waiting to be shown, the files
// muted for this run, and the processes whose modules it asked for. No windows here; the popup
// (CCloudsecDefenseFrm) shows what these hand out.
#pragma once
#include "cloud/global_scan_rules.h"

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

struct DefenseAlert {
    double suspicion = 0;
    SYSTEMTIME time = {};                                         // local time at which the result arrived
    std::vector<std::pair<std::wstring, std::wstring>> findings;  // engine name, virus name
};

class CDefenseAlertQueue {
public:
    // Queues (or replaces) the alert of a file whose engines named a virus; false, and
    // nothing queued, for a clean result.
    bool Queue(const TrackedFileFacts& file, const SYSTEMTIME& now);
    // The next alert to show, oldest first. Alerts of muted files are dropped on the way, so
    // one muted file never holds back the others. False when none is left.
    bool TakeNext(std::wstring* path, DefenseAlert* alert);
    void Mute(const std::wstring& path);
    bool IsMuted(const std::wstring& path) const { return muted_.count(path) != 0; }
    size_t Pending() const { return order_.size(); }
    void ClearPending();
    void Clear();

private:
    std::map<std::wstring, DefenseAlert> pending_;  // by exact path
    std::deque<std::wstring> order_;                // arrival order of the pending paths
    std::set<std::wstring> muted_;
};

// "您在H:M分所运行的NAME被检测出带有病毒或木马，<BR>可疑度为S%，建议你立即处理！"
std::wstring DefenseAlertText(const std::wstring& path, const DefenseAlert& alert);

// The processes whose modules the defense asked for, oldest first. Module passes come in the
// order in which they were asked for, each as its module events and then the end of the pass
// (which names no process). A process stays until the end of its own pass, however many start
// meanwhile; that end also drops every process asked for before it, since their passes have
// come (a process whose modules could not be read has no pass at all).
class CAskedPidSet {
public:
    // Held while no pass ends (every module query failing); far more processes than start at once.
    static constexpr size_t kCapacity = 4096;
    void Add(UINT32 pid);
    // A module event of the pid: whether its modules are to be checked. The pass under way is
    // the pid's from now until its end.
    bool ModuleEvent(UINT32 pid);
    // The end of the module pass under way.
    void PassEnded();
    size_t Size() const;
    void Clear();

private:
    mutable std::mutex lock_;  // written on the scheduling worker, cleared on the GUI thread
    std::deque<UINT32> pids_;  // in the order asked
    std::unordered_set<UINT32> asked_;
    UINT32 passPid_ = 0;  // the pid of the module events since the last end, 0 for none
};
