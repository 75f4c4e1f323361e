// The texts the main window shows from the latest global statistics.
#pragma once
#include <brannock/brannock.h>

#include <string>

// The status panel's line: process count, CPU load, share of physical memory in use and
// virtual memory in use (at most 99 characters).
std::wstring FormatStatusText(const SystemInfoBlock& info);

// The tray icon's tip: the CPU load and, when it is known, the busiest process with its share
// (at most 128 characters; the tray cuts it to 63).
std::wstring FormatTrayTip(const SystemInfoBlock& info);

// Up to `capacity` samples of a ring, newest first, wrapping at the ring's end.
unsigned CopyNewestSamples(const EX_FLOAT_RING* ring, float* out, unsigned capacity);
