#include "engine/TableCopy.h"

#include <chrono>

#include "dbaccess/Connection.h"
#include "dbaccess/Query.h"
#include "dbaccess/RecordHelpers.h"
#include "engine/RunTexts.h"
#include "engine/SourceReader.h"
#include "engine/TableLists.h"

namespace converter {
namespace {

using Clock = std::chrono::steady_clock;

// Appended rows written together in one parameter array where the destination is a network
// server (one round trip for many rows instead of one per row).
constexpr std::size_t kRowsPerPostBatch = 500;

double DaysSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count() / 86400.0;
}

}  // namespace

TableCopy::TableCopy(db::Query& source, db::Query& destination, CopyProgress& progress,
                     const std::atomic<bool>& cancelled, long long& errors)
    : source_(source), destination_(destination), progress_(progress), cancelled_(cancelled), errors_(errors) {}

void TableCopy::run(const std::string& entry) {
    progress_.setLabel(RunLabel::CurrentTable, CurrentTableLabel(entry));
    progress_.appendLine(CurrentTableLine(entry));
    try {
        copyTable(entry);
    } catch (const UnkeptRowsError& e) {
        reportUnkeptRows(e);
    } catch (const db::Error& e) {
        progress_.appendLine(TableErrorLine(e.what()));
        ++errors_;
        keepPostedRows();
    }
    batches_.reset();
    source_.close();
    destination_.close();
    progress_.setRunButtons(true, false);
}

void TableCopy::copyTable(const std::string& entry) {
    const std::string table = ReduceTableName(entry);
    const bool batch = IsBatchTable(table);
    progress_.setRunButtons(false, true);
    source_.close();
    destination_.clearSql();
    if (progress_.deleteFromDestination()) deleteDestinationRows(table);
    openDestination(table);

    SourceReader reader(source_, table, batch, progress_);
    if (batch) {
        source_.clearSql();
        progress_.appendLine("Finding minimum...");
        progress_.repaint();
        const long long minimum = reader.findMinimum();
        progress_.appendLine("Done with batch query, min=" + std::to_string(minimum));
        progress_.repaint();
        progress_.appendLine("Starting at " + std::string(kBatchKey) + " " + std::to_string(minimum));
    }
    progress_.appendLine("Entering main loop.");
    progress_.repaint();

    batches_.emplace(*destination_.connection());
    batches_->begin();
    copyRows(reader, batch);
    batches_->finish();
    reportRefusedRows();
    progress_.appendLine(cancelled() ? CancelledLine(attempted_, posted_) : CompletedLine(attempted_, posted_));
}

void TableCopy::deleteDestinationRows(const std::string& table) {
    progress_.appendLine("Deleting from destination table...");
    progress_.repaint();
    destination_.setSql("Delete from " + table);
    destination_.execSql();
    destination_.clearSql();
    destination_.close();
}

void TableCopy::openDestination(const std::string& table) {
    progress_.appendLine("Opening dest query...");
    progress_.repaint();
    destinationSql_ = "Select * from " + table + " where 1=0";
    destination_.setSql(destinationSql_);
    destination_.setPostBatch(kRowsPerPostBatch);
    destination_.open();
    progress_.appendLine("Done.");
    progress_.repaint();
}

void TableCopy::copyRows(SourceReader& reader, bool batch) {
    bool done = false;
    while (!done && !cancelled()) {
        progress_.processEvents();
        if (!source_.active()) {
            if (!reader.openNext()) {
                done = true;
                continue;
            }
            if (batch) {
                // A fresh destination row set per key window keeps neither query growing.
                destination_.close();
                reportRefusedRows();
                destination_.open();
            }
        }
        if (source_.eof()) {
            done = !batch;
            source_.close();
            continue;
        }
        copyRow(reader, batch);
    }
}

void TableCopy::copyRow(SourceReader& reader, bool batch) {
    auto start = Clock::now();
    destination_.append();
    postDays_ += DaysSince(start);
    ++attempted_;

    bool posted = false;
    try {
        start = Clock::now();
        db::CopyMatchingFields(source_, destination_);
        seekDays_ += DaysSince(start);
        start = Clock::now();
        destination_.post();
        postDays_ += DaysSince(start);
        ++posted_;
        posted = true;
        progress_.setLabel(RunLabel::Posted, PostedLabel(posted_));
    } catch (const db::Error& e) {
        if (batches_->undoesBatch(e)) throw UnkeptRowsError(std::string("Transaction rolled back: ") + e.what(), batches_->pending());
        progress_.appendLine(e.what());
        ++errors_;
        destination_.cancel();
    }
    if (posted) {
        start = Clock::now();
        batches_->rowPosted();
        postDays_ += DaysSince(start);
        reportRefusedRows();
    }

    start = Clock::now();
    if (batch) progress_.setLabel(RunLabel::LastValue, LastValueLabel(reader.currentKey()));
    source_.next();
    seekDays_ += DaysSince(start);
    showRates();
}

void TableCopy::showRates() {
    if (seekDays_ > 0) progress_.setLabel(RunLabel::SeekRate, SeekRateLabel(attempted_, seekDays_));
    if (postDays_ > 0) progress_.setLabel(RunLabel::PostRate, PostRateLabel(attempted_, postDays_));
}

// Rows the destination refused when a batch of posts was written: each is a row error, reported
// with its own message once the batch has been written.
void TableCopy::reportRefusedRows() {
    const std::vector<db::RefusedRow> refused = destination_.takeRefusedRows();
    if (refused.empty()) return;
    for (const db::RefusedRow& row : refused) {
        progress_.appendLine(row.message);
        ++errors_;
        --posted_;
        if (batches_) batches_->rowRefused();
    }
    progress_.setLabel(RunLabel::Posted, PostedLabel(posted_));
}

void TableCopy::reportUnkeptRows(const UnkeptRowsError& error) {
    posted_ -= error.lostRows();
    progress_.appendLine(TableErrorLine(std::string(error.what()) + " (" + std::to_string(error.lostRows()) +
                                        " posted rows not kept; " + std::to_string(attempted_) + " rows attempted, " +
                                        std::to_string(posted_) + " posted)"));
    ++errors_;
}

void TableCopy::keepPostedRows() {
    // A table error leaves the rows posted before it in the destination, as a row-by-row
    // commit would have.
    if (!batches_) return;
    try {
        batches_->finish();
        reportRefusedRows();
    } catch (const UnkeptRowsError& e) {
        reportUnkeptRows(e);
    }
}

}  // namespace converter
