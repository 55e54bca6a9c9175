// The state file: what it records is read back as written, a line the disk did not take whole
// (a crash while writing) and what follows it are left out, and a new file replaces the old.

#include <gmock/gmock.h>

#include <fstream>

#include "app/engine/StateFile.h"
#include "tests/common/ScratchFolder.h"

using dbaccess::KeyRange;

namespace {

// Every StateFile in these tests is opened with this identity, and the read-back must compare
// equal to it, so any field the file does not carry through fails the first test.
const app::RunIdentity kRun{0, "SQLite file /a.db", "database b on server h:3306"};

std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// The writer lives only inside the inner block, so ReadStateFile reads the file after the writer
// is gone.
TEST(StateFile, PlansCutsAndDonePartsAreReadBackAsWritten) {
    const tests::ScratchFolder folder;
    const std::string path = (folder / "run.state").string();
    {
        app::StateFile state(path, kRun);
        state.planned("images", {{KeyRange::Between(std::nullopt, 1000), false},
                                 {KeyRange::Between(1000, std::nullopt), false},
                                 {KeyRange::NullKeys(), false}});
        state.planned("cameras", {{KeyRange::All(), false}});
        state.done("images", KeyRange::Between(std::nullopt, 1000));
        // The split cuts the open-ended part [1000, open) at 5000 into [1000, 5000) and [5000,
        // open). Both halves take the cut part's place, ahead of the null-key part, so images ends
        // with four parts in key order.
        state.split("images", KeyRange::Between(1000, std::nullopt), 5000);
        // This marks only the right half of the split as done. The left half [1000, 5000) stays
        // not done.
        state.done("images", KeyRange::Between(5000, std::nullopt));
        state.done("cameras", KeyRange::All());
    }
    const std::optional<app::RecordedRun> recorded = app::ReadStateFile(path);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->run, kRun);
    const app::TableRanges& images = recorded->tables.at("images");
    ASSERT_EQ(images.size(), 4u);
    EXPECT_EQ(images[0].range, KeyRange::Between(std::nullopt, 1000));
    EXPECT_TRUE(images[0].done);
    EXPECT_EQ(images[1].range, KeyRange::Between(1000, 5000));
    EXPECT_FALSE(images[1].done);
    EXPECT_EQ(images[2].range, KeyRange::Between(5000, std::nullopt));
    EXPECT_TRUE(images[2].done);
    EXPECT_EQ(images[3].range, KeyRange::NullKeys());
    EXPECT_FALSE(images[3].done);
    EXPECT_TRUE(recorded->tables.at("cameras").front().done);

    // A new file for a resumed run keeps what the old recorded.
    app::StateFile again(path, kRun, recorded->tables);
    // The file is read while `again` is still alive, so the constructor alone must have put the
    // carried-over parts and their done flags on disk.
    const std::optional<app::RecordedRun> kept = app::ReadStateFile(path);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->tables.at("images").size(), 4u);
    EXPECT_TRUE(kept->tables.at("images")[2].done);
}

TEST(StateFile, ALineCutShortAndWhatFollowsABadLineAreLeftOut) {
    const tests::ScratchFolder folder;
    const std::string path = (folder / "run.state").string();
    {
        app::StateFile state(path, kRun);
        state.planned("images",
                      {{KeyRange::Between(std::nullopt, 1000), false}, {KeyRange::Between(1000, std::nullopt), false}});
        state.done("images", KeyRange::Between(std::nullopt, 1000));
    }
    // The cases below add text after this exact file, which records two planned parts with only
    // the first one done.
    const std::string whole = Read(path);
    // This line marks the second planned part, [1000, open), as done. It counts only when it
    // reaches the reader whole and ends in a newline.
    const std::string lastDone = R"({"table":"images","done":{"from":1000,"to":null}})";
    struct Case {
        const char* what;
        std::string text;
        bool secondDone;
    };
    // The part [7, 8) was never planned, so its line is bad. The good line after it must then be
    // ignored too, and the second part stays not done.
    const Case cases[] = {
        {"the last line whole", whole + lastDone + "\n", true},
        {"the last line without its end", whole + lastDone, false},
        {"the last line cut short", whole + lastDone.substr(0, 20), false},
        {"a line of another part, then the last",
         whole +
             R"({"table":"images","done":{"from":7,"to":8}})"
             "\n" +
             lastDone + "\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the whole file, so no case sees text left by another.
        std::ofstream(path, std::ios::trunc) << c.text;
        // The result is dereferenced without a check because every case's file exists.
        const app::TableRanges images = app::ReadStateFile(path)->tables.at("images");
        ASSERT_EQ(images.size(), 2u);
        EXPECT_TRUE(images[0].done);
        EXPECT_EQ(images[1].done, c.secondDone);
    }
    // A missing file gives an empty result, not an exception.
    EXPECT_FALSE(app::ReadStateFile((folder / "none.state").string()));
    // A file made of only this one line, without the lines the writer puts first, must throw
    // rather than read as an empty or shortened record.
    std::ofstream(path, std::ios::trunc) << "{\"table\":\"images\"}\n";
    EXPECT_THROW(app::ReadStateFile(path), std::runtime_error);
}
