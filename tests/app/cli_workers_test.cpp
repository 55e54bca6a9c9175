// converter-cli with several workers, end to end: each table's lines together and in table
// order, as one worker gives them; and runs killed (SIGKILL) at random moments, each resumed from
// its state file, end with a destination equal to the source row for row, on SQLite and MariaDB.

#include <gmock/gmock.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "app/engine/TableLists.h"
#include "tests/app/CliRun.h"
#include "tests/common/ScratchFolder.h"
#include "tests/common/TestDatabase.h"

namespace {

// The nine Pictera tables on both sides; images declared apart in the destination, so that
// its rows go row by row while the other tables may be copied inside the server.
void CreateTables(const tests::TestDatabase& source, const tests::TestDatabase& destination) {
    for (std::string_view entry : app::TableListFor(app::kPictera)) {
        const std::string table(entry);
        tests::Exec(source, "CREATE TABLE " + table + " (capture_seq_nbr INTEGER, name VARCHAR(40))");
        tests::Exec(destination, "CREATE TABLE " + table + " (capture_seq_nbr INTEGER, name VARCHAR(" +
                                     (table == "images" ? "60" : "40") + "))");
    }
}

// `rows` rows of a table, keyed from `first` up in steps of `step`, in random order, and `nulls`
// rows with a null key.
void Fill(const tests::TestDatabase& database, const std::string& table, long long first, long long rows,
          long long step, int nulls, std::mt19937& random) {
    std::vector<std::string> values;
    for (long long i = 0; i < rows; ++i)
        values.push_back("(" + std::to_string(first + i * step) + ", 'row " + std::to_string(i) + "')");
    for (int i = 0; i < nulls; ++i) values.push_back("(NULL, 'null " + std::to_string(i) + "')");
    std::shuffle(values.begin(), values.end(), random);
    for (std::size_t from = 0; from < values.size(); from += 1000) {
        std::string sql = "INSERT INTO " + table + " VALUES ";
        for (std::size_t i = from; i < std::min(values.size(), from + 1000); ++i)
            sql += (i == from ? "" : ",") + values[i];
        tests::Exec(database, sql);
    }
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// converter-cli names an SQLite test database by its path, a MariaDB one by a data source of its
// own: the test server's entry with the database's name, in an odbc.ini of the test's that keeps
// every entry of the one in force; ODBCINI names it while the object lives.
class CliDataSources {
public:
    explicit CliDataSources(const tests::ScratchFolder& folder)
        : before_(std::getenv("ODBCINI") ? std::getenv("ODBCINI") : ""),
          settings_(ReadWhole(before_)),
          path_((folder / "odbc.ini").string()) {}
    ~CliDataSources() { setenv("ODBCINI", before_.c_str(), 1); }

    std::string nameOf(const tests::TestDatabase& database) {
        if (database.backend() == tests::Backend::SQLite) return database.location();
        const std::string head = "[" + tests::kMariaDbDataSource + "]";
        std::istringstream server(settings_.substr(settings_.find(head) + head.size()));
        settings_ += "\n[" + database.location() + "]\n";
        for (std::string line; std::getline(server, line) && (line.empty() || line.front() != '[');)
            if (!line.empty() && line.rfind("DATABASE=", 0) != 0) settings_ += line + "\n";
        settings_ += "DATABASE=" + database.location() + "\n";
        std::ofstream(path_, std::ios::trunc) << settings_;
        setenv("ODBCINI", path_.c_str(), 1);
        return database.location();
    }

private:
    std::string before_;
    std::string settings_;
    std::string path_;
};

std::vector<std::string> LinesBeforeSummary(const std::vector<std::string>& out) {
    return {out.begin(), std::find(out.begin(), out.end(), "Summary:")};
}

}  // namespace

TEST(ConverterCliWorkers, EachTablesLinesComeTogetherInTableOrderWithFourJobs) {
    const tests::TestDatabase source(tests::Backend::SQLite), destination(tests::Backend::SQLite);
    const tests::ScratchFolder folder;
    CreateTables(source, destination);
    std::mt19937 random(7);
    Fill(source, "cameras", 1, 3000, 1, 0, random);
    Fill(source, "invtags", 1, 20000, 3, 5, random);
    Fill(source, "images", 1, 20000, 1, 5, random);
    const std::vector<std::string> arguments{"--type",          "pictera", "--source",
                                             source.location(), "--dest",  destination.location(),
                                             "--verify",        "--state", (folder / "run.state").string()};
    auto withJobs = [&](const char* jobs) {
        std::vector<std::string> all = arguments;
        all.insert(all.end(), {"--jobs", jobs});
        return all;
    };
    const Finished one = RunCli(withJobs("1"));
    ASSERT_EQ(one.status, 0) << ::testing::PrintToString(one.out);
    for (std::string_view entry : app::TableListFor(app::kPictera))
        tests::Exec(destination, "DELETE FROM " + std::string(entry));

    const Finished four = RunCli(withJobs("4"));

    EXPECT_EQ(four.status, 0) << ::testing::PrintToString(four.err);
    EXPECT_EQ(LinesBeforeSummary(four.out), LinesBeforeSummary(one.out));
    std::vector<std::string> tables;
    for (const std::string& line : four.out)
        if (line.rfind("Current table: ", 0) == 0) tables.push_back(line.substr(15, line.find(' ', 15) - 15));
    EXPECT_EQ(tables, std::vector<std::string>(app::TableListFor(app::kPictera).begin(),
                                               app::TableListFor(app::kPictera).end()));
    for (const char* table : {"cameras", "invtags", "images"})
        EXPECT_EQ(tests::SortedRows(destination, table), tests::SortedRows(source, table)) << table;
}

class KilledRunTest : public ::testing::TestWithParam<tests::Backend> {};

TEST_P(KilledRunTest, RunsKilledAtRandomMomentsResumeToTheSourceRowForRow) {
    std::unique_ptr<tests::TestDatabase> source, destination;
    try {
        source = std::make_unique<tests::TestDatabase>(GetParam());
        destination = std::make_unique<tests::TestDatabase>(GetParam());
    } catch (const std::runtime_error& e) {
        const char* required = std::getenv("CONVERTER_REQUIRE_MARIADB");
        if (required && std::string(required) == "1") FAIL() << e.what();
        GTEST_SKIP() << e.what();
    }
    const tests::ScratchFolder folder;
    CliDataSources dataSources(folder);
    const std::vector<std::string> arguments{
        "--type", "pictera", "--source", dataSources.nameOf(*source),    "--dest", dataSources.nameOf(*destination),
        "--jobs", "4",       "--state",  (folder / "run.state").string()};
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    CreateTables(*source, *destination);
    Fill(*source, "cameras", 1, 5000, 1, 0, random);
    Fill(*source, "invtags", 1, 30000, 2, 10, random);
    Fill(*source, "licenses", 100, 2000, 7, 3, random);
    Fill(*source, "images", 1, 80000, 1, 10, random);

    for (int round = 0; round < 4; ++round) {
        const int wait = std::uniform_int_distribution<int>(50, 1500)(random);
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(wait) + " ms");
        std::vector<std::string> all = arguments;
        if (round > 0) all.push_back("--resume");
        RunCli(all, [wait](pid_t pid, const std::string&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            kill(pid, SIGKILL);
        });
    }
    std::vector<std::string> all = arguments;
    all.insert(all.end(), {"--resume", "--verify"});
    const Finished last = RunCli(all);

    EXPECT_EQ(last.status, 0) << ::testing::PrintToString(last.out);
    for (std::string_view entry : app::TableListFor(app::kPictera))
        EXPECT_EQ(tests::SortedRows(*destination, std::string(entry)), tests::SortedRows(*source, std::string(entry)))
            << entry;
}

INSTANTIATE_TEST_SUITE_P(Backends, KilledRunTest, ::testing::Values(tests::Backend::SQLite, tests::Backend::MariaDB),
                         [](const ::testing::TestParamInfo<tests::Backend>& info) {
                             return tests::BackendName(info.param);
                         });
