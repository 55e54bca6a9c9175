/*
 * Holds the shared standard retry pause and sleeps it after a failed attempt.
 */
#include "store/Retry.h"

#include <atomic>
#include <thread>

namespace store {
namespace {

// Atomic so that a test can change the pause while other threads read it.
std::atomic<std::chrono::milliseconds::rep> standardPauseMs{2000};

}  // namespace

std::chrono::milliseconds StandardRetryPause() { return std::chrono::milliseconds(standardPauseMs.load()); }

void SetStandardRetryPause(std::chrono::milliseconds pause) { standardPauseMs.store(pause.count()); }

void PauseAfterFailure(RetryPause pause) {
    if (pause == RetryPause::Standard) std::this_thread::sleep_for(StandardRetryPause());
}

}  // namespace store
