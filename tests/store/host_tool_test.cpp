// norvak-host end to end: one dispense cycle against a database built by the schema check, as
// an operator runs it, and its exit status when something is wrong.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

#include "StoreFixture.h"

namespace {

struct RunResult {
    int status = -1;
    std::string output;
};

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

RunResult RunHost(const std::vector<std::string>& args)
{
    std::string command = Quoted(NORVAK_HOST_PATH);
    for (const auto& arg : args) {
        command += ' ';
        command += Quoted(arg);
    }
    RunResult result;
    FILE* pipe = popen((command + " 2>&1 </dev/null").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        result.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

class HostToolTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("insert into devices (dev_id, online, caution_flag) values (1, 0, 0)");
        exec("insert into denoms (denomination, dev_id, cassette_nbr, cassette_id) values (20, 1, 1, 1)");
        exec("insert into bill_counts (host_start_count, host_cycle_count, dev_divert_count, added_count, status, "
             "dev_id, cassette_id) values (500, 40, 0, 0, 0, 1, 1)");
        store().Connection->close();
    }
    // The data source arguments for this back-end's database.
    std::vector<std::string> SourceArgs() {
        if (backend() == testdb::Backend::SQLite)
            return {database().location()};
        return {"mariadb_test", "--database", database().location()};
    }
};

TEST_P(HostToolTest, OneDispenseCycle)
{
    const auto traceFolder = std::filesystem::temp_directory_path() / ("norvak-host-test-" + database().location());
    std::filesystem::create_directories(traceFolder.string());
    auto args = SourceArgs();
    args.insert(args.end(), {"--device", "1", "--cassettes", "1,2", "--card", "4455", "--bank", "12", "--amount",
                             "40.00", "--trace", traceFolder.string()});
    const RunResult run = RunHost(args);

    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* step : {"ReadProcessingRules: ok", "LoadCashSat: ok", "  cassette 1: denomination 20.00, start 500",
                             "InitTran: ok", "InsertUpdateTran (new request): ok", "InsertUpdateTran (completed): ok",
                             "InsertUpdateCard: ok", "LoadCard: ok", "  available 0.00, card amount 40.00, status CL",
                             "UpdateHostTotals: ok", "UpdateTermTotals: ok", "InsertStatus: ok",
                             "Cycle complete: all steps succeeded."})
        EXPECT_TRUE(Contains(run.output, step)) << step << "\n" << run.output;

    EXPECT_EQ(rows("select tran_status, tran_code, dev_id, card_nbr, receipt_nbr from transactions"),
              (std::vector<Lines>{{"12", "TEST", "1", rows("select card_nbr from cards")[0][0], "000000"}}));
    EXPECT_EQ(scalar("select card_status from cards where card_nbr=4455"), "CL");
    EXPECT_EQ(scalar("select count(*) from dev_statuses where dev_id=1"), "1");

    std::ifstream log(traceFolder / "norvak-host.log");
    std::stringstream content;
    content << log.rdbuf();
    EXPECT_TRUE(Contains(content.str(), "Entering InsertUpdateTran"));
    std::filesystem::remove_all(traceFolder);
}

TEST_P(HostToolTest, FailingStepsGiveExitStatusOne)
{
    exec("drop table transactions");
    auto args = SourceArgs();
    args.insert(args.end(), {"--retry-pause", "0"});
    const RunResult run = RunHost(args);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(Contains(run.output, "InsertUpdateTran (new request): FAILED")) << run.output;
    EXPECT_TRUE(Contains(run.output, "Cycle complete: 2 step(s) failed.")) << run.output;
}

INSTANTIATE_BACKENDS(HostToolTest);

TEST(HostTool, UsageAndConnectionErrors)
{
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "no data source given"},
        {{"a", "b"}, "more than one data source given"},
        {{"x", "--device", "one"}, "bad or missing value for --device"},
        {{"x", "--frobnicate"}, "unknown option --frobnicate"},
        {{"no_such_data_source_anywhere", "--retry-pause", "0"}, "norvak-host: "},
    };
    for (const auto& c : cases) {
        const RunResult run = RunHost(c.args);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_TRUE(Contains(run.output, c.message)) << c.message << "\n" << run.output;
    }
}
