/*
 * Mirrors each progress call to the wrapped human receiver and also writes it as one JSON object
 * per line to `out`. Row counters are throttled: rowCopied keeps the latest counters in unsent_
 * and writes them only when kEventInterval has passed since the last write. setRunButtons with
 * cancel disabled writes any counters still held, so each table ends with its final counters.
 * tableStarted records the table name that later progress events carry, and runFinished writes the
 * line SummaryJson builds.
 */
#include "app/cli/JsonProgress.h"

#include <nlohmann/json.hpp>

#include "app/cli/ExitStatus.h"

namespace app {
namespace {

using Json = nlohmann::ordered_json;

// No indent (-1) keeps each event on one line; with the replace handler, invalid UTF-8 in a table
// name, key or text is substituted instead of making dump throw.
std::string Dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

JsonProgress::JsonProgress(CopyProgress& human, std::FILE* out) : human_(human), out_(out) {}

// The newline ends the JSON line, and the flush after each event lets a reader on a pipe see it at
// once instead of when the buffer fills.
void JsonProgress::write(const std::string& json) {
    std::fwrite(json.data(), 1, json.size(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

void JsonProgress::clearLines() { human_.clearLines(); }

void JsonProgress::appendLine(const std::string& line) {
    human_.appendLine(line);
    write(Dump({{"event", "line"}, {"text", line}}));
}

void JsonProgress::tableStarted(const std::string& entry) {
    human_.tableStarted(entry);
    table_ = entry;
    // Held counters are dropped so the end-of-table write can never report them under the new
    // table's name.
    unsent_.reset();
    write(Dump({{"event", "table"}, {"table", entry}}));
}

void JsonProgress::rowCopied(const TableCounters& counters) {
    human_.rowCopied(counters);
    unsent_ = counters;
    const auto now = Clock::now();
    // lastSent_ starts at the clock's zero point, so the first row is normally written at once;
    // with rows arriving every 10 ms, about one in ten is sent.
    if (now - lastSent_ < kEventInterval) return;
    lastSent_ = now;
    writeCounters(counters);
}

void JsonProgress::writeCounters(const TableCounters& counters) {
    Json event{{"event", "progress"},
               {"table", table_},
               {"attempted", counters.attempted},
               {"posted", counters.posted},
               {"seek_seconds", counters.seekSeconds},
               {"post_seconds", counters.postSeconds},
               {"last_key", nullptr}};
    // last_key stays null when the counters carry no key.
    if (counters.lastKey) event["last_key"] = *counters.lastKey;
    write(Dump(event));
    // Cleared after writing, so counters already sent are not written again when the table ends.
    unsent_.reset();
}

void JsonProgress::setRunButtons(bool goEnabled, bool cancelEnabled) {
    human_.setRunButtons(goEnabled, cancelEnabled);
    // A table has ended: its final counters.
    if (!cancelEnabled && unsent_) writeCounters(*unsent_);
}

bool JsonProgress::deleteFromDestination() const { return human_.deleteFromDestination(); }

void JsonProgress::runStatus(const RunStatus& status) {
    human_.runStatus(status);
    Json workers = Json::array();
    for (const WorkerStatus& worker : status.workers)
        workers.push_back(
            {{"worker", worker.worker}, {"table", worker.table}, {"part", worker.part}, {"rows", worker.rows}});
    // Measured from this object's construction, not from the terminal receiver's runStarted.
    const double elapsed = std::chrono::duration<double>(Clock::now() - created_).count();
    Json event{{"event", "workers"},         {"rows", status.rows},    {"total_rows", nullptr},
               {"elapsed_seconds", elapsed}, {"eta_seconds", nullptr}, {"workers", std::move(workers)}};
    // Example: 12345 of 200000 rows after 3.1 s gives 3.1 × 187655 / 12345 ≈ 47.1 s; the ETA stays
    // null with no total, with no rows yet, or once rows reach the total.
    if (status.totalRows) {
        event["total_rows"] = *status.totalRows;
        // At the pace so far.
        if (status.rows > 0 && status.rows < *status.totalRows)
            event["eta_seconds"] =
                elapsed * static_cast<double>(*status.totalRows - status.rows) / static_cast<double>(status.rows);
    }
    write(Dump(event));
}

void JsonProgress::sourceStatement(const std::string& sql) { human_.sourceStatement(sql); }

void JsonProgress::runFinished(const RunResult& result) {
    human_.runFinished(result);
    // The summary is written after the human receiver has printed its own closing lines.
    write(SummaryJson(result));
}

// Built from the result alone, with no receiver state; run totals come from Totals while errors,
// mismatches and flags come straight from the result.
std::string JsonProgress::SummaryJson(const RunResult& result) {
    Json tables = Json::array();
    for (const TableSummary& table : result.tables) {
        Json entry{{"table", table.table},
                   {"attempted", table.attempted},
                   {"posted", table.posted},
                   {"errors", table.errors},
                   {"row_errors", table.rowErrors},
                   {"seconds", table.seconds},
                   {"outcome", OutcomeName(table.outcome)},
                   {"verified", nullptr}};
        // verified stays null for a table whose result has no verification value.
        if (table.verified) entry["verified"] = *table.verified;
        tables.push_back(std::move(entry));
    }
    const RunTotals totals = Totals(result);
    return Dump({{"event", "summary"},
                 {"tables", std::move(tables)},
                 {"attempted", totals.attempted},
                 {"posted", totals.posted},
                 {"errors", result.errors},
                 {"verify_mismatches", result.verifyMismatches},
                 {"cancelled", result.cancelled},
                 {"refused", result.refused},
                 {"seconds", result.seconds},
                 {"exit_status", ExitStatus(result)}});
}

}  // namespace app
