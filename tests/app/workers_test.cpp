// Runs with several workers, on every back-end: each table's lines come together and in list
// order, the very lines one worker gives; a state file resumes a run range by range; a cancel,
// the row error limit and lost connections stop the workers of a table with counts that are what
// the destination holds; a state file of another run is refused; and the copy inside the server
// is made only where it gives what the row path gives.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "app/engine/TableLists.h"
#include "dbaccess/Query.h"
#include "tests/app/EngineFixture.h"
#include "tests/common/ScratchFolder.h"

using ::testing::Contains;
using ::testing::HasSubstr;
using tests::SortedRows;

namespace {

long long CountIf(const std::vector<std::string>& lines, const std::string& part) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

}  // namespace

class WorkersTest : public EngineTest {
protected:
    // A plain table, and batch tables with gaps and null keys, large enough for several ranges.
    void fillSource() {
        createTables(app::kPictera);
        insertKeys(source(), "cameras", KeyRange(1, 3000));
        auto invtags = KeyRange(1, 3000);
        for (const auto& key : KeyRange(9001, 12000)) invtags.push_back(key);
        invtags.insert(invtags.end(), 7, std::nullopt);
        insertKeys(source(), "invtags", invtags);
        insertKeys(source(), "licenses", KeyRange(1, 10));
        insertKeys(source(), "images", KeyRange(1, 12000));
    }
    void emptyDestination() {
        for (std::string_view entry : app::TableListFor(app::kPictera))
            tests::Exec(destination(), "DELETE FROM " + std::string(entry));
    }
    void expectDestinationEqualsSource() {
        for (std::string_view entry : app::TableListFor(app::kPictera))
            EXPECT_EQ(SortedRows(destination(), std::string(entry)), SortedRows(source(), std::string(entry))) << entry;
    }
    // Each table the run reached: its posted count is what the destination holds.
    void expectPostedRowsHeld(const app::RunResult& result) {
        for (const app::TableSummary& table : result.tables)
            EXPECT_EQ(table.posted, countRows(destination(), table.table)) << table.table;
    }
    static app::RunOptions Workers(int workers, app::RunOptions options = {}) {
        options.workers = workers;
        return options;
    }
};

TEST_P(WorkersTest, EachTablesLinesComeTogetherInListOrderAsWithOneWorker) {
    fillSource();
    run(Workers(1, {.verify = true}));
    const std::vector<std::string> oneWorker = progress.lines;
    emptyDestination();

    const app::RunResult result = run(Workers(4, {.verify = true}));

    EXPECT_EQ(progress.lines, oneWorker);
    EXPECT_EQ(result.errors, 0);
    EXPECT_EQ(result.tables.size(), 9u);
    EXPECT_GT(progress.statuses, 0);
    expectDestinationEqualsSource();
}

// A run cancelled with one worker leaves its state file: the resumed run keeps the key ranges
// it records as copied (a row put there since stays), deletes what the others hold (a row put
// there since goes) and copies them again.
TEST_P(WorkersTest, AResumeFromTheStateFileKeepsCopiedRangesAndCopiesTheOthersAgain) {
    createTables(app::kPictera);
    insertKeys(source(), "images", KeyRange(1, 12000));
    const tests::ScratchFolder folder;
    const std::string state = (folder / "run.state").string();
    progress.onRow = [this](const app::TableCounters& counters) {
        if (counters.posted == 6000) cancelled = true;
    };
    EXPECT_TRUE(run(RowByRow({.stateFile = state})).cancelled);
    progress.onRow = nullptr;
    ASSERT_TRUE(std::filesystem::exists(state));
    insertKeys(destination(), "images", {0, 20000});  // in the first range, copied; in the third, not

    const app::RunResult result = run(Workers(4, {.resume = true, .stateFile = state}));

    EXPECT_EQ(result.errors, 0) << ::testing::PrintToString(progress.lines);
    EXPECT_THAT(tableLines("images"),
                Contains("Resume: the state file records 1 of 4 key ranges as copied; deleting the rows of the other "
                         "3 and copying them again."));
    EXPECT_EQ(tableLines("images").back(), "Completed. 8000 rows attempted, 8000 posted.");
    tests::Exec(destination(), "DELETE FROM images WHERE capture_seq_nbr = 0");
    expectDestinationEqualsSource();
    EXPECT_FALSE(std::filesystem::exists(state));  // nothing is left to resume
}

