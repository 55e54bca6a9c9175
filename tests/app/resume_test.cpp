// Resuming an interrupted run: whatever row the run was cancelled at, resuming leaves a
// destination identical to the source; whole tables are skipped, batch tables go on from the
// key window of their largest copied key, other tables are copied again.

#include <gmock/gmock.h>

#include <algorithm>
#include <random>

#include "app/engine/TableLists.h"
#include "tests/app/EngineFixture.h"

using ::testing::ElementsAre;

using tests::SortedRows;

class ResumeTest : public EngineTest {
protected:
    // Batch tables with gaps, repeated keys and null keys, their rows stored out of key order;
    // images with a primary key.
    long long fillSource(std::mt19937& random) {
        // images is rebuilt on both sides with only a primary key and a name.
        createTables(app::kPictera);
        for (tests::TestDatabase* database : {&source(), &destination()}) {
            tests::Exec(*database, "DROP TABLE images");
            tests::Exec(*database, "CREATE TABLE images (capture_seq_nbr INTEGER PRIMARY KEY, name VARCHAR(40))");
        }
        const auto shuffled = [&](std::vector<std::optional<long long>> keys) {
            std::shuffle(keys.begin(), keys.end(), random);
            return keys;
        };
        std::vector<std::optional<long long>> cameras;
        // cameras goes in key order, 1 to 300.
        for (long long id = 1; id <= 300; ++id) cameras.emplace_back(id);
        insertKeys(source(), "cameras", cameras);

        auto invtags = KeyRange(1, 1500);
        // Seven keys repeat inside 1 to 1500, and the next range leaves a gap from 1501 to 1999.
        for (long long key : {3, 499, 500, 501, 777, 1000, 1500}) invtags.emplace_back(key);
        for (const auto& key : KeyRange(2000, 2300)) invtags.push_back(key);
        // Five rows have no key; the shuffle below mixes them in with the rest.
        invtags.insert(invtags.end(), 5, std::nullopt);
        insertKeys(source(), "invtags", shuffled(invtags));

        std::vector<std::optional<long long>> shipments;
        // Every third key from 10 to 1807, 600 rows.
        for (long long key = 10; key < 1810; key += 3) shipments.emplace_back(key);
        insertKeys(source(), "shipments", shuffled(shipments));

        auto images = KeyRange(1, 700);
        // A gap from 701 to 1600.
        for (const auto& key : KeyRange(1601, 2100)) images.push_back(key);
        insertKeys(source(), "images", shuffled(images));
        // The row count of the four filled tables, which bounds the random cancel points.
        return 300 + static_cast<long long>(invtags.size() + shipments.size() + images.size());
    }

    // Runs with resume, cancelled after `rows` rows of this run.
    app::RunResult runCancelledAfter(long long rows) {
        long long copied = 0;
        // Counts this run's rows only and sets the fixture's cancelled flag on the `rows`-th.
        progress.onRow = [this, rows, &copied](const app::TableCounters&) {
            if (++copied == rows) cancelled = true;
        };
        auto result = run(RowByRow({.resume = true}));
        // Cleared so the next run is not cancelled by this counter.
        progress.onRow = nullptr;
        return result;
    }
};

TEST_P(ResumeTest, RunsCancelledAtRandomRowsAndResumedLeaveTheDestinationIdenticalToTheSource) {
    // A new seed each time, shown with any failure so the same rows and cancel points can be
    // replayed.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const long long total = fillSource(random);

    // Cancelled twice at random rows, the second time while resuming, then resumed to the end;
    // a few rounds, each into an emptied destination.
    for (int round = 0; round < 3; ++round) {
        // Each round starts from an empty destination.
        for (std::string_view entry : app::TableListFor(app::kPictera))
            tests::Exec(destination(), "DELETE FROM " + std::string(entry));
        // first lies in 1 to total − 2 and second in 1 to total − first − 1, so first + second is
        // at most total − 1. For a total of 3000 and a first of 2990, second lies in 1 to 9.
        const long long first = std::uniform_int_distribution<long long>(1, total - 2)(random);
        const long long second = std::uniform_int_distribution<long long>(1, total - first - 1)(random);
        SCOPED_TRACE("cancelled after " + std::to_string(first) + " rows, then after " + std::to_string(second));
        // The first run must report that it was cancelled.
        EXPECT_TRUE(runCancelledAfter(first).cancelled);
        runCancelledAfter(second);
        // The last run resumes with verify and must finish with every table equal.
        const auto result = run(app::RunOptions{.verify = true, .resume = true});

        EXPECT_FALSE(result.cancelled);
        EXPECT_EQ(result.errors, 0) << ::testing::PrintToString(progress.lines);
        for (std::string_view entry : app::TableListFor(app::kPictera)) {
            const std::string table(entry);
            EXPECT_EQ(SortedRows(destination(), table), SortedRows(source(), table)) << table;
        }
    }
}

