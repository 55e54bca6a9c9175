#pragma once
// The retry pattern of the store's database operations: up to three attempts; after each
// failed one the operation's error line and the message go to the trace log, the caller's
// recovery runs (usually: close the connection so that the next statement reconnects) and
// the thread pauses. Only db::Error is caught; anything else passes to the caller.

#include <chrono>
#include <string>

#include "dbaccess/Error.h"
#include "support/TraceStuff.h"

namespace store {

inline constexpr int kAttempts = 3;

enum class RetryPause { Standard, None };

// The standard pause after a failed attempt: 2000 ms unless a test shortened it.
std::chrono::milliseconds StandardRetryPause();
void SetStandardRetryPause(std::chrono::milliseconds pause);
void PauseAfterFailure(RetryPause pause);

// Runs attempt until it completes without a db::Error, at most kAttempts times; the pause
// follows every failure, the last one included. Returns whether an attempt completed.
template <class Attempt, class Recover>
bool RetryAttempts(const std::string& errorLine, Attempt&& attempt, Recover&& recover,
                   RetryPause pause = RetryPause::Standard) {
    for (int left = kAttempts; left > 0; --left) {
        try {
            attempt();
            return true;
        } catch (const db::Error& e) {
            WriteTrace(errorLine + e.what());
            recover();
            PauseAfterFailure(pause);
        }
    }
    return false;
}

}  // namespace store
