// norvak-host end to end: one dispense cycle against a database built by the schema check, as
// an operator runs it, the rows it leaves and removes, opening from a settings file as the
// kiosk does, and its exit status when something is wrong.

#include <gtest/gtest.h>
#include <odbcinst.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/PasswordScrambler.h"
#include "tests/common/RunProgram.h"
#include "tests/store/StoreFixture.h"

namespace {

// Starts the built tool at NORVAK_HOST_PATH as a separate process with the given arguments and any
// extra environment variables, and returns its exit status and output; only the help test below
// calls RunProgram directly, because it asks for standard output alone.
tests::ProgramRun RunHost(const std::vector<std::string>& args,
                          const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    return tests::RunProgram(NORVAK_HOST_PATH, args, environment);
}

// Plain substring test; an empty `part` always counts as found, since find of an empty string
// returns 0.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// Each case is instantiated once per back-end by INSTANTIATE_BACKENDS at the end of the file, and
// starts from a StoreTest database holding one device, one cassette and its counts.
class HostToolTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // Without a database from the base fixture there is nothing to seed, so the setup stops
        // here and the skip or failure stands.
        if (IsSkipped() || HasFatalFailure()) return;
        // Device 1, with cassette_nbr 1 (cassette_id 1) holding 20s and a host start count of 500;
        // these rows produce the tool's line "cassette 1: denomination 20.00, start 500".
        exec("insert into devices (dev_id, online, caution_flag) values (1, 0, 0)");
        exec("insert into denoms (denomination, dev_id, cassette_nbr, cassette_id) values (20, 1, 1, 1)");
        exec(
            "insert into bill_counts (host_start_count, host_cycle_count, dev_divert_count, added_count, status, "
            "dev_id, cassette_id) values (500, 40, 0, 0, 0, 1, 1)");
        // The seeding is done, so the fixture's own connection is closed before the tool works on
        // the same database from its own process.
        store().Connection->close();
    }
    // The data source arguments for this back-end's database.
    std::vector<std::string> SourceArgs() {
        // SQLite takes the database file location as its data source; SQL Server also takes a
        // login user, whose password goes in through the environment in RunOnDatabase rather than
        // on the command line; any other back-end uses the MariaDB data source.
        switch (backend()) {
            case tests::Backend::SQLite: return {database().location()};
            case tests::Backend::SQLServer:
                return {tests::kSqlServerDataSource, "--database", database().location(), "--user",
                        tests::kSqlServerLogin.user};
            default: return {tests::kMariaDbDataSource, "--database", database().location()};
        }
    }
    // Runs the tool on this back-end's database with `more` arguments.
    tests::ProgramRun RunOnDatabase(std::vector<std::string> more) {
        auto args = SourceArgs();
        // Extra arguments always follow the data source arguments, so the data source stays the
        // first positional argument.
        args.insert(args.end(), more.begin(), more.end());
        if (backend() != tests::Backend::SQLServer) return RunHost(args);
        return RunHost(args, {{"NORVAK_PASSWORD", tests::kSqlServerLogin.password}});
    }
};

