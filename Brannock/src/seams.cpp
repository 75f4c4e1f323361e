#include "seams.h"

namespace brannock {

static ULONGLONG SecondsSince1970() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    ULONGLONG t = ((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    // FILETIME counts 100 ns units from 1601, so the subtraction moves the origin to 1970 and the
    // division drops the fraction: 116444736015000000 gives 1.
    return (t - 116444736000000000ull) / 10000000ull;
}

static ULONGLONG TickMilliseconds() { return GetTickCount64(); }

ClockApi SystemClock() { return ClockApi{SecondsSince1970, TickMilliseconds}; }

NetApi KelbrynetApi() {
    NetApi api;
    api.init = net_init_networklibrary;
    api.term = net_term_networklibrary;
    api.isServerResolveOk = net_is_serverresolveok;
    api.sendLogin = net_send_login;
    api.sendLogout = net_send_logout;
    api.keepAlive = net_keeplive;
    api.sendTrackFile = net_send_trackfileinfo;
    api.sendSysverStat = net_send_sysverstat;
    api.queryEngines = net_cloudsec_queryantivirtus;
    api.queryOrUploadFile = net_cloudsec_query_upload_file;
    api.getSample = net_get_snmpsample;
    api.getTotals = net_get_snmptotals;
    api.refreshSample = net_refresh_snmpsample;
    api.getArrayIndex = net_get_snmparrayindex;
    return api;
}

// Filled during static initialization, so constructors of globals in other source files must not
// count on either table.
ClockApi g_clock = SystemClock();
NetApi g_net = KelbrynetApi();

}  // namespace brannock
