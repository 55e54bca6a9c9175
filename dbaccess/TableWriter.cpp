#include "dbaccess/TableWriter.h"

#include "dbaccess/Connection.h"
#include "dbaccess/InsertBatch.h"
#include "dbaccess/Names.h"
#include "dbaccess/RowWriter.h"
#include "dbaccess/Session.h"

namespace dbaccess {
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
    const std::vector<ColumnInfo> columns = connection_.tableColumns(table_);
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
    if (batchCommits_ && (pending_ >= kRowsPerCommit || pendingBytes_ >= kBytesPerCommit)) {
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
    for (size_t d = 0; d < row_.size(); ++d) {
        if (!row_[d].modified()) continue;
        columns.push_back(d);
        pendingBytes_ += row_[d].storage().bytes.size() + 8;
    }
    if (!fitsServer(columns, sourceRow)) return;
    if (arrays_)
        queue(columns, sourceRow);
    else
        insertOne(columns, sourceRow);
}

std::vector<Field> TableWriter::assignedFields() const {
    std::vector<Field> written;
    for (const Field& field : row_)
        if (field.modified()) written.push_back(field);
    return written;
}

// A row larger than the server accepts in one packet would make it drop the connection:
// refused before it is sent, naming its size, its largest value and the server's limit.
bool TableWriter::fitsServer(const std::vector<size_t>& columns, const std::vector<Field>& sourceRow) {
    const std::size_t limit = connection_.traits().maxPacketBytes;
    if (limit == 0) return true;
    constexpr std::size_t kStatementOverhead = 1024, kValueOverhead = 16;
    std::size_t bytes = kStatementOverhead, largest = 0;
    const Field* largestField = nullptr;
    for (size_t c : columns) {
        const std::size_t size = row_[c].isNull() ? 0 : std::max<std::size_t>(row_[c].storage().bytes.size(), 8);
        bytes += size + kValueOverhead;
        if (size >= largest) {
            largest = size;
            largestField = &row_[c];
        }
    }
    if (bytes <= limit) return true;
    refused_.push_back({"Row too large for the server: " + std::to_string(bytes) + " bytes to send (" +
                            (largestField ? largestField->name() : std::string("no value")) + ": " +
                            std::to_string(largest) + " bytes), the server accepts " + std::to_string(limit) +
                            " bytes in one packet (max_allowed_packet)",
                        "", keyText(sourceRow), assignedFields()});
    return false;
}

void TableWriter::queue(const std::vector<size_t>& columns, const std::vector<Field>& sourceRow) {
    std::vector<BoundValue> values;
    values.reserve(columns.size());
    // The row's values move into the batch: the row is assigned afresh for the next source row.
    for (size_t c : columns) values.push_back(ValueOf(row_[c].info(), std::move(row_[c].storage()), row_[c].isNull()));
    if (!batch_ || columns != batchColumns_) {
        flush();
        settle();
        std::vector<ColumnInfo> infos;
        for (size_t c : columns) infos.push_back(row_[c].info());
        // Half the server's packet at most: the values travel with lengths and indicators.
        const std::size_t packet = connection_.traits().maxPacketBytes;
        const std::size_t budget =
            packet == 0 ? InsertBatch::kArrayBudgetBytes : std::min(InsertBatch::kArrayBudgetBytes, packet / 2);
        const std::string sql = single_->insertSql(row_, columns);
        batch_ = std::make_unique<InsertBatch>(connection_, sql, infos, budget);
        spare_ = std::make_unique<InsertBatch>(connection_, sql, std::move(infos), budget);
        batchColumns_ = columns;
    } else if (batch_->rows() >= kRowsPerArray || !batch_->fits(values)) {
        flush();
    }
    batch_->add(keyText(sourceRow), std::move(values));
    ++pending_;
}

void TableWriter::insertOne(const std::vector<size_t>& columns, const std::vector<Field>& sourceRow) {
    try {
        single_->insert(row_, columns);
        ++pending_;
    } catch (const Error& e) {
        const bool transactionLost = lostTransaction(e);
        if (transactionLost || e.endsWrites()) endWrites(e, 0, transactionLost ? "Transaction rolled back: " : "");
        const bool kept = e.kind() == ErrorKind::ValueCut;
        if (kept) ++pending_;
        refused_.push_back({e.what(), e.sqlState(), keyText(sourceRow), assignedFields(), kept});
    }
}

// Hands the queued rows to a thread of their own, once the rows handed over before them are
// written: the next rows are read from the source while the destination's server works.
void TableWriter::flush() {
    if (!batch_ || batch_->rows() == 0) return;
    settle();
    std::swap(batch_, spare_);
    writingRows_ = static_cast<long long>(spare_->rows());
    writing_ = std::async(std::launch::async, [this] { spare_->write(writingRefused_); });
}

// Waits until the rows handed over are written, and takes the rows the server refused.
void TableWriter::settle() {
    if (!writing_.valid()) return;
    try {
        writing_.get();
    } catch (const Error& e) {
        writingRefused_.clear();
        endWrites(e, writingRows_, lostTransaction(e) ? "Transaction rolled back: " : "");
    }
    for (RefusedRow& row : writingRefused_) {
        if (!row.kept) --pending_;
        refused_.push_back(std::move(row));
    }
    writingRefused_.clear();
}

// Whether the error took the open transaction with it.
bool TableWriter::lostTransaction(const Error& error) {
    return connection_.inTransaction() && !connection_.session().transactionOpenAfter(error);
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
        endWrites(e, 0, "Commit failed: ");
    }
    pending_ = 0;
    pendingBytes_ = 0;
}

// `unwritten` of the pending rows are known not to be written (a failed batch), and so are the
// rows still queued. The rest are committed while the transaction is open; what is not
// committed is counted as lost.
void TableWriter::endWrites(const Error& error, long long unwritten, const char* what) {
    if (batch_) unwritten += static_cast<long long>(batch_->rows());
    pending_ -= unwritten;
    pendingBytes_ = 0;
    batch_.reset();
    spare_.reset();
    if (connection_.inTransaction()) {
        bool committed = false;
        if (connection_.session().transactionOpenAfter(error)) {
            try {
                connection_.commit();
                committed = true;
            } catch (const Error&) {
                // The commit rolled back; the rows it held are counted below.
            }
        }
        if (!committed && connection_.inTransaction()) {
            try {
                connection_.rollback();
            } catch (const Error&) {
                // Whatever the server still held of the transaction is gone with it.
            }
        }
        if (committed) pending_ = 0;
    }
    const long long lostRows = unwritten + pending_;
    pending_ = 0;
    throw UnkeptRowsError(what + std::string(error.what()), lostRows, error);
}

std::vector<RefusedRow> TableWriter::takeRefusedRows() { return std::exchange(refused_, {}); }

}  // namespace dbaccess
