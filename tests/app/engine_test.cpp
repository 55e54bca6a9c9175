// The table copy run on each back-end, source and destination alike.

#include <gmock/gmock.h>

#include <algorithm>

#include "app/engine/RunTexts.h"
#include "app/engine/TableLists.h"
#include "dbaccess/Error.h"
#include "schema/CheckTables.h"
#include "tests/app/EngineFixture.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

// Builds the header line expected before each table's own lines: "Current table: ", the table
// name, a space and fifty '=' signs. For example, Head("cards") gives "Current table: cards "
// followed by fifty equals signs.
std::string Head(const std::string& table) { return "Current table: " + table + " " + std::string(50, '='); }

}  // namespace

// An empty subclass gives the TEST_P tests below their own suite name. INSTANTIATE_BACKENDS at the
// end then instantiates that suite.
class CopyRunTest : public EngineTest {};

TEST_P(CopyRunTest, MessageLinesOfAWholeRunWithEmptyTablesOfBothKinds) {
    createTables(app::kPictera);
    tests::Exec(source(), "INSERT INTO cameras VALUES (1, 'north'), (2, 'south')");
    insertKeys(source(), "images", {7, 8, 9});

    const auto result = run(RowByRow());

    std::vector<std::string> expected;
    // The expected lines follow TableListFor(kPictera) in its own order. Each table starts with
    // its header and the destination query lines. Batch tables then add the lines that find their
    // minimum key, and every table ends with the main loop and its completion count.
    for (std::string_view entry : app::TableListFor(app::kPictera)) {
        const std::string table(entry);
        expected.insert(expected.end(), {Head(table), "Opening dest query...", "Done."});
        if (app::IsBatchTable(table)) {
            // The minimum reported is the smallest key present. images holds 7, 8 and 9, so it
            // reports 7. The other batch tables are empty and report 0.
            const std::string minimum = table == "images" ? "7" : "0";
            expected.insert(expected.end(), {"Finding minimum...", "Done with batch query, min=" + minimum,
                                             "Starting at capture_seq_nbr " + minimum});
        }
        expected.push_back("Entering main loop.");
        // cameras got two rows, images three, and every other table none. No row fails, so
        // attempted always equals posted.
        const int rows = table == "cameras" ? 2 : table == "images" ? 3 : 0;
        expected.push_back("Completed. " + std::to_string(rows) + " rows attempted, " + std::to_string(rows) +
                           " posted.");
    }
    expected.push_back("Exiting loop, 0 errors.");
    EXPECT_THAT(progress.lines, ElementsAreArray(expected));
    EXPECT_EQ(result.errors, 0);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(countRows(destination(), "cameras"), 2);
    EXPECT_EQ(countRows(destination(), "images"), 3);

    // The counters are those of the last table reported, images. So posted is 3 and the last key
    // value is 9, the largest inserted.
    EXPECT_EQ(progress.tables.back(), "images");
    const app::CounterTexts labels = app::FormatCounters(progress.counters);
    EXPECT_EQ(labels.posted, "3 rows posted");
    EXPECT_EQ(labels.lastValue, "Last val: 9");
    EXPECT_THAT(labels.postRate.value_or(""), ::testing::StartsWith("Post time: "));
    EXPECT_THAT(labels.seekRate.value_or(""), ::testing::EndsWith(" rps"));
    // Each table disables "Go!" and enables "Cancel!" while it copies, and the reverse after.
    std::vector<std::pair<bool, bool>> buttons;
    // This runs nine times, one for each table in the Pictera list, which is the same nine that
    // the summary test counts. Each table first pushes (false, true) while copying, then (true,
    // false) after.
    for (int i = 0; i < 9; ++i) buttons.insert(buttons.end(), {{false, true}, {true, false}});
    EXPECT_EQ(progress.buttons, buttons);
}

