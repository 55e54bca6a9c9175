// The progress figures of a run (bars, elapsed time, ETA) and their texts, on a clock the
// test moves by hand.

#include <gtest/gtest.h>

#include "app/progress/ProgressTexts.h"
#include "app/progress/RunProgress.h"

namespace {

using app::RunProgress;
using std::chrono::seconds;

// The clock's epoch. Every time in these tests is an offset from it, so no test reads a real
// clock.
const RunProgress::Clock::time_point t0{};

// A run whose first `tablesBefore` tables are done and whose current table started at `started`.
RunProgress RunAt(int tablesBefore, RunProgress::Clock::time_point started) {
    RunProgress progress;
    progress.start(t0);
    // Each earlier table is started at t0, sized 0 and ended, so it counts as whole and takes no
    // time.
    for (int i = 0; i < tablesBefore; ++i) {
        progress.tableStarted(t0);
        progress.tableSize(0);
        progress.tableEnded();
    }
    // The current table is left with no size; each test sets it next.
    progress.tableStarted(started);
    return progress;
}

TEST(RunProgress, ACountedTableGivesItsShareElapsedTimeAndTimeLeftAtThePaceSoFar) {
    RunProgress progress = RunAt(3, t0 + seconds(20));
    progress.tableSize(1000);
    progress.rowsDone(250);

    // The table started at 20 s and is read at 30 s, so 10 s have elapsed. A quarter of the rows
    // in 10 s leaves three quarters, which is 30 s at that pace.
    const app::ProgressFigures table = progress.table(t0 + seconds(30));
    EXPECT_DOUBLE_EQ(*table.fraction, 0.25);
    EXPECT_EQ(table.elapsed, seconds(10));
    EXPECT_EQ(table.remaining, seconds(30));

    // Three tables done of nine and a quarter of the fourth.
    const app::ProgressFigures run = progress.run(t0 + seconds(30));
    // The run counts nine tables: three whole plus a quarter of the fourth.
    EXPECT_DOUBLE_EQ(*run.fraction, 3.25 / 9);
    EXPECT_EQ(run.elapsed, seconds(30));
    EXPECT_EQ(run.remaining, seconds(53));  // 30 s for 3.25/9 of it: 83 s in all
    // Counts the current table, so it is 4 after three finished tables.
    EXPECT_EQ(progress.tableNumber(), 4);
}

TEST(RunProgress, AnUncountedTableIsBusyUntilItEndsAndTheRunBarCountsTheTablesBefore) {
    RunProgress progress = RunAt(2, t0 + seconds(5));
    progress.tableSize(std::nullopt);
    progress.rowsDone(700);

    // With no size there is neither a fraction nor a time left, only the elapsed 9 − 5 = 4 s.
    EXPECT_FALSE(progress.table(t0 + seconds(9)).fraction);
    EXPECT_FALSE(progress.table(t0 + seconds(9)).remaining);
    EXPECT_EQ(progress.table(t0 + seconds(9)).elapsed, seconds(4));
    // The current table adds nothing until it ends, so the run is 2/9.
    EXPECT_DOUBLE_EQ(*progress.run(t0 + seconds(9)).fraction, 2.0 / 9);

    progress.tableEnded();
    // Ending the table makes it whole: 1.0, and the run becomes 3/9.
    EXPECT_DOUBLE_EQ(*progress.table(t0 + seconds(9)).fraction, 1.0);
    EXPECT_DOUBLE_EQ(*progress.run(t0 + seconds(9)).fraction, 3.0 / 9);
}

TEST(RunProgress, EmptyAndOvercountedTablesAreWholeAndAStoppedTableKeepsItsShare) {
    RunProgress progress = RunAt(0, t0);
    progress.tableSize(0);
    // A table of zero rows is whole as soon as it is sized.
    EXPECT_DOUBLE_EQ(*progress.table(t0).fraction, 1.0);

    // Started without a tableEnded for the table before; the run still counts that table as whole,
    // as the 2.4 / 9 below shows.
    progress.tableStarted(t0);
    progress.tableSize(100);
    progress.rowsDone(130);  // rows added to the source after the count
    // Rows past the count cap at 1.0, and with nothing left there is no time remaining.
    EXPECT_DOUBLE_EQ(*progress.table(t0 + seconds(1)).fraction, 1.0);
    EXPECT_FALSE(progress.table(t0 + seconds(1)).remaining);

    // A cancelled or failed table ends where it stopped.
    progress.tableStarted(t0);
    progress.tableSize(100);
    progress.rowsDone(40);
    progress.tableEnded();
    // Stays at 40 of 100. The run is 1 + 1 + 0.4 over nine tables.
    EXPECT_DOUBLE_EQ(*progress.table(t0 + seconds(1)).fraction, 0.4);
    EXPECT_FALSE(progress.table(t0 + seconds(1)).remaining);
    EXPECT_DOUBLE_EQ(*progress.run(t0 + seconds(1)).fraction, 2.4 / 9);
}

TEST(RunProgress, TheEndFreezesTheClocksAndANewStartForgetsTheLastRun) {
    RunProgress progress = RunAt(8, t0 + seconds(60));
    progress.tableSize(10);
    progress.rowsDone(5);
    progress.finish(t0 + seconds(70));

    // After finish at 70 s, later readings still give 70 s for the run and 70 − 60 = 10 s for the
    // table.
    EXPECT_EQ(progress.run(t0 + seconds(500)).elapsed, seconds(70));
    EXPECT_EQ(progress.table(t0 + seconds(500)).elapsed, seconds(10));
    EXPECT_FALSE(progress.run(t0 + seconds(500)).remaining);
    EXPECT_FALSE(progress.table(t0 + seconds(500)).remaining);

    // start clears the table number, the rows and the fraction; elapsed counts from the new start,
    // 610 − 600 = 10 s.
    progress.start(t0 + seconds(600));
    EXPECT_EQ(progress.tableNumber(), 0);
    EXPECT_EQ(progress.rowsDone(), 0);
    EXPECT_DOUBLE_EQ(*progress.run(t0 + seconds(610)).fraction, 0.0);
    EXPECT_EQ(progress.run(t0 + seconds(610)).elapsed, seconds(10));
}

TEST(ProgressTexts, DurationsInMinutesAndHours) {
    // Below an hour the format is m:ss with unpadded minutes, e.g. 754 s is 12:34. From an hour it
    // is h:mm:ss, e.g. 3723 s is 1:02:03. Negative durations show 0:00.
    EXPECT_EQ(app::DurationText(seconds(0)), "0:00");
    EXPECT_EQ(app::DurationText(seconds(7)), "0:07");
    EXPECT_EQ(app::DurationText(seconds(754)), "12:34");
    EXPECT_EQ(app::DurationText(seconds(3723)), "1:02:03");
    EXPECT_EQ(app::DurationText(seconds(-5)), "0:00");
}

TEST(ProgressTexts, FiguresBesideTheBars) {
    RunProgress progress;
    progress.start(t0);
    // Before any table starts, the table text is empty and the run shows table 0.
    EXPECT_EQ(app::TableFiguresText(progress, t0), "");
    EXPECT_EQ(app::RunFiguresText(progress, t0 + seconds(2)), "table 0 of 9, 0:02 elapsed");

    progress.tableStarted(t0 + seconds(2));
    progress.tableSize(1000);
    progress.rowsDone(250);
    EXPECT_EQ(app::TableFiguresText(progress, t0 + seconds(12)), "250 of 1000 rows, 0:10 elapsed, ETA 0:30");
    // The run has 0.25 / 9 done after 12 s, so the whole run takes 12 × 9 / 0.25 = 432 s, leaving
    // 420 s, shown as 7:00.
    EXPECT_EQ(app::RunFiguresText(progress, t0 + seconds(12)), "table 1 of 9, 0:12 elapsed, ETA 7:00");

    progress.tableSize(std::nullopt);
    // Without a count, the "of N" and the ETA are dropped.
    EXPECT_EQ(app::TableFiguresText(progress, t0 + seconds(12)), "250 rows, 0:10 elapsed");
}

TEST(ProgressTexts, TheTerminalLineLeadsWithTheFiguresAndFitsEightyColumns) {
    app::TableCounters counters;
    counters.attempted = counters.posted = 1234567;
    counters.postSeconds = counters.seekSeconds = 1;
    counters.lastKey = 1234567;
    const app::CounterTexts labels = app::FormatCounters(counters);

    // A long table name, seven-digit counts, a table of most of an hour in a run of hours.
    RunProgress progress = RunAt(8, t0 + seconds(4 * 3600));
    progress.tableSize(2000000);
    progress.rowsDone(1234567);
    const auto now = t0 + seconds(4 * 3600 + 3000);
    const std::string line = app::ProgressLine("transactions", progress, now, labels, 79);
    // The line comes out exactly the width passed.
    EXPECT_EQ(line.size(), 79u);
    // The percentages drop fractions: 1234567 / 2000000 is 61.7% and shows 61; the run's 8.617 / 9
    // is 95.7% and shows 95. The table has taken 3000 s for 61.7%, so 1860 s remain, shown as
    // 31:00.
    EXPECT_EQ(line.substr(0, line.find(" | 1234567 rows posted")),
              "9/9 transactions 1234567/2000000 61% 50:00 ETA 31:00; run 95% 4:50:00 ETA 12:53")
        << line;

    progress.tableSize(std::nullopt);
    // An uncounted table adds nothing, so the run is 8/9, shown as 88%. Its 17400 s then stretch
    // to 17400 × 9 / 8 = 19575 s, leaving 2175 s, shown as 36:15.
    const std::string busy = app::ProgressLine("images", progress, now, labels, 200);
    EXPECT_EQ(busy.substr(0, busy.find(" | Post time: ")),
              "9/9 images 1234567 50:00; run 88% 4:50:00 ETA 36:15 | 1234567 rows posted")
        << busy;
    EXPECT_TRUE(busy.ends_with(" | Last val: 1234567")) << busy;
}

// Several workers: the run's share is its rows against the source's, and each busy worker has
// its part of the line and of the window.
TEST(ProgressTexts, SeveralWorkersShowTheRunsRowsThenWhatEachCopies) {
    RunProgress progress = RunAt(0, t0);
    app::RunStatus status;
    status.rows = 50000;
    status.totalRows = 200000;
    status.workers = {{1, "images", "keys 1 to 50000", 1234}, {2, "", "", 0}, {3, "cameras", "all rows", 5}};
    // The run's share now comes from these rows, not from tables: 50000 / 200000 = 0.25. That took
    // 20 s, so 60 s remain.
    progress.runRows(status.rows, status.totalRows);
    const auto now = t0 + seconds(20);

    EXPECT_DOUBLE_EQ(*progress.run(now).fraction, 0.25);
    EXPECT_EQ(app::RunFiguresText(progress, now), "50000 of 200000 rows, 0:20 elapsed, ETA 1:00");
    // Worker 2 has no table and is left out of the line; each busy worker shows as number, table,
    // range and then rows.
    EXPECT_EQ(app::WorkersLine(status, progress, now, 200),
              "run 50000/200000 25% 0:20 ETA 1:00 | 1 images keys 1 to 50000: 1234 | 3 cameras all rows: 5");
    // With many workers the line is still cut to the width passed.
    EXPECT_EQ(app::WorkersLine(status, progress, now, 79).size(), 79u);
    EXPECT_EQ(app::WorkerText(status.workers[0]), "Connection 1: images, keys 1 to 50000, 1234 rows");
    EXPECT_EQ(app::WorkerText(status.workers[1]), "Connection 2: idle");
}

}  // namespace
