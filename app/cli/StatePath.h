#pragma once
// Where converter-cli keeps a run's state file when --state names none: beside the reject file
// ("rejects.jsonl.state"), else in the user's state folder ($XDG_STATE_HOME, or ~/.local/state),
// under converter/, named after the run's type and data sources, so that the same command with
// --resume finds it.

#include <string>

#include "app/cli/CliOptions.h"

namespace app {

// `stateHome` and `home` are the values of XDG_STATE_HOME and HOME, empty when unset.
std::string DefaultStatePath(const CliOptions& options, const std::string& stateHome, const std::string& home);

// Creates the folder a state file goes into, where it is missing; throws std::runtime_error
// when it cannot.
void MakeStateFolder(const std::string& path);

}  // namespace app
