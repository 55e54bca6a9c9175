#include "app/engine/TableCopy.h"

#include <chrono>
#include <vector>

#include "app/engine/RejectFile.h"
#include "app/engine/ResumeStep.h"
#include "app/engine/RunTexts.h"
#include "app/engine/SourceReader.h"
#include "app/engine/TableChecksum.h"
#include "app/engine/TableLists.h"
#include "dbaccess/TableReader.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A count that fails costs the progress figures only: the copy reports its own errors.
std::optional<long long> CountOrNothing(dbaccess::Connection& source, const std::string& table) {
    try {
        return dbaccess::TableReader(source, table).rowCount();
    } catch (const dbaccess::Error&) {
        return std::nullopt;
    }
}

}  // namespace

TableCopy::TableCopy(dbaccess::Connection& source, dbaccess::Connection& destination, CopyProgress& progress,
                     const std::atomic<bool>& cancelled, const RunOptions& options, RunResult& result)
    : source_(source),
      destination_(destination),
      progress_(progress),
      cancelled_(cancelled),
      options_(options),
      result_(result) {}

TableSummary TableCopy::run(const std::string& entry) {
    const auto start = Clock::now();
    const long long errorsBefore = result_.errors;
    summary_.table = entry;
    progress_.tableStarted(entry);
    progress_.appendLine(CurrentTableLine(entry));
    try {
        copyTable(entry);
    } catch (const dbaccess::UnkeptRowsError& e) {
        reportRefusedRows();
        reportTableError(e.what(), e.lostRows());
    } catch (const dbaccess::Error& e) {
        reportTableError(e.what(), keepWrittenRows());
    }
    writer_.reset();
    progress_.setRunButtons(true, false);
    summary_.attempted = counters_.attempted;
    summary_.posted = counters_.posted;
    summary_.errors = result_.errors - errorsBefore;
    summary_.seconds = SecondsSince(start);
    return summary_;
}

void TableCopy::copyTable(const std::string& entry) {
    table_ = ReduceTableName(entry);
    const bool batch = IsBatchTable(table_);
    progress_.setRunButtons(false, true);
    std::optional<std::int64_t> resumeFrom;
    if (options_.resume) {
        const ResumeStep step = PrepareResume(source_, destination_, table_, batch, options_.verify);
        progress_.appendLine(step.line);
        if (step.skip) {
            summary_.outcome = TableOutcome::Skipped;
            progress_.appendLine(CompletedLine(0, 0));
            if (step.comparison) reportComparison(*step.comparison);
            return;
        }
        resumeFrom = step.fromKey;
    } else if (progress_.deleteFromDestination()) {
        progress_.appendLine("Deleting from destination table...");
        dbaccess::DeleteAllRows(destination_, table_);
    }
    progress_.appendLine("Opening dest query...");
    writer_.emplace(destination_, table_, options_.maxRowErrors);
    progress_.appendLine("Done.");

    progress_.tableSize(CountOrNothing(source_, table_));
    SourceReader reader(source_, table_, batch, progress_);
    if (batch) {
        progress_.appendLine("Finding minimum...");
        const long long minimum = reader.findMinimum(resumeFrom);
        progress_.appendLine("Done with batch query, min=" + std::to_string(minimum));
        progress_.appendLine("Starting at " + std::string(kBatchKey) + " " + std::to_string(minimum));
    }
    progress_.appendLine("Entering main loop.");

    copyRows(reader, batch);
    writer_->finish();
    reportRefusedRows();
    // Rows read after the last refused row allowed were never written: neither attempted nor posted.
    counters_.attempted -= writer_->rowsNotAttempted();
    counters_.posted -= writer_->rowsNotAttempted();
    if (writer_->stoppedAtRefusedRowLimit()) {
        summary_.outcome = TableOutcome::Failed;
        progress_.appendLine(RowErrorLimitLine(options_.maxRowErrors));
        progress_.appendLine(FailedLine(counters_.attempted, counters_.posted));
        return;
    }
    if (cancelled()) {
        summary_.outcome = TableOutcome::Cancelled;
        progress_.appendLine(CancelledLine(counters_.attempted, counters_.posted));
        return;
    }
    progress_.appendLine(CompletedLine(counters_.attempted, counters_.posted));
    if (options_.verify) reportComparison(CompareTables(source_, destination_, table_));
}

// A verified table's line; a mismatch is an error of the run.
void TableCopy::reportComparison(const TableComparison& comparison) {
    summary_.verified = comparison.equal();
    if (comparison.equal()) {
        progress_.appendLine(VerifiedLine(comparison.source.rows));
        return;
    }
    progress_.appendLine(VerifyFailedLine(comparison.source.rows, comparison.destination.rows,
                                          comparison.source.checksum, comparison.destination.checksum));
    ++result_.errors;
    ++result_.verifyMismatches;
}

void TableCopy::copyRows(SourceReader& reader, bool batch) {
    auto start = Clock::now();
    bool haveRow = !cancelled() && reader.openNext();
    counters_.seekSeconds += SecondsSince(start);
    if (haveRow) {
        const std::vector<std::string> keyColumns =
            batch ? std::vector<std::string>{std::string(kBatchKey)} : std::vector<std::string>{};
        writer_->matchColumns(reader.columns(), keyColumns);
    }
    while (haveRow && !cancelled() && !writer_->stoppedAtRefusedRowLimit()) {
        ++counters_.attempted;
        start = Clock::now();
        writer_->write(reader.row());
        counters_.postSeconds += SecondsSince(start);
        ++counters_.posted;
        reportRefusedRows();
        if (batch) {
            if (const auto key = reader.currentKey()) counters_.lastKey = key;
        }

        start = Clock::now();
        haveRow = reader.nextRow() || reader.openNext();
        counters_.seekSeconds += SecondsSince(start);
        progress_.rowCopied(counters_);
    }
}

// Rows the destination refused: each is a row error, its line the server's message and the
// row's key, and a line of the reject file when there is one. A row written with a value cut
// to fit is an error too, though it stays posted.
void TableCopy::reportRefusedRows() {
    for (const dbaccess::RefusedRow& row : writer_->takeRefusedRows()) {
        progress_.appendLine(RefusedRowLine(table_, row.message, row.key));
        if (options_.rejects) options_.rejects->write(table_, row);
        ++result_.errors;
        ++summary_.rowErrors;
        if (!row.kept) --counters_.posted;
    }
}

// One "***" line, the rows the destination did not keep taken off the posted count, and the
// table's closing line with both counts.
void TableCopy::reportTableError(const std::string& message, long long lostRows) {
    counters_.posted -= lostRows;
    progress_.appendLine(lostRows > 0 ? UnkeptRowsErrorLine(message, lostRows) : TableErrorLine(message));
    ++result_.errors;
    summary_.outcome = cancelled() ? TableOutcome::Cancelled : TableOutcome::Failed;
    progress_.appendLine(cancelled() ? CancelledLine(counters_.attempted, counters_.posted)
                                     : FailedLine(counters_.attempted, counters_.posted));
    if (lostRows > 0) progress_.rowCopied(counters_);
}

// A table error outside the writer leaves the rows written before it in the destination, as a
// row-by-row commit would have; returns how many of them could not be kept.
long long TableCopy::keepWrittenRows() {
    if (!writer_) return 0;
    try {
        writer_->finish();
        reportRefusedRows();
    } catch (const dbaccess::UnkeptRowsError& e) {
        return e.lostRows();
    }
    return 0;
}

}  // namespace app
