// A run that cannot destroy data or misreport it, on each back-end: what it refuses before
// anything changes, and exact counts after every kind of failure.

#include <gmock/gmock.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/engine/RejectFile.h"
#include "app/engine/TableLists.h"
#include "dbaccess/BatchWriter.h"
#include "dbaccess/ConnectionString.h"
#include "dbaccess/Error.h"
#include "dbaccess/Session.h"
#include "dbaccess/TableWriter.h"
#include "dbaccess/odbc/DataSources.h"
#include "schema/CheckTables.h"
#include "support/LetterCase.h"
#include "tests/app/EngineFixture.h"
#include "tests/common/ServerSessions.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

long long CountIf(const std::vector<std::string>& lines, const std::string& part) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

dbaccess::KeyValues Engine(tests::Engine engine) {
    return engine == tests::Engine::Odbc ? dbaccess::KeyValues{{"Engine", "ODBC"}} : dbaccess::KeyValues{};
}

// `first` followed by `more`.
dbaccess::KeyValues Joined(dbaccess::KeyValues first, const dbaccess::KeyValues& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

}  // namespace

class RunGuardsTest : public EngineTest {
protected:
    // Other ways to the source database: through the other engine; for PostgreSQL (ODBC only)
    // through its socket folder named another way; for an SQLite file under other paths
    // (a symbolic link, a hard link, a path through "." of its folder).
    std::vector<std::string> sourceAliases() {
        const tests::Engine other = engine() == tests::Engine::Odbc ? tests::Engine::Native : tests::Engine::Odbc;
        if (backend() == tests::Backend::MariaDB)
            return {dbaccess::SystemConnectionString(tests::kMariaDbDataSource,
                                                     Joined({{"Database", source().location()}}, Engine(other)))};
        if (backend() == tests::Backend::PostgreSQL)  // the socket folder spelled another way
            return {dbaccess::SystemConnectionString(
                "postgresql_test",
                {{"Database", source().location()},
                 {"Servername", dbaccess::DataSourceSetting("postgresql_test", "Servername") + "/."}})};
        if (backend() == tests::Backend::SQLServer)  // its name in other letter case
            return {dbaccess::SystemConnectionString(tests::kSqlServerDataSource,
                                                     {{"User ID", tests::kSqlServerLogin.user},
                                                      {"Password", tests::kSqlServerLogin.password},
                                                      {"Database", support::Upper(source().location())}})};
        const std::filesystem::path file = source().location();
        const std::string link = file.string() + ".link.db", hard = file.string() + ".hard.db";
        std::filesystem::create_symlink(file, link);
        std::filesystem::create_hard_link(file, hard);
        links_ = {link, hard};
        std::vector<std::string> aliases;
        for (const std::string& path : {link, hard, (file.parent_path() / "." / file.filename()).string()})
            aliases.push_back(dbaccess::SystemConnectionString(path, Engine(engine())));
        aliases.push_back(dbaccess::SystemConnectionString(file.string(), Engine(other)));
        return aliases;
    }
    void TearDown() override {
        for (const std::string& link : links_) std::filesystem::remove(link);
        EngineTest::TearDown();
    }

    long long destinationTables() {
        dbaccess::Connection connection;
        connection.setConnectionString(destination().connectionString());
        connection.open();
        return static_cast<long long>(connection.tableNames().size());
    }

private:
    std::vector<std::string> links_;
};

// With "Delete from destination tables" ticked, a destination that is the source itself
// would be emptied: the run is refused whatever path or engine reaches the database twice.
TEST_P(RunGuardsTest, TheSourceAsDestinationIsRefusedWhateverPathLeadsToIt) {
    createTables(app::kPictera);
    tests::Exec(source(), "INSERT INTO cameras VALUES (1, 'north'), (2, 'south')");
    progress.deleteFirst = true;
    for (const std::string& alias : sourceAliases()) {
        destinationString = alias;
        const app::RunResult result = run();
        EXPECT_TRUE(result.refused) << alias;
        EXPECT_EQ(result.errors, 1);
        EXPECT_TRUE(result.tables.empty());
        ASSERT_EQ(progress.lines.size(), 2u) << alias;
        EXPECT_THAT(progress.lines[0], StartsWith("***Run refused, nothing changed: the source and the destination "
                                                  "are the same database ("));
        EXPECT_EQ(progress.lines[1], "Exiting loop, 1 errors.");
        EXPECT_EQ(countRows(source(), "cameras"), 2) << alias;
    }
    // The destination database proper is another one.
    destinationString.reset();
    EXPECT_FALSE(run().refused);
    EXPECT_EQ(countRows(destination(), "cameras"), 2);
}

