// The retry pattern shared by the store's operations.

#include "store/Retry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "dbaccess/Error.h"
#include "tests/store/TraceCapture.h"

namespace {

using namespace std::chrono_literals;

// `completed` is the expected result, and `errorLines` is the expected number of both the logged
// errors and the recovery calls.
struct RetryCase {
    const char* name;
    int failures;  // attempts that fail before one succeeds
    bool completed;
    int errorLines;
};

// Five failures with only three attempts means the last case never succeeds.
const RetryCase kCases[] = {
    {"FirstAttemptSucceeds", 0, true, 0},
    {"ThirdAttemptSucceeds", 2, true, 2},
    {"AllThreeFail", 5, false, 3},
};

TEST(RetryAttempts, TriesUpToThreeTimesWithRecoveryAfterEachFailure) {
    // A 1 ms pause keeps the failing cases fast.
    store::SetStandardRetryPause(1ms);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        TraceCapture trace;
        int attempts = 0, recoveries = 0;

        const bool completed = store::RetryAttempts(
            "Error in Op: ",
            [&] {
                // The post-increment lets the first `failures` attempts throw. With failures 2,
                // attempts 0 and 1 fail and the third succeeds.
                if (attempts++ < c.failures) throw dbaccess::Error("refused");
            },
            [&] { ++recoveries; });

        EXPECT_EQ(completed, c.completed);
        // Attempts are capped at three: 0 failures gives 1 attempt, 2 gives 3, and 5 gives 3.
        EXPECT_EQ(attempts, std::min(c.failures + 1, 3));
        // Recovery runs after every failed attempt, including the third one that ends the retries.
        EXPECT_EQ(recoveries, c.errorLines);
        // Each failure logs the prefix followed by the error's message.
        EXPECT_EQ(trace.lines(), std::vector<std::string>(c.errorLines, "Error in Op: refused"));
    }
}

TEST(RetryAttempts, PausesAfterEveryFailureUnlessToldNot) {
    store::SetStandardRetryPause(50ms);
    TraceCapture trace;
    auto fail = [] { throw dbaccess::Error("refused"); };

    auto started = std::chrono::steady_clock::now();
    store::RetryAttempts("Error in Op: ", fail, [] {});
    // Three failures at 50 ms each add up to at least 150 ms, so a pause follows the final failure
    // too.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 150ms);

    started = std::chrono::steady_clock::now();
    store::RetryAttempts(
        "Error in Op: ", fail, [] {}, store::RetryPause::None);
    // RetryPause::None skips every pause, so three failures finish in under one standard pause.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 50ms);
}

TEST(RetryAttempts, OtherErrorsPassToTheCaller) {
    store::SetStandardRetryPause(1ms);
    TraceCapture trace;
    int attempts = 0;

    EXPECT_THROW(store::RetryAttempts(
                     "Error in Op: ",
                     [&] {
                         ++attempts;
                         // Any error other than dbaccess::Error is not retried and not logged; it
                         // leaves after the first attempt.
                         throw std::logic_error("bug");
                     },
                     [] {}),
                 std::logic_error);
    EXPECT_EQ(attempts, 1);
    EXPECT_TRUE(trace.lines().empty());
}

}  // namespace
