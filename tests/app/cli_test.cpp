// converter-cli: its options, its exit status, and the built program end to end on SQLite
// databases: the human lines and the summary, JSON lines, the reject file, exit codes.

#include <gmock/gmock.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/cli/CliOptions.h"
#include "app/cli/ExitStatus.h"
#include "app/cli/StatePath.h"
#include "app/engine/TableLists.h"
#include "dbaccess/Connection.h"
#include "dbaccess/Query.h"
#include "tests/app/CliRun.h"
#include "tests/common/TestDatabase.h"

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using Json = nlohmann::json;

namespace {

// A Pictera source and destination in SQLite files, every table created on both sides.
struct Databases {
    // Each side is its own SQLite file; location() gives its path, which is passed to --source and
    // --dest.
    tests::TestDatabase source{tests::Backend::SQLite};
    tests::TestDatabase destination{tests::Backend::SQLite};
    Databases() {
        // Every Pictera table gets capture_seq_nbr as primary key, so a destination row already
        // holding a key refuses the copied row with that key.
        for (std::string_view entry : app::TableListFor(app::kPictera))
            for (const auto* database : {&source, &destination})
                tests::Exec(*database, "CREATE TABLE " + std::string(entry) +
                                           " (capture_seq_nbr INTEGER PRIMARY KEY, id INTEGER, name VARCHAR(40))");
        // Two cameras and three images make 5 source rows, the total the later tests count; the
        // other tables stay empty.
        tests::Exec(source, "INSERT INTO cameras VALUES (1, 1, 'north'), (2, 2, 'south')");
        tests::Exec(source, "INSERT INTO images VALUES (10, 1, 'a'), (11, 2, 'b'), (12, 3, 'c')");
    }
    // Adds more after the fixed type, source and destination options.
    std::vector<std::string> arguments(std::vector<std::string> more) const {
        std::vector<std::string> all{"--type",          "pictera", "--source",
                                     source.location(), "--dest",  destination.location()};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }
};

}  // namespace

TEST(CliOptions, TheRunsChoicesAndTheirConflicts) {
    // Prefixes the three required options, so each case names only what it tests.
    const auto parse = [](std::vector<std::string> more) {
        std::vector<std::string> all{"--type", "norvak", "--source", "s", "--dest", "d"};
        all.insert(all.end(), more.begin(), more.end());
        return app::ParseCliOptions(all);
    };
    const app::CliOptions options = parse({"--verify", "--resume", "--rejects", "r.jsonl", "--json"});
    EXPECT_TRUE(options.verify);
    EXPECT_TRUE(options.resume);
    EXPECT_EQ(options.rejectFile, "r.jsonl");
    EXPECT_TRUE(options.json);
    EXPECT_EQ(parse({"--rejects=x.jsonl"}).rejectFile, "x.jsonl");
    EXPECT_FALSE(parse({}).verify);

    EXPECT_EQ(parse({"--max-errors", "25"}).maxErrors, 25);
    // Without --max-errors the value is 0, yet 0 given on the command line is refused below.
    EXPECT_EQ(parse({}).maxErrors, 0);
    EXPECT_EQ(parse({"--timeout=5"}).timeoutSeconds, 5);
    // timeoutSeconds and stateFile are unset when their option is missing.
    EXPECT_FALSE(parse({}).timeoutSeconds);
    EXPECT_EQ(parse({"--jobs", "4"}).jobs, 4);
    EXPECT_EQ(parse({}).jobs, 1);
    EXPECT_EQ(parse({"--state", "s.state"}).stateFile, "s.state");
    EXPECT_FALSE(parse({}).stateFile);

    // Each of these must throw std::invalid_argument: --resume with --delete, an option lacking
    // its value or given an empty one, a value on a switch, numbers out of range (0 or 65 jobs, a
    // timeout of -1 or 86401, a 20-digit count), and numbers with blanks or signs.
    const std::vector<std::string> wrong[] = {{"--resume", "--delete"},
                                              {"--rejects"},
                                              {"--rejects="},
                                              {"--verify=yes"},
                                              {"--max-errors", "0"},
                                              {"--max-errors", "x"},
                                              {"--timeout", "-1"},
                                              {"--timeout", "86401"},
                                              {"--timeout", "2s"},
                                              {"--timeout"},
                                              // Blanks and signs alike: a number is digits only.
                                              {"--max-errors", " 5"},
                                              {"--max-errors", "+5"},
                                              {"--max-errors", "5 "},
                                              {"--timeout", "+5"},
                                              {"--timeout", " 5"},
                                              {"--max-errors", "99999999999999999999"},
                                              {"--jobs", "0"},
                                              {"--jobs", "65"},
                                              {"--jobs", "two"},
                                              {"--state="}};
    // The first argument names the case that failed to throw.
    for (const auto& arguments : wrong) EXPECT_THROW(parse(arguments), std::invalid_argument) << arguments.front();
}

