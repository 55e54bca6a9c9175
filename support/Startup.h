#pragma once
// Start-up of the support modules. main() calls InitSupportModules first, before it creates
// the QApplication and the main window. Nothing needs to be done at exit: the shared objects
// live until the process ends and the trace log writes each line straight to its file.

#include "support/Blowunit.h"
#include "support/TimerUnit.h"

// Leaves the trace log closed, creates the shared interval timer (idle) and the shared cipher
// with its default key, string input and ECB mode (its key set-up not yet run).
void InitSupportModules();

// The shared instances; InitSupportModules must have run.
TInternalTimer& SharedInternalTimer();
TBlowFish& SharedBlowFish();