// Norvak chosen for a Pictera source: the schema step would fill the destination with the 18
// Norvak tables and their rows. The run is refused before it, and the destination is as it was.
TEST_P(RunGuardsTest, AWrongTypeIsRefusedBeforeTheSchemaStepChangesAnything) {
    createTables(app::kPictera);
    const long long tablesBefore = destinationTables();

    const app::RunResult result = run(app::kNorvak, schema::CheckNorvakSchema);

    EXPECT_TRUE(result.refused);
    EXPECT_THAT(
        progress.lines,
        ElementsAre("***Run refused, nothing changed: the source has no table cards, transactions, auth_params, "
                    "bill_counts, bill_hist, denoms, dev_statuses, devices, user_roles of the Norvak type. Is "
                    "the database type right?",
                    "Exiting loop, 1 errors."));
    EXPECT_EQ(destinationTables(), tablesBefore);
}

TEST_P(RunGuardsTest, SourceColumnsTheDestinationLacksAreWarnedOfOnceBeforeTheTables) {
    createTables(app::kPictera);
    tests::Exec(destination(), "DROP TABLE cameras");
    tests::Exec(destination(), "CREATE TABLE cameras (id INTEGER)");
    tests::Exec(source(), "INSERT INTO cameras VALUES (1, 'north'), (2, 'south')");

    const app::RunResult result = run();

    EXPECT_EQ(result.errors, 0);
    ASSERT_GE(progress.lines.size(), 2u);
    EXPECT_EQ(progress.lines[0],
              "Warning: cameras: the destination has no column name; the source's values there are not copied.");
    EXPECT_THAT(progress.lines[1], StartsWith("Current table: cameras "));
    EXPECT_EQ(CountIf(progress.lines, "Warning: "), 1);
    EXPECT_EQ(countRows(destination(), "cameras"), 2);
}

// A destination that takes no writes ends each table at its first write with one line, and
// the counts say that nothing was posted.
TEST_P(RunGuardsTest, AReadOnlyDestinationEndsEachTableWithOneLine) {
    if (backend() == tests::Backend::SQLServer)
        GTEST_SKIP() << "SQL Server has no read-only session setting; its read-only database (ALTER DATABASE ... SET "
                        "READ_ONLY) is not supported by the SQL Server test server";
    createTables(app::kPictera);
    tests::Exec(source(), "INSERT INTO cameras VALUES (1, 'north'), (2, 'south')");
    insertKeys(source(), "images", KeyRange(1, 1200));
    afterOpen = [this](dbaccess::Connection&, dbaccess::Connection& destination) {
        const char* readOnly = backend() == tests::Backend::SQLite ? "PRAGMA query_only = 1"
                               : backend() == tests::Backend::PostgreSQL
                                   ? "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"
                                   : "SET SESSION TRANSACTION READ ONLY";
        destination.session().execute(readOnly, {});
    };

    const app::RunResult result = run();

    EXPECT_EQ(result.errors, 2) << ::testing::PrintToString(progress.lines);
    for (const char* table : {"cameras", "images"}) {
        const auto lines = tableLines(table);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_THAT(lines[lines.size() - 2], StartsWith("***")) << table;
        EXPECT_THAT(lines.back(), ::testing::MatchesRegex("FAILED\\. [0-9]+ rows attempted, 0 posted\\.")) << table;
        EXPECT_EQ(countRows(destination(), table), 0);
    }
    EXPECT_EQ(CountIf(progress.lines, "***"), 2);
    EXPECT_EQ(result.tables[8].posted, 0);
}

// A full disk: SQLite rolls the open transaction back by itself. The rows of that transaction
// are not kept, no row after them is committed on its own, and the posted count is what the
// destination holds.
TEST_P(RunGuardsTest, AFullDiskEndsTheTableWithOneLineAndThePostedCountTheDestinationHolds) {
    if (destinationBackend() != tests::Backend::SQLite) GTEST_SKIP() << "a page limit is SQLite's own";
    createTables(app::kPictera);
    // Twice a commit's rows in the source, room for about one and a half commits: the first
    // commit is kept, the disk fills during the second.
    const long long rows = 2 * dbaccess::BatchWriter::kRowsPerCommit;
    insertKeys(source(), "images", KeyRange(1, rows));
    afterOpen = [](dbaccess::Connection&, dbaccess::Connection& destination) {
        constexpr long long kRowsPerPage = 214;  // rows of a key and a null name in one page
        dbaccess::Query pages(&destination);
        pages.setSql("PRAGMA page_count");
        pages.open();
        const long long used = pages.field(0).asInt64();
        const long long room = dbaccess::BatchWriter::kRowsPerCommit * 3 / 2 / kRowsPerPage;
        pages.setSql("PRAGMA max_page_count = " + std::to_string(used + room));
        pages.open();
    };

    const app::RunResult result = run();

    const app::TableSummary& images = result.tables.at(8);
    EXPECT_EQ(images.outcome, app::TableOutcome::Failed);
    EXPECT_GT(images.posted, 0);
    EXPECT_LT(images.posted, rows);
    EXPECT_EQ(countRows(destination(), "images"), images.posted);
    EXPECT_EQ(CountIf(progress.lines, "full"), 1) << ::testing::PrintToString(tableLines("images"));
    const auto lines = tableLines("images");
    EXPECT_THAT(lines[lines.size() - 2], HasSubstr("posted rows not kept)"));
    EXPECT_EQ(lines.back(), "FAILED. " + std::to_string(images.attempted) + " rows attempted, " +
                                std::to_string(images.posted) + " posted.");
    EXPECT_EQ(result.errors, 1);
}

