/*
 * Tests TInternalTimer, a queue of handlers, each due at a time point or after a delay, that
 * OnTick works through. The fixture injects a clock returning the mutable Now, so tests move time
 * by hand and call OnTick directly. The last two tests use the real clock and the Qt event loop
 * instead. In these tests each tick runs at most one handler, the head of a queue ordered by due
 * time, and TickerActive reports whether entries remain.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/TimerUnit.h"

namespace {

using namespace std::chrono_literals;

// Creates one QCoreApplication per process on first call; the statics keep argc and argv alive as
// long as the application, as Qt requires.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "support_timer_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

class TimerWithClock : public testing::Test {
protected:
    TimerWithClock() { App(); }
    TInternalTimer::TimePoint Now = TInternalTimer::Clock::now();
    // Now is declared first, so it is initialised before Timer; the lambda reads it at every call,
    // so advancing Now moves the timer's clock.
    TInternalTimer Timer{[this] { return Now; }};
    std::string Calls;
};

TEST_F(TimerWithClock, RunsOneDueHandlerPerTickInDueTimeOrder) {
    Timer.AddEntry(Now + 2s, [this] { Calls += "c"; });
    Timer.AddEntry(Now + 1s, [this] { Calls += "a"; });
    Timer.AddEntry(Now + 1s, [this] { Calls += "b"; });  // behind the equal one added before
    EXPECT_TRUE(Timer.TickerActive());
    Now += 3s;
    // With all three due, successive ticks run a (1s), then b (same time, added later), then c;
    // the ticker stops once the queue is empty.
    for (const char* expected : {"a", "ab", "abc"}) {
        Timer.OnTick();
        EXPECT_EQ(Calls, expected);
        EXPECT_EQ(Timer.TickerActive(), Calls != "abc");
    }
    Timer.OnTick();
    EXPECT_EQ(Calls, "abc");
    EXPECT_FALSE(Timer.TickerActive());
}

TEST_F(TimerWithClock, EntryFiresOnlyOnceTheClockIsPastItsDueTime) {
    // A 0ms delay is due at Now, yet a tick at exactly Now does not fire it; one millisecond later
    // it does.
    Timer.AddEntry(0ms, [this] { Calls += "x"; });
    Timer.OnTick();
    EXPECT_EQ(Calls, "");
    EXPECT_TRUE(Timer.TickerActive());
    Now += 1ms;
    Timer.OnTick();
    EXPECT_EQ(Calls, "x");
}

TEST_F(TimerWithClock, LaterHeadHoldsBackTheEntriesBehindIt) {
    Timer.AddEntry(Now + 10s, [this] { Calls += "late"; });
    Timer.AddEntry(Now + 1s, [this] { Calls += "early"; });
    Now += 5s;
    Timer.OnTick();
    EXPECT_EQ(Calls, "early");
    Timer.OnTick();
    EXPECT_EQ(Calls, "early");
    EXPECT_TRUE(Timer.TickerActive());
}

TEST_F(TimerWithClock, ThrowingHandlerStaysQueuedAndIsRetried) {
    int attempts = 0;
    Timer.AddEntry(Now, [&] {
        if (++attempts == 1) throw std::runtime_error("first attempt fails");
    });
    Timer.AddEntry(Now, [this] { Calls += "next"; });
    Now += 1s;
    // The exception leaves OnTick and the entry stays at the head, so the next tick retries it
    // instead of running "next", which waits for the third tick.
    EXPECT_THROW(Timer.OnTick(), std::runtime_error);
    EXPECT_TRUE(Timer.TickerActive());
    Timer.OnTick();
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(Calls, "");
    Timer.OnTick();
    EXPECT_EQ(Calls, "next");
}

TEST_F(TimerWithClock, HandlerMayQueueAnotherEntry) {
    // A handler may add to the queue during a tick; the new entry runs on a later tick.
    Timer.AddEntry(Now, [this] { Timer.AddEntry(Now, [this] { Calls += "second"; }); });
    Now += 1s;
    Timer.OnTick();
    EXPECT_TRUE(Timer.TickerActive());
    Now += 1s;
    Timer.OnTick();
    EXPECT_EQ(Calls, "second");
}

TEST(InternalTimer, DestructionDropsQueuedEntriesWithoutCallingThem) {
    App();
    auto resource = std::make_shared<int>(0);
    std::weak_ptr<int> watch = resource;
    int calls = 0;
    {
        TInternalTimer timer;
        // The entries are already overdue, but no events run before destruction; the handlers hold
        // the only copies of resource, so watch expiring shows destruction released them.
        for (int i = 0; i < 3; ++i) timer.AddEntry(-1s, [&calls, resource] { ++calls; });
        resource.reset();
    }
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(watch.expired());
}

TEST(InternalTimer, TicksOnTheOwningThreadForEntriesAddedElsewhere) {
    App();
    TInternalTimer timer;
    int attempts = 0;
    QThread* ranOn = nullptr;
    // Added from another thread, the handler must still run on the thread that owns timer.
    std::thread adder([&] {
        timer.AddEntry(0ms, [&] {
            ranOn = QThread::currentThread();
            if (++attempts == 1) throw std::runtime_error("retried on the next tick");
        });
    });
    adder.join();

    QElapsedTimer waited;
    waited.start();
    while (attempts < 2 && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(ranOn, QThread::currentThread());
    QCoreApplication::processEvents(QEventLoop::AllEvents, 250);
    EXPECT_FALSE(timer.TickerActive());
}

}  // namespace
