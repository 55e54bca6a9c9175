#pragma once
// Watches a run's cancel request from a thread of its own. A run sees the request between
// rows; when it has not come to its stop a moment after the request, it is blocked in a call
// (a frozen server, a held lock), and the watch interrupts that call once.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace app {

class CancelWatch {
public:
    static constexpr std::chrono::milliseconds kGrace{1000};

    // `interrupt` is called from the watch's thread.
    CancelWatch(const std::atomic<bool>& cancelled, std::function<void()> interrupt);
    // Stops watching; waits for an interrupt under way.
    ~CancelWatch();
    CancelWatch(const CancelWatch&) = delete;
    CancelWatch& operator=(const CancelWatch&) = delete;

private:
    void watch();

    const std::atomic<bool>& cancelled_;
    std::function<void()> interrupt_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace app
