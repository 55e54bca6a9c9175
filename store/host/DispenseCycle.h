#pragma once
// One dispense cycle of the kiosk software, step by step, against a connected store.

#include <iosfwd>
#include <vector>

#include "store/host/DeviceCassettes.h"
#include "store/host/HostOptions.h"

class TNorvakDB;

namespace store {

class ErrorLines;

// Runs the cycle on the device's cassettes and prints each step and what it read or wrote,
// a failed step with the store's error line; returns the number of steps that failed.
// options.cardNbr names the test card.
int RunDispenseCycle(TNorvakDB& store, const HostOptions& options, const std::vector<DeviceCassette>& cassettes,
                     ErrorLines& errors, std::ostream& out);

}  // namespace store
