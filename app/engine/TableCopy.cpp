#include "engine/TableCopy.h"

#include <chrono>
#include <vector>

#include "dbaccess/RowCount.h"
#include "engine/RunTexts.h"
#include "engine/SourceReader.h"
#include "engine/TableLists.h"

namespace converter {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A count that fails costs the progress figures only: the copy reports its own errors.
std::optional<long long> CountOrNothing(db::Connection& source, const std::string& table) {
    try {
        return db::CountRows(source, table);
    } catch (const db::Error&) {
        return std::nullopt;
    }
}

}  // namespace

TableCopy::TableCopy(db::Connection& source, db::Connection& destination, CopyProgress& progress,
                     const std::atomic<bool>& cancelled, long long& errors)
    : source_(source), destination_(destination), progress_(progress), cancelled_(cancelled), errors_(errors) {}

void TableCopy::run(const std::string& entry) {
    progress_.tableStarted(entry);
    progress_.appendLine(CurrentTableLine(entry));
    try {
        copyTable(entry);
    } catch (const db::UnkeptRowsError& e) {
        reportUnkeptRows(e);
    } catch (const db::Error& e) {
        progress_.appendLine(TableErrorLine(e.what()));
        ++errors_;
        keepWrittenRows();
    }
    writer_.reset();
    progress_.setRunButtons(true, false);
}

void TableCopy::copyTable(const std::string& entry) {
    table_ = ReduceTableName(entry);
    const bool batch = IsBatchTable(table_);
    progress_.setRunButtons(false, true);
    if (progress_.deleteFromDestination()) {
        progress_.appendLine("Deleting from destination table...");
        db::DeleteAllRows(destination_, table_);
    }
    progress_.appendLine("Opening dest query...");
    writer_.emplace(destination_, table_);
    progress_.appendLine("Done.");

    progress_.tableSize(CountOrNothing(source_, table_));
    SourceReader reader(source_, table_, batch, progress_);
    if (batch) {
        progress_.appendLine("Finding minimum...");
        const long long minimum = reader.findMinimum();
        progress_.appendLine("Done with batch query, min=" + std::to_string(minimum));
        progress_.appendLine("Starting at " + std::string(kBatchKey) + " " + std::to_string(minimum));
    }
    progress_.appendLine("Entering main loop.");

    copyRows(reader, batch);
    writer_->finish();
    reportRefusedRows();
    progress_.appendLine(cancelled() ? CancelledLine(counters_.attempted, counters_.posted)
                                     : CompletedLine(counters_.attempted, counters_.posted));
}

void TableCopy::copyRows(SourceReader& reader, bool batch) {
    auto start = Clock::now();
    bool haveRow = !cancelled() && reader.openNext();
    counters_.seekSeconds += SecondsSince(start);
    if (haveRow) {
        const std::vector<std::string> keyColumns = batch ? std::vector<std::string>{std::string(kBatchKey)}
                                                          : std::vector<std::string>{};
        writer_->matchColumns(reader.columns(), keyColumns);
    }
    while (haveRow && !cancelled()) {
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
// row's key.
void TableCopy::reportRefusedRows() {
    for (const db::RefusedRow& row : writer_->takeRefusedRows()) {
        progress_.appendLine(RefusedRowLine(table_, row.message, row.key));
        ++errors_;
        --counters_.posted;
    }
}

void TableCopy::reportUnkeptRows(const db::UnkeptRowsError& error) {
    counters_.posted -= error.lostRows();
    progress_.appendLine(TableErrorLine(std::string(error.what()) + " (" + std::to_string(error.lostRows()) +
                                        " posted rows not kept; " + std::to_string(counters_.attempted) +
                                        " rows attempted, " + std::to_string(counters_.posted) + " posted)"));
    ++errors_;
    progress_.rowCopied(counters_);
}

// A table error leaves the rows written before it in the destination, as a row-by-row commit
// would have.
void TableCopy::keepWrittenRows() {
    if (!writer_) return;
    try {
        writer_->finish();
        reportRefusedRows();
    } catch (const db::UnkeptRowsError& e) {
        reportUnkeptRows(e);
    } catch (const db::Error&) {
        // The connection that failed the table cannot commit either; its line is written.
    }
}

}  // namespace converter