TEST_P(CopyRunTest, EachTableReportsTheSourcesRowCountBeforeItsRowsOrNothingWhenItCannotBeCounted) {
    createTables(app::kPictera);
    tests::Exec(source(), "INSERT INTO cameras VALUES (1, 'north'), (2, 'south')");
    // contracts is there but cannot be read: a view of a table that is gone (PostgreSQL keeps
    // a view's tables, and so does the SQL Server test server, where SQL Server itself drops
    // them; there a view whose every read fails).
    tests::Exec(source(), "CREATE TABLE gone (id INTEGER, name VARCHAR(40))");
    tests::Exec(source(), "DROP TABLE contracts");
    // On these two back-ends dropping the underlying table is not enough to break the view.
    // Instead the view's CAST of 'not a number' to INTEGER fails on every read. Elsewhere the view
    // is left pointing at a dropped table.
    if (backend() == tests::Backend::PostgreSQL || backend() == tests::Backend::SQLServer) {
        tests::Exec(source(), "INSERT INTO gone VALUES (1, 'not a number')");
        tests::Exec(source(), "CREATE VIEW contracts AS SELECT * FROM gone WHERE CAST(name AS INTEGER) > 0");
    } else {
        tests::Exec(source(), "CREATE VIEW contracts AS SELECT * FROM gone");
        tests::Exec(source(), "DROP TABLE gone");
    }
    auto keys = KeyRange(1, 1200);
    keys.push_back(std::nullopt);
    insertKeys(source(), "images", keys);
    bool sizeBeforeRows = true;
    // Runs on every row. The check holds only while one size has been reported for each table
    // started so far, which means the current table's size arrived before its first row.
    progress.onRow = [&](const app::TableCounters&) {
        sizeBeforeRows &= progress.sizes.size() == progress.tables.size();
    };

    const auto result = run();

    using Size = std::optional<long long>;
    // Sizes arrive in table order. contracts, third in the list, cannot be counted and gives
    // nullopt. images gives 1201: its 1200 keys plus one row with a null key.
    EXPECT_THAT(progress.sizes,
                ElementsAre(Size(2), Size(0), std::nullopt, Size(0), Size(0), Size(0), Size(0), Size(0), Size(1201)));
    EXPECT_TRUE(sizeBeforeRows);
    // The table that could not be counted fails as it did before, and the run goes on.
    const auto contracts = tableLines("contracts");
    ASSERT_GE(contracts.size(), 2u);
    // The line before the closing FAILED line is the error line, which starts with "***".
    EXPECT_THAT(contracts[contracts.size() - 2], ::testing::StartsWith("***"));
    EXPECT_EQ(contracts.back(), "FAILED. 0 rows attempted, 0 posted.");
    // Only contracts fails. images still copies all 1201 rows, including the one with a null key.
    EXPECT_EQ(result.errors, 1);
    EXPECT_EQ(countRows(destination(), "images"), 1201);
}

// The first window begins at the smallest key, 1, and each window covers 500 keys as a half-open
// range. The window [1501, 2001) lies past the last key, 1200, yet is still queried.
TEST_P(CopyRunTest, BatchWindowsOf500KeysFromTheSmallestKey) {
    createTables(app::kPictera);
    insertKeys(source(), "images", KeyRange(1, 1200));

    run(RowByRow());

    std::vector<std::string> windows;
    std::copy_if(
        progress.statements.begin(), progress.statements.end(), std::back_inserter(windows),
        [](const std::string& sql) { return sql.rfind("select * from images where capture_seq_nbr>=", 0) == 0; });
    EXPECT_THAT(windows, ElementsAre("select * from images where capture_seq_nbr>=1 and capture_seq_nbr<501",
                                     "select * from images where capture_seq_nbr>=501 and capture_seq_nbr<1001",
                                     "select * from images where capture_seq_nbr>=1001 and capture_seq_nbr<1501",
                                     "select * from images where capture_seq_nbr>=1501 and capture_seq_nbr<2001"));
    EXPECT_THAT(progress.lines, Contains("Done with batch query, min=1"));
    EXPECT_THAT(progress.lines, Contains("Completed. 1200 rows attempted, 1200 posted."));
    EXPECT_EQ(countRows(destination(), "images"), 1200);
}

