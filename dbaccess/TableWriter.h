#pragma once
// Writes a bulk copy's rows into one destination table. It describes the table's columns
// itself, pairs them once with the source's columns by name, and owns how rows reach the
// server: many rows a statement where each statement is a network round trip, written by a
// thread of their own while the next rows are read, a reused prepared INSERT elsewhere, and
// commits every kRowsPerCommit rows where a refused row undoes only itself (else each row
// commits on its own). Refused rows do not raise: they are collected, each named by its key.

#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/Error.h"
#include "dbaccess/Field.h"
#include "dbaccess/RefusedRow.h"

namespace db {

class Connection;
class InsertBatch;
class RowWriter;

// Rows counted as written that did not reach the destination: a failed commit, or a server
// that rolled the open transaction back.
class UnkeptRowsError : public Error {
public:
    UnkeptRowsError(const std::string& message, long long lostRows) : Error(message), lostRows_(lostRows) {}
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
    static constexpr long long kRowsPerCommit = 10000;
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
    // a NOT NULL column is left to its default. Raises UnkeptRowsError when rows written
    // since the last commit were lost, db::Error when the connection fails.
    void write(const std::vector<Field>& sourceRow);
    // Writes what is queued and commits it.
    void finish();
    // Rows refused since the last call, in the order written (rows being written in the
    // background are reported once written).
    std::vector<RefusedRow> takeRefusedRows();

private:
    std::string keyText(const std::vector<Field>& sourceRow) const;
    void queue(const std::vector<size_t>& columns, const std::vector<Field>& sourceRow);
    void insertOne(const std::vector<Field>& sourceRow);
    void flush();
    void settle();
    void stopWriting();
    void commit();
    [[noreturn]] void lost(const Error& error, const char* what);
    bool undoesTransaction(const Error& error) const;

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
    std::vector<RefusedRow> writingRefused_;  // what the server refused of the rows handed over
    std::vector<size_t> batchColumns_;
    std::vector<RefusedRow> refused_;
    long long pending_ = 0;  // rows written since the last commit, refused ones taken off
};

}  // namespace db