TEST_P(HostToolTest, OneDispenseCycle) {
    // The folder name includes the database location, so runs against different back-ends each get
    // their own trace folder.
    const auto traceFolder = std::filesystem::temp_directory_path() / ("norvak-host-test-" + database().location());
    std::filesystem::create_directories(traceFolder.string());
    // The expected amounts follow from these options: an amount of 40.00 shows up as "card amount
    // 40.00" in the output, and bank 12 is what the transaction row later holds as tran_status.
    const auto run = RunOnDatabase({"--device", "1", "--cassettes", "1,2", "--card", "4455", "--bank", "12", "--amount",
                                    "40.00", "--trace", traceFolder.string()});

    EXPECT_EQ(run.status, 0) << run.output;
    // Only the presence of each line is checked, not the order. The two-space lines are details
    // printed beneath the step above them.
    for (const char* step :
         {"ReadProcessingRules: ok", "LoadCashSat: ok", "  cassette 1: denomination 20.00, start 500", "InitTran: ok",
          "InsertUpdateTran (new request): ok", "InsertUpdateTran (completed): ok", "InsertUpdateCard: ok",
          "LoadCard: ok", "  available 0.00, card amount 40.00, status CL", "UpdateHostTotals: ok",
          "UpdateTermTotals: ok", "InsertStatus: ok", "Cycle complete: all steps succeeded."})
        EXPECT_TRUE(Contains(run.output, step)) << step << "\n" << run.output;

    // The transaction's card_nbr is compared with the one row of cards, so this also checks that
    // the cycle created exactly one card.
    EXPECT_EQ(rows("select tran_status, tran_code, dev_id, card_nbr, receipt_nbr from transactions"),
              (std::vector<Lines>{{"12", "TEST", "1", scalar("select card_nbr from cards"), "000000"}}));
    // The stored card status matches the "status CL" that LoadCard printed.
    EXPECT_EQ(scalar("select card_status from cards where card_nbr=4455"), "CL");
    // InsertStatus leaves exactly one status row for the device.
    EXPECT_EQ(scalar("select count(*) from dev_statuses where dev_id=1"), "1");

    // The tool writes its trace to norvak-host.log inside the --trace folder; it holds store trace
    // lines such as those the posting tests capture.
    std::ifstream log(traceFolder / "norvak-host.log");
    std::stringstream content;
    content << log.rdbuf();
    EXPECT_TRUE(Contains(content.str(), "Entering InsertUpdateTran"));
    // EXPECT failures do not return early, so the folder is removed even when a check above fails.
    std::filesystem::remove_all(traceFolder);
}

// Run as support staff do, with no options: the device's own cassettes, a receipt number per
// run, the cassette counts left as they were, and --delete-test takes back what the runs wrote.
TEST_P(HostToolTest, RunsOnTheDatabasesOwnCassettesAndDeletesWhatTheyWrote) {
    // Cassette ids deliberately differ from cassette numbers: cassette_nbr 2 is cassette_id 101
    // and cassette_nbr 3 is cassette_id 100, and the tool's output lines name the cassette_id.
    exec("insert into denoms (denomination, dev_id, cassette_nbr, cassette_id) values (10, 1, 2, 101), (5, 1, 3, 100)");
    exec(
        "insert into bill_counts (host_start_count, host_cycle_count, dev_cycle_count, dev_divert_count, added_count, "
        "status, dev_id, cassette_id) values (300, 7, 9, 1, 0, 0, 1, 100), (200, 3, 4, 0, 0, 0, 1, 101)");
    // A nonzero dev_cycle_count on the seeded cassette makes the unchanged-counts check below
    // cover a column the seed left at its default.
    exec("update bill_counts set dev_cycle_count=12 where cassette_id=1");
    // A card that belongs to no test transaction; --delete-test must leave it in place.
    exec("insert into cards (bank_id_nbr, card_nbr, card_status) values (999, 555, 'AC')");
    const std::string counts =
        "select cassette_id, host_start_count, host_cycle_count, dev_cycle_count, dev_divert_count, "
        "added_count from bill_counts order by cassette_id";
    const auto countsBefore = rows(counts);

    // A pause of 0 keeps any failed attempt from stalling the run. Two runs are needed to show
    // that each run gets its own receipt number.
    const auto first = RunOnDatabase({"--retry-pause", "0"});
    const auto second = RunOnDatabase({"--retry-pause", "0"});

    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(second.status, 0) << second.output;
    for (const char* line :
         {"  cassette 1: denomination 20.00, start 500", "  cassette 101: denomination 10.00, start 200",
          "  cassette 100: denomination 5.00, start 300"})
        EXPECT_TRUE(Contains(first.output, line)) << line << "\n" << first.output;
    // With no --card given, the first run gets receipt 000001 and the second 000002.
    EXPECT_EQ(rows("select receipt_nbr from transactions where tran_code='TEST' order by receipt_nbr"),
              (std::vector<Lines>{{"000001"}, {"000002"}}));
    // The cycle writes the counts back, but every column must end as it was before the runs.
    EXPECT_EQ(rows(counts), countsBefore) << "the cycle writes back the counts it read";

    const auto cleanup = RunOnDatabase({"--delete-test"});

    EXPECT_EQ(cleanup.status, 0) << cleanup.output;
    // Each run wrote one transaction, one card and one status row, so two of each are removed.
    // That takes the cards table from 3 rows back down to 1.
    EXPECT_TRUE(Contains(cleanup.output, "Deleted 2 test transaction(s), 2 test card(s), 2 status row(s)."))
        << cleanup.output;
    EXPECT_EQ(scalar("select count(*) from transactions"), "0");
    EXPECT_EQ(scalar("select count(*) from cards"), "1");
    EXPECT_EQ(scalar("select count(*) from cards where card_nbr=555"), "1") << "a card of no test transaction stays";
    EXPECT_EQ(scalar("select count(*) from dev_statuses"), "0");
}