// With keys 1 to 100 and 1100 to 1200, the windows between them hold no keys. The copy must still
// go on to the later keys. The total is 100 + 101 + 2 null keys = 203.
TEST_P(CopyRunTest, RowsBeyondAnEmptyKeyWindowAndRowsWithNullKeysAreCopied) {
    createTables(app::kPictera);
    auto keys = KeyRange(1, 100);
    for (const auto& key : KeyRange(1100, 1200)) keys.push_back(key);
    keys.insert(keys.begin() + 50, {std::nullopt, std::nullopt});  // a null sorts before every key
    insertKeys(source(), "images", keys);

    run();

    const auto lines = tableLines("images");
    EXPECT_THAT(lines, Contains("Done with batch query, min=1"));
    EXPECT_THAT(lines, Contains("Starting at capture_seq_nbr 1"));
    EXPECT_EQ(lines.back(), "Completed. 203 rows attempted, 203 posted.");
    // The keys from 1100 through 1200 inclusive are 101 rows.
    EXPECT_EQ(countRows(destination(), "images", "capture_seq_nbr >= 1100"), 101);
    EXPECT_EQ(countRows(destination(), "images", "capture_seq_nbr IS NULL"), 2);
    EXPECT_EQ(countRows(destination(), "images"), 203);
}

TEST_P(CopyRunTest, AFailingRowIsReportedAndTheNextRowIsCopied) {
    createTables(app::kPictera);
    tests::Exec(destination(), "DROP TABLE images");
    // The primary key makes source key 5 collide with the row inserted next.
    tests::Exec(destination(), "CREATE TABLE images (capture_seq_nbr INTEGER PRIMARY KEY, name VARCHAR(40))");
    tests::Exec(destination(), "INSERT INTO images VALUES (5, 'already there')");
    insertKeys(source(), "images", KeyRange(1, 10));

    const auto result = run();

    const auto lines = tableLines("images");
    const auto loop = std::find(lines.begin(), lines.end(), "Entering main loop.");
    // Three lines from "Entering main loop." to the end: the loop line, one row error line, and
    // the completion line.
    ASSERT_EQ(lines.end() - loop, 3) << "one row error line between the loop and the closing line";
    // The server's own message, then the refused row by its key.
    EXPECT_THAT(loop[1], ::testing::EndsWith(" (images capture_seq_nbr=5)"));
    // The line must be longer than the key suffix alone, so the server's message before it is not
    // empty.
    EXPECT_GT(loop[1].size(), std::string(" (images capture_seq_nbr=5)").size());
    EXPECT_EQ(loop[2], "Completed. 10 rows attempted, 9 posted.");
    EXPECT_EQ(progress.lines.back(), "Exiting loop, 1 errors.");
    EXPECT_EQ(result.errors, 1);
    // Ten rows: the nine posted plus the existing row 5. That row keeps its name, as the last
    // check shows.
    EXPECT_EQ(countRows(destination(), "images"), 10);
    EXPECT_EQ(countRows(destination(), "images", "capture_seq_nbr = 6"), 1);
    EXPECT_EQ(countRows(destination(), "images", "name = 'already there'"), 1);
}

TEST_P(CopyRunTest, AMissingDestinationTableWithTheDeleteOptionIsATableError) {
    createTables(app::kPictera);
    tests::Exec(destination(), "DROP TABLE contracts");
    tests::Exec(source(), "INSERT INTO invtags VALUES (1, 'a')");
    tests::Exec(destination(), "INSERT INTO cameras VALUES (9, 'stale')");
    // With deleteFirst, each table's destination rows are deleted before copying. So the stale
    // cameras row is gone, and cameras ends empty because the source has none.
    progress.deleteFirst = true;

    const auto result = run();

    const auto contracts = tableLines("contracts");
    // Header, the delete line, the error and FAILED: a failed delete ends the table before its
    // destination query opens. invtags, later in the list, is still copied.
    ASSERT_EQ(contracts.size(), 4u);
    EXPECT_EQ(contracts[1], "Deleting from destination table...");
    EXPECT_THAT(contracts[2], ::testing::StartsWith("***"));
    EXPECT_GT(contracts[2].size(), 3u);
    EXPECT_EQ(contracts[3], "FAILED. 0 rows attempted, 0 posted.");
    EXPECT_EQ(tableLines("invtags").back(), "Completed. 1 rows attempted, 1 posted.");
    EXPECT_EQ(progress.lines.back(), "Exiting loop, 1 errors.");
    EXPECT_EQ(result.errors, 1);
    EXPECT_EQ(countRows(destination(), "cameras"), 0);
}

