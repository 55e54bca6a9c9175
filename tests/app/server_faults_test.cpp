// Copies into a MariaDB server of this test's own, set up as many installations are (not in
// strict mode, a packet limit of 1 MB) and frozen at will: no value is cut or made up, a value
// too large for the server is a row error that the connection survives, a frozen server ends
// the run within its timeouts, and Ctrl-C or SIGTERM ends a converter-cli blocked on it.

#include <gmock/gmock.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "app/engine/TableLists.h"
#include "dbaccess/ConnectionString.h"
#include "dbaccess/Query.h"
#include "dbaccess/Session.h"
#include "dbaccess/TableReader.h"
#include "tests/app/CliRun.h"
#include "tests/app/EngineFixture.h"
#include "tests/common/PrivateServer.h"

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace std::chrono_literals;

namespace {

const std::string kServer = "converter_faults";

// The private server, started once for the whole binary.
class FaultServer : public ::testing::Environment {
public:
    static tests::PrivateServer* server;
    static bool started;

    void SetUp() override {
        server = new tests::PrivateServer(kServer);
        started = server->start();
        if (!started) return;
        dbaccess::Connection connection;
        connection.setConnectionString(dbaccess::SystemConnectionString(kServer));
        connection.open();
        connection.session().execute("SET GLOBAL sql_mode = '', GLOBAL max_allowed_packet = 1048576", {});
    }
    void TearDown() override { delete server; }
};

tests::PrivateServer* FaultServer::server = nullptr;
bool FaultServer::started = false;
[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new FaultServer);

// Fails when the tests must have MariaDB, else skips.
#define REQUIRE_FAULT_SERVER()                                                                    \
    do {                                                                                          \
        if (FaultServer::started) break;                                                          \
        const char* require = std::getenv("CONVERTER_REQUIRE_MARIADB");                           \
        if (require && std::string(require) == "1") FAIL() << "the private server did not start"; \
        GTEST_SKIP() << "the private server did not start";                                       \
    } while (false)

}  // namespace

// An SQLite source and a destination on the private server, through the engine of the parameter.
class ServerFaultsTest : public EngineTest {
protected:
    void SetUp() override {
        REQUIRE_FAULT_SERVER();
        EngineTest::SetUp();
    }
    tests::Backend destinationBackend() const override { return tests::Backend::MariaDB; }
    std::string destinationServer() const override { return kServer; }
};

TEST_P(ServerFaultsTest, NoValueIsCutOrMadeUpOnAServerThatIsNotStrict) {
    createTables(app::kPictera);
    tests::Exec(destination(), "DROP TABLE camgroups");
    tests::Exec(destination(), "CREATE TABLE camgroups (id INTEGER, name VARCHAR(40) NOT NULL)");
    tests::Exec(source(), "INSERT INTO cameras VALUES (1, 'north'), (2, '" + std::string(60, 'x') + "')");
    tests::Exec(source(), "INSERT INTO camgroups VALUES (1, NULL), (2, 'named')");

    const app::RunResult result = run();

    EXPECT_EQ(result.errors, 2) << ::testing::PrintToString(progress.lines);
    EXPECT_THAT(tableLines("cameras"), Contains(HasSubstr("(cameras id=2)")));
    EXPECT_THAT(tableLines("camgroups"), Contains(HasSubstr("(camgroups id=1)")));
    EXPECT_EQ(countRows(destination(), "cameras"), 1);
    EXPECT_EQ(countRows(destination(), "camgroups"), 1);
    EXPECT_EQ(countRows(destination(), "camgroups", "name = ''"), 0);
}

TEST_P(ServerFaultsTest, ARowLargerThanTheServerTakesIsARowErrorAndTheConnectionGoesOn) {
    createTables(app::kPictera);
    tests::Exec(source(), "DROP TABLE shipments");
    tests::Exec(source(), "CREATE TABLE shipments (capture_seq_nbr INTEGER, name VARCHAR(40), data BLOB)");
    tests::Exec(destination(), "DROP TABLE shipments");
    tests::Exec(destination(), "CREATE TABLE shipments (capture_seq_nbr INTEGER, name VARCHAR(40), data LONGBLOB)");
    tests::Exec(source(),
                "INSERT INTO shipments VALUES (1, 'small', x'00'), (2, 'big', zeroblob(2000000)), "
                "(3, 'small', x'01')");
    tests::Exec(source(), "INSERT INTO signatures VALUES (1, 'after')");

    const app::RunResult result = run();

    EXPECT_EQ(result.errors, 1) << ::testing::PrintToString(progress.lines);
    const auto lines = tableLines("shipments");
    EXPECT_THAT(lines, Contains(::testing::AllOf(StartsWith("Row too large for the server: "),
                                                 HasSubstr("(data: 2000000 bytes), the server accepts 1048576 bytes"),
                                                 HasSubstr("(shipments capture_seq_nbr=2)"))));
    EXPECT_EQ(lines.back(), "Completed. 3 rows attempted, 2 posted.");
    EXPECT_EQ(countRows(destination(), "shipments"), 2);
    EXPECT_EQ(tableLines("signatures").back(), "Completed. 1 rows attempted, 1 posted.");
}