TEST_P(HostToolTest, FailingStepsGiveExitStatusOneAndTheirReasons) {
    // With the table gone, posting fails, and the tool has to report the failure rather than
    // crash.
    exec("drop table transactions");
    const auto run = RunOnDatabase({"--retry-pause", "0", "--card", "4455"});
    // Failed steps give exit status 1, while the usage and connection errors below give 2.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(Contains(run.output, "InsertUpdateTran (new request): FAILED: Error in UpdateTran: ")) << run.output;
    EXPECT_TRUE(Contains(run.output, "transactions")) << "the reason names the missing table\n" << run.output;
    // Two steps fail in all, and only the new-request posting is checked by name.
    EXPECT_TRUE(Contains(run.output, "Cycle complete: 2 step(s) failed.")) << run.output;
}

// --settings opens the store exactly as the kiosk does: data source "norvak", user name and
// scrambled password from the settings file. The password's stored form holds " ;".
TEST_P(HostToolTest, OpensTheStoreFromASettingsFile) {
    // The folder is named after the database location, so each back-end writes its own odbc.ini
    // and settings files.
    const auto folder = std::filesystem::temp_directory_path() / ("norvak-host-settings-" + database().location());
    std::filesystem::create_directories(folder);
    // The private odbc.ini defines the fixed data source name "norvak" that the tool opens with
    // --settings.
    std::string odbcIni = "[norvak]\n";
    std::string user = "kiosk";
    std::string password = "Pa1lx";
    if (backend() == tests::Backend::SQLite) {
        odbcIni += "Driver=SQLite3\nDatabase=" + database().location() + "\n";
    } else if (backend() == tests::Backend::SQLServer) {
        char port[32] = {0};
        // The port comes from the existing ODBC configuration of the test SQL Server data source,
        // so the private entry reaches the same server.
        SQLGetPrivateProfileString(tests::kSqlServerDataSource.c_str(), "Port", "", port, sizeof port, "odbc.ini");
        odbcIni += "Driver=FreeTDS\nServer=127.0.0.1\nPort=" + std::string(port) +
                   "\nDatabase=" + database().location() + "\nTDS_Version=7.4\nClientCharset=UTF-8\n";
        user = tests::kSqlServerLogin.user;
        password = tests::kSqlServerLogin.password;
    } else {
        char socket[1024] = {0};
        // The socket is read from the "mariadb_test" section in the same way.
        SQLGetPrivateProfileString("mariadb_test", "SOCKET", "", socket, sizeof socket, "odbc.ini");
        odbcIni += "Driver=MariaDB\nSOCKET=" + std::string(socket) + "\nDATABASE=" + database().location() + "\n";
        // A user per database keeps concurrent runs apart. It is created with the same password
        // that stays in `password`, and it gets rights only on this test's database.
        user = "k" + database().location();
        exec("create user '" + user + "'@'localhost' identified by 'Pa1lx'");
        exec("grant all on " + database().location() + ".* to '" + user + "'@'localhost'");
    }
    std::ofstream(folder / "odbc.ini") << odbcIni;
    // The parameter `password` shadows the outer one, so each call can write a different password
    // for the same user. The scrambled form is quoted, as the kiosk's settings hold it.
    const auto writeSettings = [&](const std::string& name, const std::string& password) {
        std::ofstream(folder / name) << "[Settings]\nUserName=" << user << "\nUserPass=\"" << ScramblePassword(password)
                                     << "\"\n";
        return (folder / name).string();
    };
    // ODBCINI points the tool at the private odbc.ini in place of the system one.
    const std::vector<std::pair<std::string, std::string>> environment = {{"ODBCINI", (folder / "odbc.ini").string()}};

    const auto run = RunHost({"--settings", writeSettings("kiosk.ini", password), "--retry-pause", "0"}, environment);

    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Contains(run.output, "Connected to norvak (")) << run.output;
    EXPECT_TRUE(Contains(run.output, "Cycle complete: all steps succeeded.")) << run.output;
    // Only MariaDB is used to check a rejected password here. "Pa1l" differs from the user's real
    // password, so the server refuses it.
    if (backend() == tests::Backend::MariaDB) {
        const auto refused =
            RunHost({"--settings", writeSettings("wrong.ini", "Pa1l"), "--retry-pause", "0"}, environment);
        // A failed Open is a connection error, so the exit status is 2.
        EXPECT_EQ(refused.status, 2) << refused.output;
        EXPECT_TRUE(Contains(refused.output, "norvak-host: Open: FAILED: Error opening db: ")) << refused.output;
        EXPECT_TRUE(Contains(refused.output, "Access denied")) << refused.output;
        // Dropped here, so the user does not outlive this database.
        exec("drop user '" + user + "'@'localhost'");
    }
    std::filesystem::remove_all(folder);
}

