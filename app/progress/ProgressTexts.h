#pragma once
// The texts beside the progress bars and the terminal's progress line.

#include <chrono>
#include <string>

#include "app/engine/CopyProgress.h"
#include "app/engine/RunTexts.h"
#include "app/progress/RunProgress.h"

namespace app {

// "0:07", "12:34", "1:02:03".
std::string DurationText(std::chrono::seconds duration);

// "1234 of 20000 rows, 0:12 elapsed, ETA 0:34"; "1234 rows, 0:12 elapsed" while the table's
// size is unknown; empty before the first table.
std::string TableFiguresText(const RunProgress& progress, RunProgress::Clock::time_point now);
// "table 3 of 9, 0:45 elapsed, ETA 2:10"; with several workers "1234 of 20000 rows, 0:45 elapsed,
// ETA 2:10".
std::string RunFiguresText(const RunProgress& progress, RunProgress::Clock::time_point now);

// One worker of several: "Connection 2: images, keys 1 to 50000, 1234 rows"; "Connection 2: idle".
std::string WorkerText(const WorkerStatus& worker);

// The terminal line of a run with several workers: the run's rows, share, elapsed time and ETA,
// then each busy worker's number, table, part and rows, cut to `width` columns:
//   "run 12345/200000 6% 0:31 ETA 7:49 | 1 images keys 1 to 50000: 1234 | 2 cameras all rows: 5"
std::string WorkersLine(const RunStatus& status, const RunProgress& progress, RunProgress::Clock::time_point now,
                        std::size_t width);

// One terminal line, the figures first, then the labels of the table's counters, cut to
// `width` columns:
//   "3/9 invtags 1234/2400 51% 0:12 ETA 0:11; run 27% 0:45 ETA 2:01 | 1234 rows posted | ..."
std::string ProgressLine(const std::string& table, const RunProgress& progress, RunProgress::Clock::time_point now,
                         const CounterTexts& counters, std::size_t width);

}  // namespace app