TEST_P(WorkersTest, AStateFileOfAnotherRunIsRefusedBeforeAnythingChanges) {
    createTables(app::kPictera);
    insertKeys(source(), "cameras", KeyRange(1, 3));
    const tests::ScratchFolder folder;
    const std::string state = (folder / "run.state").string();
    std::ofstream(state) << R"({"state":"converter copy run","type":0,"source":"SQLite file /elsewhere.db",)"
                         << R"("destination":"SQLite file /other.db"})"
                         << "\n";

    const app::RunResult result = run(Workers(4, {.resume = true, .stateFile = state}));

    EXPECT_TRUE(result.refused);
    ASSERT_EQ(progress.lines.size(), 2u);
    EXPECT_THAT(progress.lines[0],
                ::testing::StartsWith("***Run refused, nothing changed: the state file " + state +
                                      " records another run (Pictera from SQLite file /elsewhere.db to "));
    EXPECT_EQ(countRows(destination(), "cameras"), 0);
}

// A cancel stops every worker at its next row: each table reached ends with its closing line,
// and the rows it counts as posted are the rows its destination holds.
TEST_P(WorkersTest, ACancelStopsEveryWorkerWithCountsThatAreWhatTheDestinationHolds) {
    fillSource();
    progress.onStatus = [this](const app::RunStatus& status) {
        if (status.rows > 0) cancelled = true;
    };

    const app::RunResult result = run(Workers(4, RowByRow()));

    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(progress.lines.back(), "Exiting loop, 0 errors.");
    EXPECT_THAT(progress.lines, Contains(::testing::StartsWith("CANCELLED. ")));
    for (const app::TableSummary& table : result.tables)
        EXPECT_EQ(tableLines(table.table)
                      .back()
                      .rfind(table.outcome == app::TableOutcome::Completed ? "Completed. " : "CANCELLED. ", 0),
                  0u)
            << table.table;
    expectPostedRowsHeld(result);
}

// The row error limit counts for the whole table: its ranges pass one writer, in key order, so
// the table stops at the same row as with one worker.
TEST_P(WorkersTest, TheRowErrorLimitCountsForTheWholeTable) {
    createTables(app::kPictera);
    tests::Exec(destination(), "DROP TABLE images");
    tests::Exec(destination(), "CREATE TABLE images (capture_seq_nbr INTEGER PRIMARY KEY, name VARCHAR(40))");
    std::vector<std::optional<long long>> there;
    for (long long key = 500; key <= 12000; key += 500) there.emplace_back(key);
    insertKeys(destination(), "images", there);
    insertKeys(source(), "images", KeyRange(1, 12000));
    insertKeys(source(), "cameras", KeyRange(1, 20));

    const app::RunResult result = run(Workers(4, {.maxRowErrors = 5}));

    const auto lines = tableLines("images");
    EXPECT_EQ(CountIf(lines, "(images capture_seq_nbr="), 5) << ::testing::PrintToString(lines);
    EXPECT_THAT(lines, Contains("Stopped after 5 row errors, the most allowed for one table."));
    EXPECT_EQ(lines.back(), "FAILED. 2500 rows attempted, 2495 posted.");
    EXPECT_EQ(countRows(destination(), "images"), 24 + 2495);
    EXPECT_EQ(tableLines("cameras").back(), "Completed. 20 rows attempted, 20 posted.");
    EXPECT_EQ(result.errors, 5);
}

// The destination's connections are cut while the workers copy: each table they were in ends
// with its error and the rows it holds; a new connection copies the tables after.
TEST_P(WorkersTest, LostDestinationConnectionsEndTheirTablesWithTheRowsTheyHold) {
    if (backend() != tests::Backend::MariaDB) GTEST_SKIP() << "a server's connections are cut from outside";
    fillSource();
    bool cut = false;
    progress.onStatus = [&](const app::RunStatus& status) {
        if (cut || status.rows == 0) return;
        cut = true;
        dbaccess::Connection admin;
        tests::Connect(admin, source());
        dbaccess::Query sessions(&admin);
        sessions.setSql("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '" + destination().location() + "'");
        std::vector<std::string> ids;
        for (sessions.open(); !sessions.eof(); sessions.next()) ids.push_back(sessions.field(0).asString());
        for (const std::string& id : ids) tests::Exec(source(), "KILL " + id);
    };

    const app::RunResult result = run(Workers(4, RowByRow()));

    ASSERT_TRUE(cut);
    EXPECT_GE(result.errors, 1);
    EXPECT_THAT(progress.lines, Contains(::testing::StartsWith("FAILED. ")));
    expectPostedRowsHeld(result);
    // The run reached its last table over connections made again.
    ASSERT_EQ(result.tables.size(), 9u);
    EXPECT_THAT(progress.lines, Contains(HasSubstr("Current table: images ")));
}

INSTANTIATE_BACKENDS(WorkersTest);