TEST(CliOptions, HelpListsTheExitStatuses) {
    const std::string usage = app::CliUsage();
    // Each exit status must start its own line after two blanks, as "\n  130 " does.
    for (const char* text :
         {"--verify", "--resume", "--rejects FILE", "--json", "--max-errors N", "--timeout S", "--jobs N",
          "--state FILE", "SIGTERM", "\n  0 ", "\n  1 ", "\n  2 ", "\n  3 ", "\n  4 ", "\n  130 "})
        EXPECT_THAT(usage, HasSubstr(text));
}

// Without --state a run's state file goes beside the reject file, else into the user's state
// folder under a name of the run's type and data sources, which tells runs apart.
TEST(StatePath, BesideTheRejectFileElseInTheUsersStateFolder) {
    app::CliOptions options;
    options.type = app::kPictera;
    options.source = "shop_mysql";
    options.destination = "/srv/data/copy of shop.db";
    // The arguments after options are the state home and the home folder. Slashes and blanks of
    // the data sources become underscores, and eight hex digits follow the readable part.
    const std::string inStateHome = app::DefaultStatePath(options, "/state", "/home/op");
    EXPECT_THAT(inStateHome, ::testing::MatchesRegex("/state/converter/pictera-shop_mysql-_srv_data_copy_of_shop\\.db-"
                                                     "[0-9a-f]{8}\\.state"));
    // An empty state home falls back to .local/state under the home folder.
    EXPECT_EQ(app::DefaultStatePath(options, "", "/home/op").rfind("/home/op/.local/state/converter/pictera-", 0), 0u);
    // Names that read alike give files apart.
    app::CliOptions other = options;
    // This destination reads as the same underscored name as the one with blanks, so only the hex
    // part tells the two files apart.
    other.destination = "/srv/data/copy_of_shop.db";
    EXPECT_NE(app::DefaultStatePath(other, "/state", "/home/op"), inStateHome);
    options.rejectFile = "/tmp/rejects.jsonl";
    // A reject file wins over both folders: the state file's path is the reject file's path plus
    // .state.
    EXPECT_EQ(app::DefaultStatePath(options, "/state", "/home/op"), "/tmp/rejects.jsonl.state");
}

TEST(ExitStatus, TellsTheCasesApart) {
    struct Case {
        long long errors, verifyMismatches;
        bool cancelled, refused;
        int status;
    };
    // The cases show the following. Cancelling gives 130 whatever the counts, and a refusal gives
    // 4. Errors equal to the mismatches give 3 (1 and 1), and more errors than mismatches give 1
    // (3 and 1). No errors give 0.
    const Case cases[] = {{0, 0, false, false, 0}, {2, 0, false, false, 1},  {1, 1, false, false, 3},
                          {3, 1, false, false, 1}, {0, 0, true, false, 130}, {2, 1, true, false, 130},
                          {1, 0, false, true, 4}};
    for (const Case& c : cases) {
        app::RunResult result;
        result.errors = c.errors;
        result.verifyMismatches = c.verifyMismatches;
        result.cancelled = c.cancelled;
        result.refused = c.refused;
        EXPECT_EQ(app::ExitStatus(result), c.status)
            << c.errors << " " << c.verifyMismatches << " " << c.cancelled << " " << c.refused;
    }
}

TEST(ConverterCli, TheSummaryFollowsTheRunsLines) {
    Databases databases;
    const Finished run = RunCli(databases.arguments({"--verify"}));
    EXPECT_EQ(run.status, 0) << ::testing::PrintToString(run.err);
    const auto exiting = std::find(run.out.begin(), run.out.end(), "Exiting loop, 0 errors.");
    ASSERT_NE(exiting, run.out.end()) << ::testing::PrintToString(run.out);
    // After Exiting loop come the Summary line, one line per table (9), the total line at
    // exiting[11] and one more line: 13 lines to the end of the output.
    ASSERT_EQ(run.out.end() - exiting, 1 + 1 + 9 + 2);
    EXPECT_EQ(exiting[1], "Summary:");
    EXPECT_THAT(exiting[2], ::testing::StartsWith("  cameras: 2 rows attempted, 2 posted, 0 errors, "));
    EXPECT_THAT(exiting[11], ::testing::StartsWith("  9 tables: 5 rows attempted, 5 posted, 0 errors, "));
    // The seven empty tables verify with 0 rows; cameras and images verify with their own counts.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), "Verified: 0 rows, checksum equal"), 7);
}