TEST_P(CopyRunTest, CancelEndsTheTableAndTheRunKeepingThePostedRows) {
    createTables(app::kPictera);
    insertKeys(source(), "invtags", KeyRange(1, 1200));
    progress.onRow = [this](const app::TableCounters& counters) {
        // The flag is set once the 600th row is posted. The copy stops there and keeps those 600
        // rows.
        if (counters.posted == 600) cancelled = true;
    };

    const auto result = run(RowByRow());

    EXPECT_EQ(tableLines("invtags").back(), "CANCELLED. 600 rows attempted, 600 posted.");
    EXPECT_EQ(progress.lines.back(), "Exiting loop, 0 errors.");
    // The cancelled table's closing line comes just before the run's final exit line, so no later
    // table starts.
    EXPECT_EQ(progress.lines.end()[-2], "CANCELLED. 600 rows attempted, 600 posted.");
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(tableLines("licenses").empty());
    EXPECT_EQ(progress.buttons.back(), std::make_pair(true, false));
    EXPECT_EQ(countRows(destination(), "invtags"), 600);
    // The summary covers the tables the run reached.
    ASSERT_TRUE(progress.finished);
    // Four summaries: the tables before invtags plus invtags itself, which is last and marked
    // Cancelled.
    ASSERT_EQ(progress.finished->tables.size(), 4u);
    EXPECT_EQ(progress.finished->tables.back().outcome, app::TableOutcome::Cancelled);
    EXPECT_TRUE(progress.finished->cancelled);
}

TEST_P(CopyRunTest, ACancelLeftFromAnEarlierRunIsCleared) {
    createTables(app::kPictera);
    // The flag is set before the run starts. The run clears it and copies every table.
    cancelled = true;
    const auto result = run();
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(progress.lines.back(), "Exiting loop, 0 errors.");
}

TEST_P(CopyRunTest, NorvakRunChecksTheSchemaFirst) {
    createTables(app::kNorvak);
    tests::Exec(source(), "INSERT INTO cards VALUES (1, 'card')");
    int checks = 0;

    // The schema check is called once, before any table. Its two lines come before the first table
    // header.
    run(app::kNorvak, [&](dbaccess::Connection&) { ++checks; });

    EXPECT_EQ(checks, 1);
    ASSERT_GE(progress.lines.size(), 3u);
    EXPECT_EQ(progress.lines[0], "Checking Norvak tables...");
    EXPECT_EQ(progress.lines[1], "Complete.");
    EXPECT_EQ(progress.lines[2], Head("cards"));
    EXPECT_EQ(countRows(destination(), "cards"), 1);
}

TEST_P(CopyRunTest, ASchemaCheckErrorEndsTheRunBeforeAnyTable) {
    createTables(app::kNorvak);
    tests::Exec(source(), "INSERT INTO cards VALUES (1, 'card')");

    // An Error thrown by the check leaves run(). Only the check's opening line is written and no
    // rows are copied.
    EXPECT_THROW(run(app::kNorvak, [](dbaccess::Connection&) { throw dbaccess::Error("auth_params check failed"); }),
                 dbaccess::Error);

    EXPECT_THAT(progress.lines, ElementsAre("Checking Norvak tables..."));
    EXPECT_EQ(countRows(destination(), "cards"), 0);
}

// The real schema step on an empty destination: the Norvak tables are created before the first
// table is copied, and the source's rows (the seeded rules and accounts) replace the
// destination's own with the delete option.
TEST_P(CopyRunTest, NorvakRunOnAnEmptyDestinationBuildsTheSchemaThenCopies) {
    // Skipped wherever NorvakNotApplicable returns a non-empty reason.
    if (const std::string reason = tests::NorvakNotApplicable(backend()); !reason.empty()) GTEST_SKIP() << reason;
    {
        // The source first gets the real schema and its seeded rows. The block limits that
        // connection to this step.
        dbaccess::Connection sourceSchema;
        tests::Connect(sourceSchema, source());
        schema::CheckNorvakSchema(sourceSchema);
    }
    // Source values are shifted by 1000, so the count at the val1 check can only match if the
    // destination holds the source's rows rather than its own seeded ones.
    tests::Exec(source(), "update auth_params set val1 = val1 + 1000");
    progress.deleteFirst = true;

    const auto result = run(app::kNorvak, schema::CheckNorvakSchema);

    ASSERT_GE(progress.lines.size(), 3u);
    EXPECT_EQ(progress.lines[0], "Checking Norvak tables...");
    EXPECT_EQ(progress.lines[1], "Complete.");
    EXPECT_EQ(progress.lines[2], Head("cards"));
    EXPECT_EQ(result.errors, 0) << ::testing::PrintToString(progress.lines);
    // One "Completed." line per Norvak table, nine in all, meaning no table failed.
    EXPECT_EQ(std::count_if(progress.lines.begin(), progress.lines.end(),
                            [](const std::string& line) { return line.rfind("Completed.", 0) == 0; }),
              9);
    EXPECT_EQ(countRows(destination(), "auth_params"), countRows(source(), "auth_params"));
    EXPECT_EQ(countRows(destination(), "auth_params", "val1 >= 1000"), countRows(source(), "auth_params"));
    EXPECT_EQ(countRows(destination(), "user_roles"), 2);
    // status_desc's rows come from the schema step rather than the copy.
    EXPECT_EQ(countRows(destination(), "status_desc"), 163);  // created by the schema step, not copied
}

