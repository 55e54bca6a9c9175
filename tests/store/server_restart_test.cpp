// The store against a MariaDB server that stops and starts again. The test runs a private
// server of its own (scripts/mariadb-server.sh with its own folder and port), so that stopping
// it disturbs no other test; the server is stopped again at the end of the suite.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <unistd.h>

#include "TestDatabase.h"
#include "TraceCapture.h"
#include "support/DateTime.h"
#include "dbaccess/Query.h"
#include "store/NorvakDB.h"
#include "store/Retry.h"
#include "store/TranRec.h"

namespace {

const std::string kDataSource = "norvak_restart";

// A MariaDB server in a folder of its own, with a data source for its socket.
class PrivateServer {
public:
    PrivateServer()
        : folder_(std::filesystem::temp_directory_path() / ("norvak-restart-" + std::to_string(getpid()))),
          port_(34000 + getpid() % 1000) {
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ / "odbc.ini") << "[" << kDataSource << "]\nDriver=MariaDB\nSOCKET=" << (folder_ / "mysqld.sock").string()
                                            << "\nDATABASE=convtest\nUSER=convtest\nPASSWORD=convtest\n";
        setenv("ODBCINI", (folder_ / "odbc.ini").c_str(), 1);
    }
    ~PrivateServer() {
        stop();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    bool start() { return control("start") == 0; }
    bool stop() { return control("stop") == 0; }

private:
    int control(const std::string& action) {
        const std::string command = "CONVERTER_MARIADB_DIR='" + folder_.string() + "' CONVERTER_MARIADB_PORT=" +
                                    std::to_string(port_) + " '" + MARIADB_SERVER_SCRIPT + "' " + action + " >>'" +
                                    (folder_ / "control.log").string() + "' 2>&1";
        return std::system(command.c_str());
    }

    std::filesystem::path folder_;
    int port_;
};

}  // namespace

class ServerRestartTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<PrivateServer>();
        started_ = server_->start();
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        if (!started_) {
            const char* require = std::getenv("CONVERTER_REQUIRE_MARIADB");
            if (require && std::string(require) == "1")
                FAIL() << "the private MariaDB server did not start";
            GTEST_SKIP() << "the private MariaDB server did not start";
        }
        ASSERT_TRUE(server_->start());  // an earlier case may have left it stopped
        trace_ = std::make_unique<TraceCapture>();
        store_ = std::make_unique<TNorvakDB>();
        store_->Connection->setConnectionString(testdb::kConnectionPrefix + kDataSource);
        store_->Connection->open();
        store_->CheckTables();
        store_->Query1->setSql("delete from transactions");
        store_->Query1->execSql();
        trace_->clear();
    }
    void TearDown() override {
        store_.reset();
        trace_.reset();
    }

    TTranRec Request() {
        TTranRec tran{};
        store_->InitTran(tran);
        tran.DevId = 2;
        tran.AmtReq = db::Currency::fromUnits(200000);
        return tran;
    }
    int Count(const std::string& prefix) {
        int count = 0;
        for (const auto& line : trace_->lines())
            count += line.rfind(prefix, 0) == 0;
        return count;
    }
    std::string Transactions() {
        store_->Query1->setSql("select count(*) from transactions");
        store_->Query1->open();
        const std::string count = store_->Query1->field(0).asString();
        store_->Query1->close();
        return count;
    }

    static std::unique_ptr<PrivateServer> server_;
    static bool started_;
    std::unique_ptr<TraceCapture> trace_;
    std::unique_ptr<TNorvakDB> store_;
};

std::unique_ptr<PrivateServer> ServerRestartTest::server_;
bool ServerRestartTest::started_ = false;

TEST_F(ServerRestartTest, PostingSucceedsOnceTheServerIsBack)
{
    store::SetStandardRetryPause(std::chrono::milliseconds(4000));
    ASSERT_TRUE(server_->stop());
    auto restart = std::async(std::launch::async, [] { return server_->start(); });

    bool posted = false;
    EXPECT_NO_THROW(posted = store_->InsertUpdateTran(Request()));
    EXPECT_TRUE(restart.get());

    EXPECT_TRUE(posted);
    const int errors = Count("Error in UpdateTran: ");
    EXPECT_GE(errors, 1);
    EXPECT_LE(errors, 2);
    EXPECT_EQ(Count("Posted."), 1);
    EXPECT_EQ(Transactions(), "1");
}

TEST_F(ServerRestartTest, GivesUpAfterThreeAttemptsAndPostsNothing)
{
    store::SetStandardRetryPause(std::chrono::milliseconds(100));
    ASSERT_TRUE(server_->stop());

    bool posted = true;
    EXPECT_NO_THROW(posted = store_->InsertUpdateTran(Request()));
    EXPECT_FALSE(posted);
    EXPECT_EQ(Count("Error in UpdateTran: "), 3);
    EXPECT_EQ(Count("Posted."), 0);

    // Back again: the next operation reconnects from the stored connection string.
    ASSERT_TRUE(server_->start());
    EXPECT_EQ(Transactions(), "0");
    EXPECT_TRUE(store_->InsertUpdateTran(Request()));
    EXPECT_EQ(Transactions(), "1");
}
