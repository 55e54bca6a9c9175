#pragma once
// Writes a bulk copy's rows into one destination table. It describes the table's columns
// itself, pairs them once with the source's columns by name, and owns how rows reach the
// server: many rows a statement where each statement is a network round trip, written by a
// thread of their own while the next rows are read, a reused prepared INSERT elsewhere, and
// commits every kRowsPerCommit rows or kBytesPerCommit bytes of values, whichever comes first,
// where a refused row undoes only itself (else each row commits on its own). Refused rows do not raise: they are
// collected, each named by its key; so is a row too large for the server, before it is sent. An error that ends writes
// (a full or read-only database, a lost connection) or a transaction the database rolled back ends the writing: what
// can be kept is committed and the rows that are not in the destination are counted, never written one by one after a
// lost transaction.

#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/Error.h"
#include "dbaccess/Field.h"
#include "dbaccess/RefusedRow.h"

namespace dbaccess {

class Connection;
class InsertBatch;
class RowWriter;

// Writing a table ended with an error, and `lostRows` of the rows counted as written are not
// in the destination (0 when every one is): a failed commit, a database that rolled the open
// transaction back, or an error that ends writes (a full or read-only database, a lost
// connection) with rows queued or uncommitted.
class UnkeptRowsError : public Error {
public:
    UnkeptRowsError(const std::string& message, long long lostRows, const Error& cause)
        : Error(message, cause.sqlState(), cause.nativeCode(), cause.kind()), lostRows_(lostRows) {}
    long long lostRows() const { return lostRows_; }

private:
    long long lostRows_;
};

// Removes every row of a table.
void DeleteAllRows(Connection& connection, const std::string& table);
// Removes the rows whose integer key is at or above `from`, and those whose key is null.
void DeleteRowsFromKey(Connection& connection, const std::string& table, const std::string& key, std::int64_t from);

class TableWriter {
public:
    // Each commit syncs the disk (about 70 ms here on SQLite), so commits come by volume.
    static constexpr long long kRowsPerCommit = 50000;
    static constexpr std::size_t kBytesPerCommit = 64 * 1024 * 1024;
    static constexpr std::size_t kRowsPerArray = 500;

    // Describes the table's columns; reads no row.
    TableWriter(Connection& destination, std::string table);
    // Rolls back what was written and not committed.
    ~TableWriter();
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    // Pairs each destination column with the first source column of the same name (letter
    // case ignored). `keyColumns` name a refused row; when empty, the destination's primary
    // key does, else the first column.
    void matchColumns(const std::vector<ColumnInfo>& source, const std::vector<std::string>& keyColumns);
    bool columnsMatched() const { return matched_; }

    // Writes one source row. A null value is written as NULL where the column accepts null;
    // a NOT NULL column is left to its default. Raises UnkeptRowsError when the writing ends
    // (the row itself is then not written).
    void write(const std::vector<Field>& sourceRow);
    // Writes what is queued and commits it; UnkeptRowsError as write().
    void finish();
    // Rows refused since the last call, in the order written (rows being written in the
    // background are reported once written).
    std::vector<RefusedRow> takeRefusedRows();

private:
    std::string keyText(const std::vector<Field>& sourceRow) const;
    std::vector<Field> assignedFields() const;
    bool fitsServer(const std::vector<size_t>& columns, const std::vector<Field>& sourceRow);
    void queue(const std::vector<size_t>& columns, const std::vector<Field>& sourceRow);
    void insertOne(const std::vector<size_t>& columns, const std::vector<Field>& sourceRow);
    void flush();
    void settle();
    bool lostTransaction(const Error& error);
    void commit();
    [[noreturn]] void endWrites(const Error& error, long long unwritten, const char* what = "");

    Connection& connection_;
    std::string table_;
    std::vector<Field> row_;          // the destination row being written
    std::vector<int> sourceOf_;       // per destination column: the source column, or -1
    std::vector<size_t> keySources_;  // source columns that name a row
    bool matched_ = false;
    bool arrays_ = false;
    bool batchCommits_ = false;
    std::unique_ptr<RowWriter> single_;
    std::unique_ptr<InsertBatch> batch_;  // the rows being queued
    std::unique_ptr<InsertBatch> spare_;  // the rows handed over to writing_, then the next queue
    std::future<void> writing_;
    long long writingRows_ = 0;               // how many rows were handed over
    std::vector<RefusedRow> writingRefused_;  // what the server refused of the rows handed over
    std::vector<size_t> batchColumns_;
    std::vector<RefusedRow> refused_;
    long long pending_ = 0;         // rows written or queued since the last commit, refused ones taken off
    std::size_t pendingBytes_ = 0;  // bytes of values written since the last commit
};

}  // namespace dbaccess
