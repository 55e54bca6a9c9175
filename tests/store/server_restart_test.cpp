// The store against a MariaDB server that stops and starts again, or hangs. The test runs a
// private server of its own, so that stopping it disturbs no other test; the server is stopped
// again at the end of the suite.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>

#include "dbaccess/ConnectionString.h"
#include "dbaccess/Query.h"
#include "store/NorvakDB.h"
#include "store/Retry.h"
#include "store/TranRec.h"
#include "support/DateTime.h"
#include "tests/common/PrivateServer.h"
#include "tests/common/TestDatabase.h"
#include "tests/store/TraceCapture.h"

namespace {

const std::string kDataSource = "norvak_restart";

}  // namespace

class ServerRestartTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<tests::PrivateServer>(kDataSource);
        started_ = server_->start();
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        if (!started_) {
            const char* require = std::getenv("CONVERTER_REQUIRE_MARIADB");
            if (require && std::string(require) == "1") FAIL() << "the private MariaDB server did not start";
            GTEST_SKIP() << "the private MariaDB server did not start";
        }
        ASSERT_TRUE(server_->start());  // an earlier case may have left it stopped
        trace_ = std::make_unique<TraceCapture>();
        store_ = std::make_unique<TNorvakDB>();
        store_->Connection->setConnectionString(dbaccess::SystemConnectionString(kDataSource));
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
        tran.AmtReq = support::Currency::fromUnits(200000);
        return tran;
    }
    int Count(const std::string& prefix) {
        int count = 0;
        for (const auto& line : trace_->lines()) count += line.rfind(prefix, 0) == 0;
        return count;
    }
    std::string Transactions() {
        store_->Query1->setSql("select count(*) from transactions");
        store_->Query1->open();
        const std::string count = store_->Query1->field(0).asString();
        store_->Query1->close();
        return count;
    }

    static std::unique_ptr<tests::PrivateServer> server_;
    static bool started_;
    std::unique_ptr<TraceCapture> trace_;
    std::unique_ptr<TNorvakDB> store_;
};

std::unique_ptr<tests::PrivateServer> ServerRestartTest::server_;
bool ServerRestartTest::started_ = false;

TEST_F(ServerRestartTest, PostingSucceedsOnceTheServerIsBack) {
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

TEST_F(ServerRestartTest, GivesUpAfterThreeAttemptsAndPostsNothing) {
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

// A server that hangs (stopped where it is, as a frozen machine): each attempt gives up after
// the connection's timeouts, the retries run, and the operation reports failure instead of
// hanging the kiosk.
TEST_F(ServerRestartTest, AHungServerFailsWithinTheTimeoutsInsteadOfHanging) {
    using namespace std::chrono_literals;
    store::SetStandardRetryPause(100ms);
    store_->Connection->close();
    store_->Connection->setTimeouts({2s, 2s});
    store_->Connection->open();
    server_->freeze();

    const auto start = std::chrono::steady_clock::now();
    auto posting = std::async(std::launch::async, [this] { return store_->InsertUpdateTran(Request()); });
    const bool ended = posting.wait_for(60s) == std::future_status::ready;
    const auto waited = std::chrono::steady_clock::now() - start;
    server_->thaw();

    ASSERT_TRUE(ended) << "the store hung on a frozen server";
    EXPECT_FALSE(posting.get());
    EXPECT_LT(waited, 30s);
    EXPECT_EQ(Count("Error in UpdateTran: "), 3);
}
