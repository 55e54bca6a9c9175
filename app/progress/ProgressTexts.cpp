/*
 * Turns the progress figures of a run into texts. Durations become clock-like strings, the
 * window's labels get the table's and the run's figures, and the terminal gets one line cut to a
 * width. Each text reads the RunProgress state and the caller's clock reading it is given, and the
 * elapsed-and-ETA part is shared by every builder.
 */
#include "app/progress/ProgressTexts.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace app {
namespace {

// The fraction is floored, so 0.999 shows "99%" and 100% appears only when the whole is done.
std::string Percent(double fraction) { return std::to_string(static_cast<int>(std::floor(fraction * 100))) + "%"; }

std::string TimeTexts(const ProgressFigures& figures, const char* elapsedWord, const char* separator) {
    std::string text = DurationText(figures.elapsed) + elapsedWord;
    // The ETA is added only when the figures carry a remaining time.
    if (figures.remaining) text += separator + std::string("ETA ") + DurationText(*figures.remaining);
    return text;
}

}  // namespace

std::string DurationText(std::chrono::seconds duration) {
    // A negative duration shows as "0:00".
    const long long total = std::max<long long>(duration.count(), 0);
    char buffer[32];
    // From an hour up, hours come first: 3723 s gives "1:02:03", while 754 s gives "12:34", with
    // unpadded minutes.
    if (total >= 3600)
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld", total / 60, total % 60);
    return buffer;
}

std::string TableFiguresText(const RunProgress& progress, RunProgress::Clock::time_point now) {
    // Before the first table there is nothing to show.
    if (progress.tableNumber() == 0) return {};
    std::string rows = std::to_string(progress.rowsDone());
    // The total appears only once the table's size is known.
    if (const auto total = progress.tableRows()) rows += " of " + std::to_string(*total);
    return rows + " rows, " + TimeTexts(progress.table(now), " elapsed", ", ");
}

std::string RunFiguresText(const RunProgress& progress, RunProgress::Clock::time_point now) {
    // A known run total, which the several-worker reports give, switches the text from a table
    // count to rows.
    if (const auto total = progress.runTotal())
        return std::to_string(progress.runRows()) + " of " + std::to_string(*total) + " rows, " +
               TimeTexts(progress.run(now), " elapsed", ", ");
    return "table " + std::to_string(progress.tableNumber()) + " of " + std::to_string(progress.tables()) + ", " +
           TimeTexts(progress.run(now), " elapsed", ", ");
}

std::string WorkerText(const WorkerStatus& worker) {
    const std::string name = "Connection " + std::to_string(worker.worker) + ": ";
    // An empty table name marks a connection that is not copying.
    if (worker.table.empty()) return name + "idle";
    return name + worker.table + ", " + worker.part + ", " + std::to_string(worker.rows) + " rows";
}

std::string WorkersLine(const RunStatus& status, const RunProgress& progress, RunProgress::Clock::time_point now,
                        std::size_t width) {
    const ProgressFigures run = progress.run(now);
    std::string line = "run " + std::to_string(status.rows);
    if (status.totalRows) line += "/" + std::to_string(*status.totalRows);
    // An unknown run fraction shows as 0%. The empty word and space separator give "0:31 ETA
    // 7:49".
    line += " " + Percent(run.fraction.value_or(0)) + " " + TimeTexts(run, "", " ");
    for (const WorkerStatus& worker : status.workers)
        if (!worker.table.empty())
            line += " | " + std::to_string(worker.worker) + " " + worker.table + " " + worker.part + ": " +
                    std::to_string(worker.rows);
    // The text is cut to at most `width` characters; a width of 0 gives an empty line.
    line.resize(std::min(line.size(), width));
    return line;
}

std::string ProgressLine(const std::string& table, const RunProgress& progress, RunProgress::Clock::time_point now,
                         const CounterTexts& counters, std::size_t width) {
    const ProgressFigures tableFigures = progress.table(now);
    const ProgressFigures runFigures = progress.run(now);
    std::string line = std::to_string(progress.tableNumber()) + "/" + std::to_string(progress.tables()) + " " + table +
                       " " + std::to_string(progress.rowsDone());
    if (const auto total = progress.tableRows()) line += "/" + std::to_string(*total);
    // The table's percent appears only when its fraction is known, while the run's percent falls
    // back to 0.
    if (tableFigures.fraction) line += " " + Percent(*tableFigures.fraction);
    line += " " + TimeTexts(tableFigures, "", " ") + "; run " + Percent(runFigures.fraction.value_or(0)) + " " +
            TimeTexts(runFigures, "", " ");
    line += " | " + counters.posted;
    // The posted count is always shown, and each other counter only when it has a label.
    for (const std::optional<std::string>& label : {counters.postRate, counters.seekRate, counters.lastValue})
        if (label) line += " | " + *label;
    line.resize(std::min(line.size(), width));
    return line;
}

}  // namespace app
