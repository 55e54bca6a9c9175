#include "dbaccess/TableWriter.h"

#include "dbaccess/Connection.h"
#include "dbaccess/InsertBatch.h"
#include "dbaccess/Names.h"
#include "dbaccess/RowWriter.h"
#include "dbaccess/Session.h"

namespace db {
namespace {

bool IsAny(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& candidate : names)
        if (SameName(candidate, name)) return true;
    return false;
}

}  // namespace

void DeleteAllRows(Connection& connection, const std::string& table) {
    connection.session().execute("Delete from " + table, {});
}

void DeleteRowsFromKey(Connection& connection, const std::string& table, const std::string& key, std::int64_t from) {
    const std::string sql = "Delete from " + table + " where " + key + ">=? or " + key + " is null";
    connection.session().execute(sql, {ValueOf(Param::integer(from))});
}

TableWriter::TableWriter(Connection& destination, std::string table)
    : connection_(destination), table_(std::move(table)) {
    const std::vector<ColumnInfo> columns =
        connection_.session().query("Select * from " + table_ + " where 1=0", {}, ReadMode::Buffered)->columns();
    const std::vector<std::string> notNull = connection_.notNullColumns(table_);
    for (ColumnInfo info : columns) {
        if (IsAny(notNull, info.name)) info.nullable = false;
        row_.emplace_back(nullptr, std::move(info));
    }
    const DriverTraits& traits = connection_.traits();
    batchCommits_ = traits.keepsTransactionOnStatementError;
    arrays_ = traits.parameterArraysPayOff && batchCommits_;  // arrays run inside savepoints
    single_ = std::make_unique<RowWriter>(connection_, table_);
}

TableWriter::~TableWriter() {
    stopWriting();
    if (!connection_.inTransaction()) return;
    try {
        connection_.rollback();
    } catch (const Error&) {
        // The connection is gone; nothing uncommitted is kept either way.
    }
}

void TableWriter::matchColumns(const std::vector<ColumnInfo>& source, const std::vector<std::string>& keyColumns) {
    sourceOf_.assign(row_.size(), -1);
    for (size_t d = 0; d < row_.size(); ++d)
        for (size_t s = 0; s < source.size(); ++s)
            if (SameName(source[s].name, row_[d].name())) {
                sourceOf_[d] = static_cast<int>(s);
                break;
            }
    keySources_.clear();
    for (const std::string& key : keyColumns.empty() ? connection_.primaryKey(table_) : keyColumns)
        for (size_t s = 0; s < source.size(); ++s)
            if (SameName(source[s].name, key)) {
                keySources_.push_back(s);
                break;
            }
    if (keySources_.empty() && !source.empty()) keySources_.push_back(0);
    matched_ = true;
}

std::string TableWriter::keyText(const std::vector<Field>& sourceRow) const {
    std::string text;
    for (size_t s : keySources_) {
        const Field& field = sourceRow[s];
        text += (text.empty() ? "" : ", ") + field.name() + "=" + (field.isNull() ? "NULL" : field.asString());
    }
    return text;
}

void TableWriter::write(const std::vector<Field>& sourceRow) {
    if (!matched_) throw Error("The columns of " + table_ + " are not matched with the source's");
    // Everything written before this row is settled first, so a failure here never counts it.
    if (batchCommits_ && pending_ >= kRowsPerCommit) {
        flush();
        settle();
        commit();
    }
    if (batchCommits_ && !connection_.inTransaction()) connection_.beginTransaction();

    for (Field& field : row_) {
        field.loadNull();
        field.clearModified();
    }
    try {
        for (size_t d = 0; d < row_.size(); ++d) {
            if (sourceOf_[d] < 0) continue;
            const Field& from = sourceRow[static_cast<size_t>(sourceOf_[d])];
            if (!from.isNull())
                row_[d].assign(from);
            else if (row_[d].info().nullable)
                row_[d].setNull();
        }
    } catch (const Error& e) {
        refused_.push_back({e.what(), e.sqlState(), keyText(sourceRow), sourceRow});
        return;
    }
    std::vector<size_t> columns;
    for (size_t d = 0; d < row_.size(); ++d)
        if (row_[d].modified()) columns.push_back(d);
    if (arrays_)
        queue(columns, sourceRow);
    else
        insertOne(sourceRow);
}

