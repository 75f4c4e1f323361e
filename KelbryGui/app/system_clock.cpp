#include "app/system_clock.h"

UINT64 CurrentUnixTime() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks;
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    constexpr UINT64 kTicksPerSecond = 10000000ULL;
    constexpr UINT64 kUnixEpochSeconds = 11644473600ULL;  // 1601-01-01 to 1970-01-01
    UINT64 seconds = ticks.QuadPart / kTicksPerSecond;
    return seconds > kUnixEpochSeconds ? seconds - kUnixEpochSeconds : 0;
}
