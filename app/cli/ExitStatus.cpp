/*
 * Picks converter-cli's exit code from a run's result; the checks run in order and the first that
 * holds decides.
 */
#include "app/cli/ExitStatus.h"

namespace app {

int ExitStatus(const RunResult& result) {
    if (result.cancelled) return kExitCancelled;
    if (result.refused) return kExitRefused;
    // Only errors beyond the verify mismatches give 1: 5 errors with 2 mismatches gives 1, while 2
    // with 2 falls through to 3.
    if (result.errors > result.verifyMismatches) return kExitErrors;
    if (result.verifyMismatches > 0) return kExitVerifyMismatch;
    return kExitSuccess;
}

}  // namespace app
