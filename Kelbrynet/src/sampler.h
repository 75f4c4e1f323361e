// Network throughput sampler: two rings of samples from the interface byte counters.
#pragma once
#include <windows.h>

// Reads the summed 32-bit received and sent counters of every interface but loopback.
typedef void (*NetCounterSource)(UINT32* received, UINT32* sent);
typedef DWORD (*NetTickSource)();

// Resets the rings and totals and reads the interface list once.
void NetSamplerReset();
// Replaces where the counters and the tick come from (NULL: the real ones).
void NetSamplerSetSources(NetCounterSource counters, NetTickSource tick);
