/*
 * Checks the support module's startup order. SharedInternalTimer throws until InitSupportModules
 * has run, and that call sets up a Blowfish cipher for string input in ECB mode plus an idle
 * timer. The timer ticks only once a QCoreApplication is processing events.
 */
#include "support/Startup.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <stdexcept>

namespace {

// One test: the shared objects are created once per process, before the Qt application exists.
TEST(SupportStartup, CreatesTheSharedObjectsBeforeTheApplication) {
    EXPECT_THROW(SharedInternalTimer(), std::logic_error);

    InitSupportModules();
    TBlowFish& cipher = SharedBlowFish();
    EXPECT_EQ(cipher.InputType, TSourceType::SourceString);
    EXPECT_EQ(cipher.CipherMode, TCipherMode::ECBMode);
    TInternalTimer& timer = SharedInternalTimer();
    EXPECT_FALSE(timer.TickerActive());

    int argc = 1;
    char name[] = "support_startup_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    bool ran = false;
    // Events are pumped in 50 ms slices for at most five seconds, until the handler has run.
    timer.AddEntry(std::chrono::milliseconds(0), [&] { ran = true; });
    QElapsedTimer waited;
    waited.start();
    while (!ran && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(ran);
}

}  // namespace
