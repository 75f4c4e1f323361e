#include "app/core_queries.h"

#include "app/swappable_table.h"
#include "app/settings.h"

#include <kelbrycore/kelbrycore.h>
#include <mobrelix/mobrelix.h>

namespace {

void ReleaseTrackItem(CloudsecTrackItem* item) { ObrtlDereferenceObject(item); }

void SubmitForCloudQuery(PCWSTR path) {
    if (schedQueryOrUploadCloudsecFileinfoSerialization(path) == 1) schedQueryOrUploadCloudsecFileinfo(path);
}

BOOL FileExistsOnDisk(PCWSTR path) { return fsFileExists(path) ? TRUE : FALSE; }

BOOL AutoDefenseSetting() { return cfgQueryInteger(L"AutoDefense") != 0; }

void GatherRunningFiles(bool withDrivers) {
    schedQueryGlobalModules();
    if (withDrivers) schedQueryGlobalDriversvc();  // so that driver files are traced too
}

void AskEngineList() { schedQueryCloudsecAntivirtusList(); }

const CoreQueries kRealQueries = {
    schedQueryProcNetstat,
    schedQueryProcModules,
    schedQueryFileCloudTraceInfo,
    ReleaseTrackItem,
    schedQueryCloudsecHistoryExists,
    SubmitForCloudQuery,
    FileExistsOnDisk,
    AutoDefenseSetting,
    GatherRunningFiles,
    AskEngineList,
    schedQueryCloudsecSysverstat,
    schedQueryGlobalDriversvc,
    schedQueryGlobalProcessTrace,
};
SwappableTable<CoreQueries> g_queries(kRealQueries);

}  // namespace

const CoreQueries& CurrentCoreQueries() { return g_queries.Current(); }

CoreQueries SetCoreQueries(const CoreQueries* queries) { return g_queries.Replace(queries); }
