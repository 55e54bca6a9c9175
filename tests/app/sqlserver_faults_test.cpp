// A SQL Server destination whose session freezes in the middle of a table (its server process
// stopped, as a hung server would be): the table ends at the I/O timeout with exact counts, and
// the next table goes on over a new connection; a cancel during the freeze ends the run as
// cancelled, with exact counts, by the same timeout at the latest (the test server, unlike SQL
// Server, does not answer a cancel while its session is stopped).

#include <gmock/gmock.h>
#include <signal.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "app/engine/TableLists.h"
#include "dbaccess/Query.h"
#include "tests/app/EngineFixture.h"
#include "tests/common/ServerSessions.h"

using ::testing::StartsWith;
using namespace std::chrono_literals;

// An SQLite source and a SQL Server destination.
class SqlServerFaultsTest : public EngineTest {
protected:
    tests::Backend destinationBackend() const override { return tests::Backend::SQLServer; }

    // Freezes the destination's session at the given row of the table, by its process; the
    // run's timeouts are short.
    void freezeDestinationAt(long long row) {
        timeouts = {5s, 2s};
        afterOpen = [this](dbaccess::Connection&, dbaccess::Connection& destination) {
            dbaccess::Query id(&destination);
            id.setSql(tests::SessionIdQuery(tests::Backend::SQLServer));
            id.open();
            session_ = id.field(0).asInt64();
        };
        progress.onRow = [this, row](const app::TableCounters& counters) {
            if (counters.attempted != row || frozen_) return;
            frozen_ = true;
            kill(static_cast<pid_t>(session_), SIGSTOP);
        };
    }
    // Thawed, the process finds its connection closed and ends.
    void TearDown() override {
        if (frozen_) kill(static_cast<pid_t>(session_), SIGCONT);
        EngineTest::TearDown();
    }

    long long session_ = 0;
    bool frozen_ = false;
};

TEST_P(SqlServerFaultsTest, AFrozenSessionEndsItsTableAtTheTimeoutAndTheNextTableGoesOn) {
    createTables(app::kPictera);
    insertKeys(source(), "invtags", KeyRange(1, 5000));
    insertKeys(source(), "licenses", KeyRange(1, 10));
    freezeDestinationAt(1000);

    const auto start = std::chrono::steady_clock::now();
    const app::RunResult result = run();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);

    const app::TableSummary& invtags = result.tables.at(3);
    EXPECT_EQ(invtags.outcome, app::TableOutcome::Failed);
    const auto lines = tableLines("invtags");
    EXPECT_THAT(lines, ::testing::Contains(StartsWith("***")));
    EXPECT_EQ(lines.back(), "FAILED. " + std::to_string(invtags.attempted) + " rows attempted, " +
                                std::to_string(invtags.posted) + " posted.");
    EXPECT_EQ(countRows(destination(), "invtags"), invtags.posted);
    EXPECT_EQ(tableLines("licenses").back(), "Completed. 10 rows attempted, 10 posted.");
}

TEST_P(SqlServerFaultsTest, ACancelDuringAFreezeEndsTheRunWithExactCounts) {
    createTables(app::kPictera);
    insertKeys(source(), "invtags", KeyRange(1, 5000));
    freezeDestinationAt(1000);
    const auto onRow = progress.onRow;
    std::future<void> cancelling;
    progress.onRow = [&](const app::TableCounters& counters) {
        onRow(counters);
        if (counters.attempted != 1000) return;
        cancelling = std::async(std::launch::async, [this] {
            std::this_thread::sleep_for(500ms);  // the run is now blocked on the session
            cancelled = true;
        });
    };

    const app::RunResult result = run();
    cancelling.get();

    EXPECT_TRUE(result.cancelled);
    expectCancelledAsCounted(result, 3, "invtags");
}

INSTANTIATE_TEST_SUITE_P(SqlServer, SqlServerFaultsTest,
                         ::testing::Values(tests::Target{tests::Backend::SQLite, tests::Engine::Native}),
                         [](const ::testing::TestParamInfo<tests::Target>&) { return "SqlServerOdbc"; });
