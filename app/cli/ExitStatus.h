#pragma once
// The exit status of converter-cli, telling the cases apart for scripts.

#include "app/engine/RunSummary.h"

namespace app {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitErrors = 1;
inline constexpr int kExitUsage = 2;  // a wrong command line, a data source or file that cannot be opened
inline constexpr int kExitVerifyMismatch = 3;
inline constexpr int kExitRefused = 4;  // the run was refused before it changed anything
inline constexpr int kExitCancelled = 130;

// A cancelled run is 130 whatever else happened; a refused run 4; rows or tables that failed
// are 1, since their tables then differ too; a verify mismatch alone is 3.
int ExitStatus(const RunResult& result);

}  // namespace app