// The server freezes in the middle of a table: the table ends after the I/O timeout with the
// rows it had not committed counted as not kept, the connection cannot be made again within
// the connect timeout, and the run ends there.
TEST_P(ServerFaultsTest, AFrozenServerEndsTheRunWithinItsTimeouts) {
    createTables(app::kPictera);
    insertKeys(source(), "invtags", KeyRange(1, 5000));
    insertKeys(source(), "licenses", KeyRange(1, 10));
    timeouts = {2s, 2s};
    progress.onRow = [](const app::TableCounters& counters) {
        if (counters.attempted == 1000) FaultServer::server->freeze();
    };

    // Should the run hang after all, the server thaws after a minute and the test fails on time.
    std::promise<void> ended;
    auto thaw = std::async(std::launch::async, [done = ended.get_future()] {
        done.wait_for(60s);
        FaultServer::server->thaw();
    });

    const auto start = std::chrono::steady_clock::now();
    const app::RunResult result = run();
    const auto took = std::chrono::steady_clock::now() - start;
    ended.set_value();
    thaw.get();

    EXPECT_LT(took, 30s);
    ASSERT_EQ(result.tables.size(), 4u) << ::testing::PrintToString(progress.lines);
    const app::TableSummary& invtags = result.tables[3];
    EXPECT_EQ(invtags.outcome, app::TableOutcome::Failed);
    const auto lines = tableLines("invtags");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_THAT(lines[lines.size() - 3], ::testing::AllOf(StartsWith("***"), HasSubstr("posted rows not kept)")));
    if (engine() == tests::Engine::Native) {
        EXPECT_THAT(lines[lines.size() - 3], HasSubstr("Lost connection to server during query: the server did not "
                                                       "answer within 2 s"));
    }
    EXPECT_EQ(lines[lines.size() - 2], "FAILED. " + std::to_string(invtags.attempted) + " rows attempted, " +
                                           std::to_string(invtags.posted) + " posted.");
    EXPECT_THAT(lines.back(), StartsWith("***Run stopped, a lost connection could not be made again: "));
    EXPECT_EQ(result.errors, 2);
    EXPECT_EQ(countRows(destination(), "invtags"), invtags.posted);
}

// "Cancel!" (or Ctrl-C) while the run waits on a frozen server: the native engine's call is
// interrupted a moment after the request; through ODBC the MariaDB driver cannot be
// interrupted safely, and the I/O timeout ends the call. Either way the table closes as
// cancelled with exact counts.
TEST_P(ServerFaultsTest, ACancelEndsARunBlockedOnAFrozenServer) {
    createTables(app::kPictera);
    insertKeys(source(), "invtags", KeyRange(1, 5000));
    timeouts = {2s, 6s};
    std::future<std::chrono::steady_clock::time_point> cancelling;
    progress.onRow = [&](const app::TableCounters& counters) {
        if (counters.attempted != 1000) return;
        FaultServer::server->freeze();
        cancelling = std::async(std::launch::async, [this] {
            std::this_thread::sleep_for(1500ms);  // the run is now blocked on the server
            cancelled = true;
            return std::chrono::steady_clock::now();
        });
    };

    const app::RunResult result = run();
    const auto took = std::chrono::steady_clock::now() - cancelling.get();
    FaultServer::server->thaw();

    EXPECT_LT(took, engine() == tests::Engine::Native ? 4s : 9s);
    EXPECT_TRUE(result.cancelled);
    expectCancelledAsCounted(result, 3, "invtags");
}