TEST_P(CopyRunTest, TheSummaryCountsEachTableAndTheRun) {
    createTables(app::kPictera);
    tests::Exec(source(), "INSERT INTO cameras VALUES (1, 'north'), (2, 'south')");
    tests::Exec(destination(), "DROP TABLE contracts");
    tests::Exec(destination(), "DROP TABLE images");
    tests::Exec(destination(), "CREATE TABLE images (capture_seq_nbr INTEGER PRIMARY KEY, name VARCHAR(40))");
    tests::Exec(destination(), "INSERT INTO images VALUES (5, 'already there')");
    insertKeys(source(), "images", KeyRange(1, 10));

    const auto result = run();

    ASSERT_TRUE(progress.finished);
    const app::RunResult& finished = *progress.finished;
    // Two errors: the missing contracts table fails as a table error, and source key 5 collides in
    // images.
    EXPECT_EQ(finished.errors, 2);
    ASSERT_EQ(finished.tables.size(), 9u);
    const app::TableSummary& cameras = finished.tables[0];
    EXPECT_EQ(std::tie(cameras.table, cameras.attempted, cameras.posted, cameras.errors),
              std::make_tuple("cameras", 2LL, 2LL, 0LL));
    EXPECT_EQ(finished.tables[2].outcome, app::TableOutcome::Failed);
    EXPECT_EQ(finished.tables[2].errors, 1);
    const app::TableSummary& images = finished.tables[8];
    // images attempted all 10 keys and posted 9. Key 5 was refused and counts as its one error.
    EXPECT_EQ(std::tie(images.attempted, images.posted, images.errors), std::make_tuple(10LL, 9LL, 1LL));
    double tableSeconds = 0;
    for (const auto& table : finished.tables) tableSeconds += table.seconds;
    // The run's time includes every table's time, so it is at least their sum.
    EXPECT_GE(finished.seconds, tableSeconds);
    EXPECT_EQ(result.tables.size(), 9u);

    const std::vector<std::string> lines = app::SummaryLines(finished);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "Summary:");
    EXPECT_THAT(lines[1], ::testing::StartsWith("  cameras: 2 rows attempted, 2 posted, 0 errors, "));
    EXPECT_THAT(lines[3], ::testing::StartsWith("  contracts: 0 rows attempted, 0 posted, 1 errors, "));
    EXPECT_THAT(lines[3], ::testing::EndsWith(" seconds (table error)"));
    EXPECT_THAT(lines[1], ::testing::EndsWith(" seconds (completed)"));
    EXPECT_THAT(lines[9], ::testing::StartsWith("  images: 10 rows attempted, 9 posted, 1 errors, "));
    EXPECT_THAT(lines[9], ::testing::EndsWith(" seconds (completed with 1 row error)"));
    // Totals add up the tables: 2 + 10 = 12 attempted, 2 + 9 = 11 posted, and 1 + 1 = 2 errors.
    EXPECT_THAT(lines[10], ::testing::StartsWith("  9 tables: 12 rows attempted, 11 posted, 2 errors, "));
    EXPECT_THAT(lines[11], ::testing::MatchesRegex("  The run took [0-9]+.[0-9][0-9] seconds\\."));
}

// Instantiates every CopyRunTest test for the back-end parameters.
INSTANTIATE_BACKENDS(CopyRunTest);
