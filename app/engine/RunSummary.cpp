/*
 * Turns a run's result into its closing summary. It gives one line per table with the table's
 * counts and state, a totals line, and a last line with the run's duration and how it ended.
 */
#include "app/engine/RunSummary.h"

#include <fmt/format.h>

#include "app/engine/RunTexts.h"

namespace app {
namespace {

std::string CountsText(long long attempted, long long posted, long long errors, double seconds) {
    return fmt::format("{} rows attempted, {} posted, {} errors, {} seconds", attempted, posted, errors,
                       TwoDecimals(seconds));
}

}  // namespace

const char* OutcomeName(TableOutcome outcome) {
    switch (outcome) {
        case TableOutcome::Completed: return "completed";
        case TableOutcome::Cancelled: return "cancelled";
        case TableOutcome::Failed: return "table error";
        case TableOutcome::Skipped: return "skipped";
    }
    // Reached only for a value outside the four named outcomes.
    return "";
}

// Row errors are not summed here; the totals line takes the run's own error count, which holds
// every error of the run.
RunTotals Totals(const RunResult& result) {
    RunTotals totals;
    for (const TableSummary& table : result.tables) {
        totals.attempted += table.attempted;
        totals.posted += table.posted;
        totals.tableSeconds += table.seconds;
    }
    return totals;
}

std::string TableState(const TableSummary& table) {
    std::string state = OutcomeName(table.outcome);
    // Row errors are named only for a completed table: one gives "completed with 1 row error",
    // five give "completed with 5 row errors".
    if (table.outcome == TableOutcome::Completed && table.rowErrors > 0)
        state += fmt::format(" with {} row error{}", table.rowErrors, table.rowErrors == 1 ? "" : "s");
    // Left out when the table was not verified.
    if (table.verified) state += *table.verified ? ", verified" : ", verify FAILED";
    return state;
}

std::vector<std::string> SummaryLines(const RunResult& result) {
    std::vector<std::string> lines{"Summary:"};
    for (const TableSummary& table : result.tables)
        lines.push_back(fmt::format("  {}: {} ({})", table.table,
                                    CountsText(table.attempted, table.posted, table.errors, table.seconds),
                                    TableState(table)));
    const RunTotals totals = Totals(result);
    // tableSeconds adds up only the tables' own times, so it can fall short of the run's seconds,
    // which include the schema step.
    lines.push_back(fmt::format("  {} tables: {}", result.tables.size(),
                                CountsText(totals.attempted, totals.posted, result.errors, totals.tableSeconds)));
    // A refused run is named as refused even if it is also marked cancelled.
    const char* ending = result.refused     ? " and was refused: nothing was changed"
                         : result.cancelled ? " and was cancelled"
                                            : "";
    lines.push_back(fmt::format("  The run took {} seconds{}.", TwoDecimals(result.seconds), ending));
    return lines;
}

}  // namespace app
