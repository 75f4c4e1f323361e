#include "monitor/process_detail_calls.h"

#include "app/cloud_handover.h"

namespace {

const ProcessDetailCalls kRealCalls = {
    schedQueryProcNetstat, schedQueryProcModules, schedQueryFileCloudTraceInfo,
    klrtlShellExploreFile, klrtlShellExecute,     HandOverPathToCloudScan,
};

ProcessDetailCalls g_calls = kRealCalls;

}  // namespace

const ProcessDetailCalls& CurrentProcessDetailCalls() { return g_calls; }

// Returns a copy, so passing its address back later restores the earlier set.
ProcessDetailCalls SetProcessDetailCalls(const ProcessDetailCalls* calls) {
    ProcessDetailCalls previous = g_calls;
    g_calls = calls ? *calls : kRealCalls;
    return previous;
}
