// converter-cli on SQLite file paths that cannot be copied: it stops at open with exit status
// 2 and the reason, before any table is touched, and never creates a missing file.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/common/RunProgram.h"
#include "tests/common/ScratchFolder.h"

namespace {

class CliOpenTest : public ::testing::Test {
protected:
    // An empty file and a text file: the cases show the first opening as a SQLite database and the
    // second refused as not one.
    void SetUp() override {
        folder_.Write("empty.db", "");
        folder_.Write("notes.db", "These are notes, not a database.\n");
    }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    tests::ScratchFolder folder_;
};

TEST_F(CliOpenTest, UnusableFilesStopTheRunAtOpen) {
    const struct {
        std::string source;
        std::string dest;
        std::string message;
        // Whether the source-opened line appears, that is, whether the failure comes at the
        // destination.
        bool sourceOpens;
    } cases[] = {
        {Path("missing.db"), Path("empty.db"),
         "cannot open SQLite database '" + Path("missing.db") + "': no such file or directory", false},
        {Path("notes.db"), Path("empty.db"),
         "cannot open SQLite database '" + Path("notes.db") + "': not an SQLite database", false},
        {Path("empty.db"), Path("new.db"),
         "cannot open SQLite database '" + Path("new.db") + "': no such file or directory", true},
    };
    for (const auto& c : cases) {
        // Each case is a separate process; only its output text and exit status are checked.
        const auto run =
            tests::RunProgram(CONVERTER_CLI_PATH, {"--type", "pictera", "--source", c.source, "--dest", c.dest});
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find("converter-cli: " + c.message + "\n"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Source database opened.") != std::string::npos, c.sourceOpens) << run.output;
        EXPECT_EQ(run.output.find("Completed."), std::string::npos) << run.output;
    }
    // new.db, named as the destination in the third case, must still be missing after all the
    // runs.
    EXPECT_FALSE(std::filesystem::exists(Path("new.db"))) << "a missing destination is not created";
}

}  // namespace