// --max-errors: a table stops at exactly that many refused rows, whether they are refused one
// by one or among rows written together: that many error lines and reject lines, and the rows
// after the last one allowed neither attempted nor posted. The run goes on.
TEST_P(RunGuardsTest, ATableStopsAtTheMostRowErrorsAllowed) {
    createTables(app::kPictera);
    tests::Exec(destination(), "DROP TABLE cameras");
    tests::Exec(destination(), "CREATE TABLE cameras (id INTEGER PRIMARY KEY, name VARCHAR(40))");
    // Rows 3, 7, 11, 15, 19, 23 and 27 of the source's 100 are there already.
    insertKeys(destination(), "cameras", {3, 7, 11, 15, 19, 23, 27});
    insertKeys(source(), "cameras", KeyRange(1, 100));
    tests::Exec(source(), "INSERT INTO camgroups VALUES (1, 'group')");
    const std::filesystem::path rejectPath =
        std::filesystem::temp_directory_path() / ("max-errors-" + std::to_string(getpid()) + ".jsonl");
    app::RejectFile rejects(rejectPath.string(), false);
    app::RunOptions options;
    options.maxRowErrors = 5;
    options.rejects = &rejects;

    const app::RunResult result = run(options);

    const auto lines = tableLines("cameras");
    EXPECT_THAT(lines, Contains("Stopped after 5 row errors, the most allowed for one table."));
    EXPECT_EQ(CountIf(lines, "(cameras id="), 5) << ::testing::PrintToString(lines);
    EXPECT_THAT(lines, Contains(HasSubstr("(cameras id=19)")));
    const app::TableSummary& cameras = result.tables.at(0);
    EXPECT_EQ(cameras.outcome, app::TableOutcome::Failed);
    EXPECT_EQ(cameras.errors, 5);
    EXPECT_EQ(cameras.attempted, 19);
    EXPECT_EQ(cameras.posted, 14);
    EXPECT_EQ(lines.back(), "FAILED. 19 rows attempted, 14 posted.");
    EXPECT_EQ(countRows(destination(), "cameras"), 7 + 14);
    std::ifstream written(rejectPath);
    EXPECT_EQ(std::count(std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>(), '\n'), 5);
    std::filesystem::remove(rejectPath);
    EXPECT_EQ(tableLines("camgroups").back(), "Completed. 1 rows attempted, 1 posted.");
}

// The source's connection is cut in the middle of a table: the table's closing line gives the
// rows posted, which the destination holds, and the next table copies over a new connection.
TEST_P(RunGuardsTest, ASourceLostMidTableClosesWithThePostedCountAndTheNextTableReconnects) {
    if (backend() == tests::Backend::SQLite) GTEST_SKIP() << "an SQLite read cannot be cut from outside";
    createTables(app::kPictera);
    insertKeys(source(), "invtags", KeyRange(1, 1200));
    insertKeys(source(), "licenses", KeyRange(1, 10));
    std::string sourceSession;
    afterOpen = [&](dbaccess::Connection& source, dbaccess::Connection&) {
        dbaccess::Query id(&source);
        id.setSql(tests::SessionIdQuery(backend()));
        id.open();
        sourceSession = id.field(0).asString();
    };
    bool cut = false;
    progress.onRow = [&](const app::TableCounters& counters) {
        if (cut || counters.attempted != 700) return;
        cut = true;
        tests::Exec(source(), tests::EndSessionSql(backend(), sourceSession));
    };

    const app::RunResult result = run(RowByRow());

    const app::TableSummary& invtags = result.tables.at(3);
    EXPECT_EQ(invtags.outcome, app::TableOutcome::Failed);
    const auto lines = tableLines("invtags");
    EXPECT_EQ(lines.back(), "FAILED. " + std::to_string(invtags.attempted) + " rows attempted, " +
                                std::to_string(invtags.posted) + " posted.");
    EXPECT_GE(invtags.posted, 700);
    EXPECT_EQ(countRows(destination(), "invtags"), invtags.posted);
    EXPECT_EQ(tableLines("licenses").back(), "Completed. 10 rows attempted, 10 posted.");
    EXPECT_EQ(result.errors, 1);
}

INSTANTIATE_BACKENDS(RunGuardsTest);
