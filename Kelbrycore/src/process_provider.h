// The process provider: diffs process snapshots against its table of items, keeps the records
// of ended processes and the global CPU figures.
#pragma once
#include "internal.h"
#include "snapshot.h"

#include <deque>
#include <unordered_map>
#include <vector>

namespace kc {

struct ProcessEvents {
    PMX_CALLBACK Added;
    PMX_CALLBACK Modified;
    PMX_CALLBACK Removed;
    PMX_CALLBACK Updated;
};

class ProcessProvider {
public:
    ProcessProvider(SystemSource& source, ProcessEvents events, size_t recordLimit = 1000);
    ~ProcessProvider();
    ProcessProvider(const ProcessProvider&) = delete;
    ProcessProvider& operator=(const ProcessProvider&) = delete;

    // One pass: snapshot, diff, events (raised after the table lock is released).
    void Update();

    PEX_PROCESS_ITEM Reference(ULONG processId);
    bool Enumerate(PEX_PROCESS_ITEM** items, PULONG count);
    bool EnumerateRecords(PEX_PROCESS_RECORD** records, PULONG count);
    PEX_PROCESS_RECORD FindRecord(ULONG sequence);
    void QueryGlobal(PEX_SYSTEM_INFO info);
    // The program file of a known process ("" when unknown); flags through *flags.
    std::wstring FileNameOf(ULONG processId, ULONG* flags);
    // Drops every item and record.
    void Clear();

private:
    struct Node;
    struct Pass;
    Node* CreateNode(const ProcessSample& sample, bool* gone);
    void Refresh(Node* node, const ProcessSample& sample, const Pass& pass, bool* changed);
    void MarkParents(std::vector<Node*>& added);
    PEX_PROCESS_RECORD CreateRecord(Node* node, ULONG64 exitTime);
    void SampleGlobal(const Pass& pass, const std::vector<Node*>& seen);
    void AddPseudoSamples(ProcessSnapshot& snapshot);

    SystemSource& source_;
    ProcessEvents events_;
    size_t recordLimit_;
    MX_QUEUED_LOCK lock_;                     // guards table_, records_ and the global figures against readers
    std::unordered_map<ULONG, Node*> table_;  // changed only by the pass thread
    std::deque<PEX_PROCESS_RECORD> records_;
    ULONG nextSequence_ = 1;
    ULONG passNumber_ = 0;
    ULONG realProcessCount_ = 0;
    ProcessSnapshot snapshot_;
    bool havePrevious_ = false;
    CpuTimes previousCpu_;
    ULONG64 previousTime_ = 0;
    FLOAT cpuUsage_ = 0, cpuKernel_ = 0, cpuUser_ = 0;
    EX_FLOAT_RING kernelRing_;
    EX_FLOAT_RING userRing_;
    EX_ULONG_RING maxPidRing_;
    std::vector<WCHAR> pseudoNames_;
};

}  // namespace kc
