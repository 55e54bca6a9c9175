#pragma once
// TInternalTimer: deferred calls. Entries wait in order of due time; a 100 ms Qt timer on the
// thread that created the TInternalTimer (the user-interface thread) calls the handler of the
// head entry once the clock has passed its due time, at most one handler per tick. Entries may
// be added from any thread.

#include <QTimer>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

class TInternalTimer {
public:
    using Clock = std::chrono::system_clock;
    using TimePoint = Clock::time_point;
    using TimerHandler = std::function<void()>;

    static constexpr std::chrono::milliseconds TickInterval{100};

    // now is the clock that due times are compared with; tests pass their own.
    explicit TInternalTimer(std::function<TimePoint()> now = &Clock::now);
    // Queued entries are dropped without calling their handlers.
    ~TInternalTimer();

    TInternalTimer(const TInternalTimer&) = delete;
    TInternalTimer& operator=(const TInternalTimer&) = delete;

    // Queues handler to run once the clock is later than dueTime; an entry goes behind those
    // due at the same time or earlier. Starts the ticker.
    void AddEntry(TimePoint dueTime, TimerHandler handler);
    void AddEntry(std::chrono::milliseconds delay, TimerHandler handler);

    // One tick: runs the head entry when it is due and removes it. A handler that throws stays
    // at the head, to be called again on the next tick; the exception passes to the caller.
    void OnTick();

    bool TickerActive() const;

private:
    struct Entry {
        TimePoint DueTime;
        TimerHandler Handler;
    };

    void SetTickerActive(bool active);

    std::function<TimePoint()> Now;
    // Guards Entries: handlers run on the ticker's thread while other threads add entries.
    mutable std::mutex EntriesLock;
    std::list<Entry> Entries;
    std::unique_ptr<QTimer> Ticker;
};