// The private server as a source, read row by row while it freezes or its session is killed:
// the read ends with an error that names its cause, never with the bare step it was at (the
// native engine's own words; through ODBC, the driver's).
TEST_P(ServerFaultsTest, AReadCutByTheServerNamesItsCause) {
    dbaccess::Connection setup;
    setup.setConnectionString(dbaccess::SystemConnectionString(kServer));
    setup.open();
    setup.session().execute("CREATE TABLE IF NOT EXISTS read_cut (id INT PRIMARY KEY, data VARCHAR(1000))", {});
    setup.session().execute("DELETE FROM read_cut", {});
    // 20 MB of rows, more than the sockets between client and server hold.
    setup.session().execute("INSERT INTO read_cut SELECT seq, REPEAT('x', 1000) FROM seq_1_to_20000", {});
    struct Case {
        const char* cut;
        std::function<void(const std::string& session)> doIt;
        const char* cause;  // in the native engine's error text, before the step it was at
    };
    const Case cases[] = {
        {"frozen", [](const std::string&) { FaultServer::server->freeze(); }, "the server did not answer within 2 s"},
        {"killed", [&](const std::string& session) { setup.session().execute("KILL CONNECTION " + session, {}); },
         "onnection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        dbaccess::Connection source;
        source.setConnectionString(dbaccess::SystemConnectionString(
            kServer,
            engine() == tests::Engine::Odbc ? dbaccess::KeyValues{{"Engine", "ODBC"}} : dbaccess::KeyValues{}));
        source.setTimeouts({2s, 2s});
        source.open();
        dbaccess::Query id(&source);
        id.setSql("SELECT CONNECTION_ID()");
        id.open();
        const std::string session = id.field(0).asString();
        id.close();
        dbaccess::TableReader reader(source, "read_cut");
        reader.openAll();
        std::string error;
        try {
            for (int read = 0; reader.next(); ++read)
                if (read == 10) c.doIt(session);
        } catch (const dbaccess::Error& e) {
            error = e.what();
        }
        FaultServer::server->thaw();
        EXPECT_THAT(error, ::testing::Not(::testing::AnyOf(StartsWith("("), StartsWith(" ("))));
        if (engine() == tests::Engine::Native) {
            EXPECT_THAT(error, HasSubstr(c.cause));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PrivateServer, ServerFaultsTest,
                         ::testing::Values(tests::Target{tests::Backend::SQLite, tests::Engine::Native},
                                           tests::Target{tests::Backend::SQLite, tests::Engine::Odbc}),
                         [](const ::testing::TestParamInfo<tests::Target>& info) {
                             return info.param.engine == tests::Engine::Native ? "MariaDBNative" : "MariaDBOdbc";
                         });

// converter-cli copying into the frozen server, with the default minute of I/O timeout: the
// signal ends the run within seconds, as a cancelled one.
class FrozenServerCliTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { REQUIRE_FAULT_SERVER(); }
};

TEST_P(FrozenServerCliTest, ASignalEndsARunBlockedOnAFrozenServer) {
    tests::TestDatabase source(tests::Backend::SQLite);
    for (std::string_view entry : app::TableListFor(app::kPictera)) {
        const std::string table(entry);
        const std::string columns = "(capture_seq_nbr INTEGER, name VARCHAR(40))";
        tests::Exec(source, "CREATE TABLE " + table + " " + columns);
        dbaccess::Connection destination;
        destination.setConnectionString(dbaccess::SystemConnectionString(kServer));
        destination.open();
        destination.session().execute("DROP TABLE IF EXISTS " + table, {});
        destination.session().execute("CREATE TABLE " + table + " " + columns, {});
    }
    tests::Exec(source,
                "INSERT INTO invtags WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                "WHERE i < 200000) SELECT i, 'row' FROM n");
    std::chrono::steady_clock::time_point signalled;

    const Finished run = RunCli(
        {"--type", "pictera", "--source", source.location(), "--dest", kServer},
        [&](pid_t pid, const std::string& out) {
            WaitForText(out, "Current table: invtags");
            usleep(300000);
            FaultServer::server->freeze();
            usleep(1500000);  // the run is now blocked on the server
            signalled = std::chrono::steady_clock::now();
            kill(pid, GetParam());
        },
        20s);
    const auto took = std::chrono::steady_clock::now() - signalled;
    FaultServer::server->thaw();

    EXPECT_TRUE(run.inTime);
    EXPECT_LT(took, 10s);
    EXPECT_EQ(run.status, 130) << ::testing::PrintToString(run.out);
    EXPECT_THAT(run.out, Contains(StartsWith("CANCELLED. ")));
}

INSTANTIATE_TEST_SUITE_P(Signals, FrozenServerCliTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == SIGINT ? "CtrlC" : "Sigterm";
                         });
