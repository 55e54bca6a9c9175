#pragma once
// What a copy run did, table by table, for its closing summary and its exit status.

#include <optional>
#include <string>
#include <vector>

namespace app {

enum class TableOutcome { Completed, Cancelled, Failed, Skipped };

struct TableSummary {
    std::string table;  // the list entry
    long long attempted = 0;
    long long posted = 0;
    long long errors = 0;     // row errors, the table error and a verify mismatch of this table
    long long rowErrors = 0;  // rows the destination refused, or kept with a value cut to fit
    double seconds = 0;
    TableOutcome outcome = TableOutcome::Completed;
    std::optional<bool> verified;  // when verified: whether both sides agreed
};

struct RunResult {
    long long errors = 0;            // every error of the run, verify mismatches included
    long long verifyMismatches = 0;  // tables whose destination differs from the source
    bool cancelled = false;
    bool refused = false;              // the checks before the run refused it: nothing changed
    std::vector<TableSummary> tables;  // the tables the run reached, in order
    double seconds = 0;                // the whole run, schema step included
};

// The rows of every table added up, and the seconds the tables took.
struct RunTotals {
    long long attempted = 0;
    long long posted = 0;
    double tableSeconds = 0;
};
RunTotals Totals(const RunResult& result);

// The summary's lines: one per table, then the totals with the run's duration.
std::vector<std::string> SummaryLines(const RunResult& result);

// How a table's outcome is named in the summary ("completed", "skipped", ...).
const char* OutcomeName(TableOutcome outcome);
// A table's state in the summary: its outcome, with its row errors where it completed with some
// ("completed with 3 row errors"), and whether it verified.
std::string TableState(const TableSummary& table);

}  // namespace app