TEST(ConverterCli, JsonLinesCarryEveryLineProgressAndTheSummary) {
    Databases databases;
    const Finished run = RunCli(databases.arguments({"--json"}));
    EXPECT_EQ(run.status, 0) << ::testing::PrintToString(run.err);

    std::vector<std::string> lineTexts, tables;
    std::vector<Json> progress;
    Json summary;
    for (const std::string& text : run.out) {
        // Every standard output line must parse as JSON, or the test throws.
        const Json event = Json::parse(text);
        if (event["event"] == "line") lineTexts.push_back(event["text"]);
        if (event["event"] == "table") tables.push_back(event["table"]);
        if (event["event"] == "progress") progress.push_back(event);
        if (event["event"] == "summary") summary = event;
    }
    // The human lines go to standard error, the summary after them.
    ASSERT_GE(run.err.size(), lineTexts.size());
    // The first lines of standard error must be exactly the texts of the line events, in order.
    EXPECT_THAT(std::vector(run.err.begin(), run.err.begin() + static_cast<long>(lineTexts.size())),
                ElementsAreArray(lineTexts));
    EXPECT_EQ(run.err[lineTexts.size()], "Summary:");
    EXPECT_EQ(lineTexts.front(), "Source database opened.");
    EXPECT_EQ(tables.size(), 9u);
    ASSERT_FALSE(progress.empty());
    // The last progress event is for images: 3 posted, and its last key is 12, the highest
    // capture_seq_nbr inserted.
    EXPECT_EQ(progress.back()["table"], "images");
    EXPECT_EQ(progress.back()["posted"], 3);
    EXPECT_EQ(progress.back()["last_key"], 12);
    EXPECT_EQ(Json::parse(run.out.back())["event"], "summary");
    EXPECT_EQ(summary["posted"], 5);
    EXPECT_EQ(summary["exit_status"], 0);
    EXPECT_EQ(summary["tables"][0]["table"], "cameras");
    EXPECT_EQ(summary["tables"][0]["outcome"], "completed");
}

TEST(ConverterCli, RefusedRowsExitWith1AndGoToTheRejectFileWhoseMendedLinesLoadAgain) {
    Databases databases;
    // Key 11 is already taken, so copying source row 11 of images is refused and written to the
    // reject file.
    tests::Exec(databases.destination, "INSERT INTO images VALUES (11, 0, 'there')");
    const std::string rejects = databases.destination.location() + ".rejects";
    const Finished run = RunCli(databases.arguments({"--rejects", rejects}));
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = Split(ReadFile(rejects));
    std::filesystem::remove(rejects);
    ASSERT_EQ(lines.size(), 1u);
    Json refused = Json::parse(lines[0]);
    // The key is written as column=value.
    EXPECT_EQ(refused["key"], "capture_seq_nbr=11");

    // Mended (a free key, a name with a quote) and loaded again with the reload script.
    refused["values"]["capture_seq_nbr"] = 111;
    refused["values"]["name"] = "O'Brien";
    const std::string mended = rejects + ".mended";
    std::ofstream(mended) << refused.dump() << "\n";
    // The jq script turns each reject line into SQL that sqlite3 runs on the destination; the
    // paths are in single quotes for the shell.
    const std::string reload = "jq -r -f " CONVERTER_SOURCE_DIR "/scripts/rejects-to-sql.jq '" + mended +
                               "' | sqlite3 '" + databases.destination.location() + "'";
    EXPECT_EQ(std::system(reload.c_str()), 0) << reload;
    std::filesystem::remove(mended);
    dbaccess::Connection connection;
    tests::Connect(connection, databases.destination);
    dbaccess::Query query(&connection);
    query.setSql("SELECT id, name FROM images WHERE capture_seq_nbr = 111");
    query.open();
    ASSERT_FALSE(query.eof());
    // id 2 comes from the refused source row, carried through the reject file unchanged.
    EXPECT_EQ(query.field(0).asString(), "2");
    EXPECT_EQ(query.field(1).asString(), "O'Brien");
}

