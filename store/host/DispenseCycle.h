#pragma once
// One dispense cycle of the kiosk software, step by step, against a connected store.

#include <iosfwd>

#include "HostOptions.h"

class TNorvakDB;

// Runs the cycle and prints each step and what it read or wrote; returns the number of steps
// that failed.
int RunDispenseCycle(TNorvakDB& store, const HostOptions& options, std::ostream& out);
