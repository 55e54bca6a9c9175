/*
 * Writes source rows into one destination table through a worker thread. Each row is fitted to the
 * destination's columns after matchColumns(), given an INSERT for the columns it sets, checked
 * against the server's packet limit and queued into an InsertBatch. A batch that cannot take the
 * next row is handed to the WorkerThread, whose BatchWriter writes it while the caller reads on.
 * Rows that cannot be fitted or are too large travel in the same batches as refused rows. A
 * failure of the writing thread is raised on the caller's thread at the next write() or finish(),
 * and the last batch is handed over only by finish().
 */
#include "dbaccess/TableWriter.h"

#include "dbaccess/BatchWriter.h"
#include "dbaccess/Connection.h"
#include "dbaccess/InsertBatch.h"
#include "dbaccess/Names.h"
#include "dbaccess/RowWriter.h"
#include "dbaccess/Session.h"
#include "dbaccess/WorkerThread.h"

namespace dbaccess {
namespace {

// Batches waiting for the writer's thread beside the one it writes: memory holds three
// batches at most, the one being filled included.
constexpr std::size_t kWaitingBatches = 1;

// The table's columns, NOT NULL where the table declares it.
std::vector<ColumnInfo> DescribeColumns(Connection& connection, const std::string& table) {
    std::vector<ColumnInfo> columns = connection.tableColumns(table);
    const std::vector<std::string> notNull = connection.notNullColumns(table);
    // Nullability reported by tableColumns is overridden by the table's NOT NULL list, with names
    // compared through SameName.
    for (ColumnInfo& info : columns)
        for (const std::string& name : notNull)
            if (SameName(name, info.name)) info.nullable = false;
    return columns;
}

}  // namespace

void DeleteAllRows(Connection& connection, const std::string& table) {
    connection.session().execute("Delete from " + table, {});
}

void DeleteRowsFromKey(Connection& connection, const std::string& table, const std::string& key, std::int64_t from) {
    // Removes the rows at or above from, and also every row whose key is null.
    const std::string sql = "Delete from " + table + " where " + key + ">=? or " + key + " is null";
    connection.session().execute(sql, {ValueOf(Param::integer(from))});
}

TableWriter::TableWriter(Connection& destination, std::string table, long long maxRefusedRows, bool zeroDatesToNull)
    : connection_(destination),
      table_(std::move(table)),
      columns_(DescribeColumns(connection_, table_), FitRules{connection_.traits(), zeroDatesToNull}),
      packetLimit_(connection_.traits().maxPacketBytes),
      rowsPerBatch_(connection_.session().rowsPerBatch()),
      statements_(std::make_unique<RowWriter>(connection_, table_)),
      writer_(std::make_unique<BatchWriter>(connection_, table_, maxRefusedRows)),
      thread_(std::make_unique<WorkerThread>(kWaitingBatches)) {}

TableWriter::~TableWriter() {
    // The batch being written ends before anything else touches the connection.
    thread_.reset();
    // The writer is abandoned only after the thread is gone, so no queued job can still be using
    // it.
    writer_->abandon();
}

void TableWriter::matchColumns(const std::vector<ColumnInfo>& source, const std::vector<std::string>& keyColumns) {
    columns_.match(source);
    // Explicit key columns win; otherwise the destination's primary key is used. key_ labels rows
    // in refusals.
    key_ = RowKey(source, keyColumns.empty() ? connection_.primaryKey(table_) : keyColumns);
}

void TableWriter::write(const std::vector<Field>& sourceRow) {
    if (!columns_.matched()) throw Error("The columns of " + table_ + " are not matched with the source's");
    raiseIfEnded();
    // Once the refused-row limit is reached, further rows are only counted as not attempted.
    if (writer_->limitReached()) {
        ++notAttemptedHere_;
        return;
    }
    AssignedRow row;
    try {
        // A row that cannot be fitted is refused with the error's message, its SQL state, its key
        // text and the source fields.
        row = columns_.assign(sourceRow);
    } catch (const Error& e) {
        return queueRefused({e.what(), e.sqlState(), key_.text(sourceRow), sourceRow});
    }
    const std::string& sql = insertSqlFor(row.columns);
    // The size check reads lastInfos_, which insertSqlFor has just set for this row's columns, so
    // that call must come first.
    if (const auto tooLarge = packetLimit_.refusal(lastInfos_, row.values))
        return queueRefused({*tooLarge, "", key_.text(sourceRow), FieldsOf(lastInfos_, std::move(row.values))});
    queue(sql, key_.text(sourceRow), std::move(row.values));
}

std::vector<ColumnFitCount> TableWriter::takeFitCounts() {
    std::vector<ColumnFitCount> notes;
    const std::vector<FitCounts> counts = columns_.takeFitCounts();
    for (std::size_t c = 0; c < counts.size(); ++c)
        if (counts[c].rounded > 0 || counts[c].zeroDatesNulled > 0)
            notes.push_back({columns_.column(c).name, PrecisionText(columns_.column(c), columns_.rules()), counts[c]});
    return notes;
}

const std::string& TableWriter::insertSqlFor(const std::vector<std::size_t>& columns) {
    // The statement is cached by column list and rebuilt only when a row sets a different set of
    // columns.
    if (lastSql_.empty() || columns != lastColumns_) {
        lastColumns_ = columns;
        lastInfos_.clear();
        for (std::size_t c : columns) lastInfos_.push_back(columns_.column(c));
        lastSql_ = statements_->insertSql(lastInfos_);
    }
    return lastSql_;
}

void TableWriter::queue(const std::string& sql, std::string key, std::vector<BoundValue> values) {
    // When the open batch cannot take this statement and values, it is handed over and a new batch
    // is started.
    if (batch_ && !batch_->fits(sql, values)) submit();
    if (!batch_) batch_ = newBatch();
    // The flag tells the batch whether this row sets every column of the table.
    batch_->add(sql, lastInfos_, lastColumns_.size() == columns_.size(), std::move(key), std::move(values));
}

void TableWriter::queueRefused(RefusedRow row) {
    // A refused row carries no statement, so the only check is whether the batch is full.
    if (batch_ && batch_->full()) submit();
    if (!batch_) batch_ = newBatch();
    batch_->addRefused(std::move(row));
}

std::unique_ptr<InsertBatch> TableWriter::newBatch() const {
    // The batch's byte budget comes from the packet limit applied to InsertBatch's default budget.
    return std::make_unique<InsertBatch>(rowsPerBatch_, packetLimit_.batchBudget(InsertBatch::kBudgetBytes));
}

// Hands the queued rows to the writer's thread, which writes them while the next are read.
void TableWriter::submit() {
    if (!batch_) return;
    // batch_ is left empty, so the next row starts a new batch; the shared pointer keeps the batch
    // alive inside the job.
    std::shared_ptr<InsertBatch> batch(std::move(batch_));
    // The job captures a raw writer pointer. The destructor stops the thread before anything else
    // happens, so the job cannot outlive the writer.
    thread_->submit([writer = writer_.get(), batch] { writer->write(*batch); });
}

// Once the writing has ended, the batches handed over are let through (counted, not written)
// and the rows counted as written that are not in the destination are told.
void TableWriter::raiseIfEnded() {
    if (!writer_->failure()) return;
    // Draining lets every handed-over batch through before the failure is read. Rows still queued
    // here are added to the lost count and dropped.
    thread_->drain();
    const long long queuedHere = batch_ ? static_cast<long long>(batch_->size()) : 0;
    batch_.reset();
    const UnkeptRowsError failure = *writer_->failure();
    throw UnkeptRowsError(failure.what(), failure.lostRows() + queuedHere, failure);
}

void TableWriter::finish() {
    // With the limit reached, the leftover batch is not handed over but counted as not attempted.
    if (writer_->limitReached() && batch_) {
        notAttemptedHere_ += static_cast<long long>(batch_->size());
        batch_.reset();
    }
    // Raising first keeps a new batch from being handed to a writer that has already failed. The
    // second raise reports a failure in the last batch or in writer_->finish().
    raiseIfEnded();
    submit();
    thread_->drain();
    writer_->finish();
    raiseIfEnded();
}

std::vector<RefusedRow> TableWriter::takeRefusedRows() { return writer_->takeRefused(); }

bool TableWriter::stoppedAtRefusedRowLimit() const { return writer_->limitReached(); }

// Rows not attempted are the sum of those skipped by the writer's thread and those skipped here on
// the caller's thread.
long long TableWriter::rowsNotAttempted() const { return writer_->notAttempted() + notAttemptedHere_; }

}  // namespace dbaccess
