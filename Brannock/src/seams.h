// The outside calls of the scheduling core that tests replace: the clock and the network
// library's exports. Everything else in Brannock reaches them through these tables.
#pragma once
#include <windows.h>
#include <kelbrynet/kelbrynet.h>

namespace brannock {

struct ClockApi {
    ULONGLONG (*nowSeconds)();  // seconds since 1970
    ULONGLONG (*tickMs)();      // milliseconds of the system tick count
};

struct NetApi {
    int (*init)(NetEventCallback callback);
    int (*term)();
    int (*isServerResolveOk)();
    int (*sendLogin)(NetLoginRecord*);
    int (*sendLogout)(NetSessionRecord*);
    int (*keepAlive)(NetSessionRecord*);
    int (*sendTrackFile)(NetTrackFileRecord*);
    int (*sendSysverStat)(void*);
    int (*queryEngines)();
    int (*queryOrUploadFile)(CloudQueryRequest*);
    int (*getSample)(NetThroughputSample**, NetThroughputSample**);
    int (*getTotals)(UINT32*, UINT32*, UINT32*);
    int (*refreshSample)();
    int (*getArrayIndex)();
};

extern ClockApi g_clock;
extern NetApi g_net;

// The real implementations, for tests that replace only a few entries.
ClockApi SystemClock();
NetApi KelbrynetApi();

inline int Utf8Decode(const BYTE* source, UINT count, WCHAR* destination, UINT capacity) {
    return net_utf8_decode(source, count, destination, capacity);
}

}  // namespace brannock