void TableWriter::queue(const std::vector<size_t>& columns, const std::vector<Field>& sourceRow) {
    std::vector<BoundValue> values;
    values.reserve(columns.size());
    for (size_t c : columns) values.push_back(ValueOf(row_[c]));
    if (!batch_ || columns != batchColumns_) {
        flush();
        settle();
        std::vector<ColumnInfo> infos;
        for (size_t c : columns) infos.push_back(row_[c].info());
        const std::string sql = single_->insertSql(row_, columns);
        batch_ = std::make_unique<InsertBatch>(connection_, sql, infos);
        spare_ = std::make_unique<InsertBatch>(connection_, sql, std::move(infos));
        batchColumns_ = columns;
    } else if (batch_->rows() >= kRowsPerArray || !batch_->fits(values)) {
        flush();
    }
    batch_->add(keyText(sourceRow), std::move(values));
    ++pending_;
}

void TableWriter::insertOne(const std::vector<Field>& sourceRow) {
    try {
        single_->insert(row_);
        ++pending_;
    } catch (const Error& e) {
        if (undoesTransaction(e)) lost(e, "Transaction rolled back: ");
        if (e.isConnectionFailure()) throw;
        std::vector<Field> written;
        for (const Field& field : row_)
            if (field.modified()) written.push_back(field);
        refused_.push_back({e.what(), e.sqlState(), keyText(sourceRow), std::move(written)});
    }
}

// Hands the queued rows to a thread of their own, once the rows handed over before them are
// written: the next rows are read from the source while the destination's server works.
void TableWriter::flush() {
    if (!batch_ || batch_->rows() == 0) return;
    settle();
    std::swap(batch_, spare_);
    writing_ = std::async(std::launch::async, [this] { spare_->write(writingRefused_); });
}

// Waits until the rows handed over are written, and takes the rows the server refused.
void TableWriter::settle() {
    if (!writing_.valid()) return;
    try {
        writing_.get();
    } catch (const Error& e) {
        writingRefused_.clear();
        lost(e, "Transaction rolled back: ");
    }
    pending_ -= static_cast<long long>(writingRefused_.size());
    for (RefusedRow& row : writingRefused_) refused_.push_back(std::move(row));
    writingRefused_.clear();
}

void TableWriter::finish() {
    flush();
    settle();
    if (connection_.inTransaction()) commit();
}

void TableWriter::commit() {
    try {
        connection_.commit();
    } catch (const Error& e) {
        lost(e, "Commit failed: ");
    }
    pending_ = 0;
}

void TableWriter::lost(const Error& error, const char* what) {
    const long long lostRows = pending_;
    pending_ = 0;
    stopWriting();
    batch_.reset();
    spare_.reset();
    if (connection_.inTransaction()) {
        try {
            connection_.rollback();
        } catch (const Error&) {
            // Whatever the server still held of the transaction is gone with it.
        }
    }
    throw UnkeptRowsError(what + std::string(error.what()), lostRows);
}

// SQLSTATE class 40 (deadlock, serialization) or a lost connection: the server rolled the
// whole open transaction back, not just the statement.
bool TableWriter::undoesTransaction(const Error& error) const {
    return batchCommits_ && connection_.inTransaction() && pending_ > 0 &&
           (error.sqlState().rfind("40", 0) == 0 || error.isConnectionFailure());
}

// Lets rows being written finish, whatever becomes of them: the connection is used by one
// thread at a time.
void TableWriter::stopWriting() {
    if (writing_.valid()) writing_.wait();
    writing_ = {};
}

std::vector<RefusedRow> TableWriter::takeRefusedRows() { return std::exchange(refused_, {}); }

}  // namespace db
