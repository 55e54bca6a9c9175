/*
 * Polls the cancel flag every 100 ms on its own thread and calls the interrupt once the flag has
 * stayed set for kGrace. The destructor sets stopping_ under the mutex and wakes the thread, so it
 * leaves at its next wait.
 */
#include "app/engine/CancelWatch.h"

#include <optional>

namespace app {
namespace {

constexpr std::chrono::milliseconds kPoll{100};

}  // namespace

CancelWatch::CancelWatch(const std::atomic<bool>& cancelled, std::function<void()> interrupt)
    : cancelled_(cancelled), interrupt_(std::move(interrupt)), thread_([this] { watch(); }) {}

CancelWatch::~CancelWatch() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void CancelWatch::watch() {
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> requested;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, kPoll, [this] { return stopping_; })) {
        if (!cancelled_.load()) {
            // A cleared flag restarts the grace period.
            requested.reset();
            continue;
        }
        if (!requested) requested = Clock::now();
        if (Clock::now() - *requested < kGrace) continue;
        // Unlocked so the interrupt runs without holding the mutex the destructor needs.
        lock.unlock();
        interrupt_();
        return;
    }
}

}  // namespace app