TEST(ConverterCli, AVerifyMismatchAloneExitsWith3) {
    Databases databases;
    // The trigger renames every inserted camera, so the row counts match while the contents
    // differ: verify fails with no row refused.
    tests::Exec(databases.destination,
                "CREATE TRIGGER rename AFTER INSERT ON cameras BEGIN "
                "UPDATE cameras SET name = 'renamed' WHERE id = NEW.id; END");
    const Finished run = RunCli(databases.arguments({"--verify"}));
    EXPECT_EQ(run.status, 3);
    EXPECT_THAT(run.out, ::testing::Contains(::testing::StartsWith("Verify FAILED: 2 rows on both sides")));
}

TEST(ConverterCli, UsageAndConnectionFailuresExitWith2) {
    Databases databases;
    // Conflicting options, an unknown data source, and a reject file in a missing folder all end
    // with status 2.
    EXPECT_EQ(RunCli(databases.arguments({"--resume", "--delete"})).status, 2);
    EXPECT_EQ(RunCli({"--type", "pictera", "--source", "no_such_data_source", "--dest", "x"}).status, 2);
    EXPECT_EQ(RunCli(databases.arguments({"--rejects", "/nonexistent-folder/r.jsonl"})).status, 2);
}

// The destination named as the source under another path, with --delete: refused, exit 4, and
// the source keeps its rows.
TEST(ConverterCli, TheSourceAsDestinationExitsWith4AndChangesNothing) {
    Databases databases;
    const std::string alias = databases.source.location() + ".same.db";
    // A symbolic link gives a second path to the same file, so the two paths differ while the
    // database is one.
    std::filesystem::create_symlink(databases.source.location(), alias);
    const Finished run =
        RunCli({"--type", "pictera", "--source", databases.source.location(), "--dest", alias, "--delete", "--json"});
    std::filesystem::remove(alias);
    EXPECT_EQ(run.status, 4);
    EXPECT_THAT(run.err, ::testing::Contains(::testing::StartsWith("***Run refused, nothing changed: the source and "
                                                                   "the destination are the same database")));
    // Even a refused run ends its JSON output with the summary, marked refused.
    EXPECT_EQ(Json::parse(run.out.back())["refused"], true);
    dbaccess::Connection connection;
    connection.setConnectionString(databases.source.connectionString());
    connection.open();
    dbaccess::Query query(&connection);
    query.setSql("SELECT COUNT(*) FROM images");
    query.open();
    // All 3 image rows are still there, so --delete removed nothing.
    EXPECT_EQ(query.field(0).asInteger(), 3);
}

TEST(ConverterCli, MaxErrorsStopsATableAtThatManyRefusedRows) {
    Databases databases;
    // Two keys conflict, and with --max-errors 1 the table stops at the first refusal: one row
    // attempted and none posted.
    tests::Exec(databases.destination, "INSERT INTO images VALUES (10, 0, 'there'), (11, 0, 'there')");
    const Finished run = RunCli(databases.arguments({"--max-errors", "1"}));
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.out, ::testing::Contains("Stopped after 1 row errors, the most allowed for one table."));
    EXPECT_THAT(run.out, ::testing::Contains("FAILED. 1 rows attempted, 0 posted."));
}

// Ctrl-C while a large table is copied: the run is cancelled and a resumed run completes it from
// the state file the run kept.
TEST(ConverterCli, ACancelledRunExitsWith130AndResumesToAnEqualDestination) {
    Databases databases;
    // 300000 rows come from a recursive query, enough for the table to still be copying when the
    // interrupt comes.
    tests::Exec(databases.source,
                "INSERT INTO invtags WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
                "SELECT i, i, 'row' FROM n");
    // Waits until the output names the invtags table, waits 20 ms more, then sends SIGINT as
    // Ctrl-C would.
    const Finished cancelled = RunCli(databases.arguments({}), [](pid_t pid, const std::string& out) {
        WaitForText(out, "Current table: invtags");  // a table a Release build copies in about 0.3 s
        usleep(20000);
        kill(pid, SIGINT);
    });
    EXPECT_EQ(cancelled.status, 130);
    EXPECT_THAT(cancelled.out, ::testing::Contains(::testing::StartsWith("CANCELLED. ")));

    // Neither run names a state file, so the resumed run finds the one the cancelled run kept in
    // the default place.
    const Finished resumed = RunCli(databases.arguments({"--resume", "--verify"}));
    EXPECT_EQ(resumed.status, 0) << ::testing::PrintToString(resumed.out);
    // A table the state file records as copied is skipped once its checksum matches.
    EXPECT_THAT(resumed.out, ::testing::Contains("Resume: the state file records the table as copied, checksum equal; "
                                                 "table skipped."));
    EXPECT_THAT(resumed.out, ::testing::Contains("Verified: 300000 rows, checksum equal"));
}
