#include "support/TimerUnit.h"

#include <QMetaObject>
#include <QThread>
#include <QtGlobal>
#include <algorithm>
#include <exception>

TInternalTimer::TInternalTimer(std::function<TimePoint()> now)
    : Now(std::move(now)), Ticker(std::make_unique<QTimer>()) {
    Ticker->setInterval(TickInterval);
    // An exception must not unwind through Qt's event loop; the failing entry stays queued
    // and is retried on the next tick.
    QObject::connect(Ticker.get(), &QTimer::timeout, [this] {
        try {
            OnTick();
        } catch (const std::exception& error) {
            qWarning("Deferred call failed: %s", error.what());
        } catch (...) {
            qWarning("Deferred call failed");
        }
    });
}

TInternalTimer::~TInternalTimer() = default;

void TInternalTimer::AddEntry(TimePoint dueTime, TimerHandler handler) {
    {
        std::lock_guard lock(EntriesLock);
        const auto behindEqual =
            std::find_if(Entries.begin(), Entries.end(), [&](const Entry& entry) { return entry.DueTime > dueTime; });
        Entries.insert(behindEqual, Entry{dueTime, std::move(handler)});
    }
    SetTickerActive(true);
}

void TInternalTimer::AddEntry(std::chrono::milliseconds delay, TimerHandler handler) {
    AddEntry(Now() + delay, std::move(handler));
}

void TInternalTimer::OnTick() {
    std::list<Entry>::iterator head;
    {
        std::lock_guard lock(EntriesLock);
        if (Entries.empty()) {
            SetTickerActive(false);
            return;
        }
        head = Entries.begin();
        if (Now() <= head->DueTime) return;
    }
    // Run without the lock, so the handler may add entries. Only this thread removes entries,
    // so the iterator stays valid even if another thread queues an earlier one meanwhile.
    head->Handler();

    std::lock_guard lock(EntriesLock);
    Entries.erase(head);
    SetTickerActive(!Entries.empty());
}

bool TInternalTimer::TickerActive() const { return Ticker->isActive(); }

void TInternalTimer::SetTickerActive(bool active) {
    // A QTimer may only be started and stopped on its own thread.
    auto apply = [ticker = Ticker.get(), active] { active ? ticker->start() : ticker->stop(); };
    if (QThread::currentThread() == Ticker->thread())
        apply();
    else
        QMetaObject::invokeMethod(Ticker.get(), apply, Qt::QueuedConnection);
}