INSTANTIATE_BACKENDS(HostToolTest);

TEST(HostTool, UsageAndConnectionErrors) {
    // The file is never created, so it stands for a settings path that does not exist.
    const std::string missing = (std::filesystem::temp_directory_path() / "norvak-host-no-such.ini").string();
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "no data source given"},
        {{"a", "b"}, "more than one data source given"},
        {{"x", "--device", "one"}, "bad or missing value for --device"},
        {{"x", "--frobnicate"}, "unknown option --frobnicate"},
        {{"no_such_data_source_anywhere", "--retry-pause", "0"}, "norvak-host: "},
        {{"x", "--settings", missing}, "--settings names the data source and the user"},
        {{"--settings", missing, "--retry-pause", "0"},
         "norvak-host: Open: FAILED: Error opening db: settings file '" + missing + "' not found"},
    };
    // No environment is passed, so none of these runs has a password or a private ODBCINI.
    for (const auto& c : cases) {
        const auto run = RunHost(c.args);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_TRUE(Contains(run.output, c.message)) << c.message << "\n" << run.output;
    }
}

TEST(HostTool, HelpGoesToStandardOutput) {
    for (const char* flag : {"--help", "-h"}) {
        // OutputOnly captures standard output alone, so the help text has to be written there to
        // be seen at all.
        const auto run = tests::RunProgram(NORVAK_HOST_PATH, {flag}, {}, tests::Streams::OutputOnly);
        EXPECT_EQ(run.status, 0) << flag;
        // rfind with position 0 checks that the output starts with the usage line.
        EXPECT_EQ(run.output.rfind("Usage: norvak-host", 0), 0u) << run.output;
        EXPECT_TRUE(Contains(run.output, "--delete-test")) << run.output;
    }
}
