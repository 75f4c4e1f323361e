// The system clock. The views read it through the shell effects (`now`), so that tests can set
// it; the usage reports read it here.
#pragma once
#include <windows.h>

// The current time in seconds since 1970 (UTC).
UINT64 CurrentUnixTime();
