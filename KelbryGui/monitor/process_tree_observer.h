// The shell's channel-1 observer: keeps the process tree from the scheduling core's process
// events. Registered before the scheduling core starts and never removed.
#pragma once
#include <brannock/brannock.h>

void ProcessTreeObserverProc(ObserverEvent* event);