TEST_P(ResumeTest, EachTableGoesOnAccordingToWhatTheDestinationHolds) {
    createTables(app::kPictera);
    insertKeys(source(), "images", KeyRange(1, 1200));
    insertKeys(destination(), "images", KeyRange(1, 700));
    tests::Exec(source(), "INSERT INTO camgroups VALUES (1, 'a'), (2, 'b')");
    tests::Exec(destination(), "INSERT INTO camgroups VALUES (1, 'a')");
    tests::Exec(source(), "INSERT INTO contracts VALUES (1, 'a')");
    tests::Exec(destination(), "INSERT INTO contracts VALUES (1, 'a')");

    const auto result = run(app::RunOptions{.resume = true});

    EXPECT_EQ(result.errors, 0);
    // The copy goes back 499 keys from the destination's largest key, 700, to 201. Keys 201 to
    // 1200 are then attempted again, which is 1000 rows.
    EXPECT_THAT(tableLines("images"),
                ElementsAre("Current table: images " + std::string(50, '='),
                            "Resume: the destination holds 700 of 1200 rows, up to capture_seq_nbr 700; copying again "
                            "from capture_seq_nbr 201.",
                            "Opening dest query...", "Done.", "Finding minimum...", "Done with batch query, min=201",
                            "Starting at capture_seq_nbr 201", "Entering main loop.",
                            "Completed. 1000 rows attempted, 1000 posted."));
    EXPECT_EQ(countRows(destination(), "images"), 1200);
    // A partly copied non-batch table is emptied and copied whole.
    EXPECT_EQ(tableLines("camgroups")[1], "Resume: the destination holds 1 of 2 rows; emptying it and copying again.");
    EXPECT_EQ(tableLines("camgroups").back(), "Completed. 2 rows attempted, 2 posted.");
    EXPECT_EQ(countRows(destination(), "camgroups"), 2);
    // A table the destination holds in full is skipped, with nothing attempted.
    EXPECT_THAT(tableLines("contracts"), ElementsAre("Current table: contracts " + std::string(50, '='),
                                                     "Resume: the destination holds all 1 rows; table skipped.",
                                                     "Completed. 0 rows attempted, 0 posted."));
    ASSERT_TRUE(progress.finished);
    // The finished record marks the third table of the run as skipped.
    EXPECT_EQ(progress.finished->tables[2].outcome, app::TableOutcome::Skipped);
}

// When no source key is left at or above the key the copy goes on from (the row with the
// destination's largest key has since left the source), only the null keys are copied: the
// keys below are not read again.
TEST_P(ResumeTest, ABatchTableWithNoKeyLeftAboveTheResumeKeyCopiesItsNullKeysAlone) {
    createTables(app::kPictera);
    insertKeys(source(), "invtags", {1, 2, 3, std::nullopt, std::nullopt});
    // The largest destination key is 1000, so the copy goes on from 501. The source has no key
    // there, so only its two null-key rows are attempted.
    insertKeys(destination(), "invtags", {1, 2, 3, 1000});

    run(app::RunOptions{.resume = true});

    EXPECT_THAT(tableLines("invtags"), ::testing::Contains("Done with batch query, min=501"));
    EXPECT_EQ(tableLines("invtags").back(), "Completed. 2 rows attempted, 2 posted.");
    EXPECT_EQ(SortedRows(destination(), "invtags"), SortedRows(source(), "invtags"));
}

TEST_P(ResumeTest, WithVerifyATableOfTheSameCountButOtherRowsIsCopiedAgain) {
    createTables(app::kPictera);
    insertKeys(source(), "images", KeyRange(1, 1200));
    insertKeys(source(), "cameras", KeyRange(1, 3));
    run();
    // The counts still match after this, but the content no longer does.
    tests::Exec(destination(), "UPDATE images SET name = 'changed' WHERE capture_seq_nbr = 3");

    const auto result = run(app::RunOptions{.verify = true, .resume = true});

    EXPECT_EQ(result.errors, 0);
    const auto images = tableLines("images");
    // With verify, equal counts are not enough: the differing checksum empties images and copies
    // it again.
    EXPECT_EQ(images[1], "Resume: the destination holds 1200 of 1200 rows; emptying it and copying again.");
    EXPECT_EQ(images.back(), "Verified: 1200 rows, checksum equal");
    EXPECT_THAT(tableLines("cameras"),
                ElementsAre("Current table: cameras " + std::string(50, '='),
                            "Resume: the destination holds all 3 rows, checksum equal; table skipped.",
                            "Completed. 0 rows attempted, 0 posted.", "Verified: 3 rows, checksum equal"));
    EXPECT_EQ(SortedRows(destination(), "images"), SortedRows(source(), "images"));
}

TEST_P(ResumeTest, ResumingAndDeletingFromTheDestinationExcludeEachOther) {
    createTables(app::kPictera);
    tests::Exec(destination(), "INSERT INTO cameras VALUES (1, 'kept')");
    // Asking to delete first together with resume must be refused.
    progress.deleteFirst = true;

    EXPECT_THROW(run(app::RunOptions{.resume = true}), std::invalid_argument);

    // The run throws before any output or deletion, so the destination's row stays.
    EXPECT_TRUE(progress.lines.empty());
    EXPECT_EQ(countRows(destination(), "cameras"), 1);
}

INSTANTIATE_BACKENDS(ResumeTest);
