#pragma once
// The retry pattern of the store's database operations: up to three attempts; after each
// failed one the operation's error line and the message go to the trace log, the caller's
// recovery runs (usually: close the connection so that the next statement reconnects) and
// the thread pauses. Only dbaccess::Error, and the ValueError of a date-time or amount the operation
// converts itself, is caught; anything else passes to the caller.

#include <chrono>
#include <string>

#include "dbaccess/Error.h"
#include "support/TraceStuff.h"
#include "support/ValueError.h"

namespace store {

inline constexpr int kAttempts = 3;

enum class RetryPause { Standard, None };

// The standard pause after a failed attempt: 2000 ms unless a test shortened it.
std::chrono::milliseconds StandardRetryPause();
void SetStandardRetryPause(std::chrono::milliseconds pause);
void PauseAfterFailure(RetryPause pause);

// Runs attempt until it completes without such an error, at most kAttempts times; the pause
// follows every failure, the last one included. Returns whether an attempt completed.
template <class Attempt, class Recover>
bool RetryAttempts(const std::string& errorLine, Attempt&& attempt, Recover&& recover,
                   RetryPause pause = RetryPause::Standard) {
    const auto failed = [&](const std::exception& e) {
        WriteTrace(errorLine + e.what());
        recover();
        PauseAfterFailure(pause);
    };
    for (int left = kAttempts; left > 0; --left) {
        try {
            attempt();
            return true;
        } catch (const dbaccess::Error& e) {
            failed(e);
        } catch (const support::ValueError& e) {
            failed(e);
        }
    }
    return false;
}

}  // namespace store
