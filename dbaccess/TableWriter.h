#pragma once
// Writes a bulk copy's rows into one destination table. It describes the table's columns
// itself, pairs them once with the source's columns by name, and hands the rows, a batch at a
// time, to a thread of its own that writes them (see BatchWriter) while the next rows are read.
// Refused rows do not raise: they are collected in row order, each named by its key; so is a
// row whose value the destination cannot take, or too large for the server, before it is sent.
// An error that ends writes (a full or read-only database, a lost connection) or a transaction
// the database rolled back ends the writing: what can be kept is committed, and the rows that
// are not in the destination are counted, never written one by one after a lost transaction.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/ColumnMatch.h"
#include "dbaccess/Error.h"
#include "dbaccess/Field.h"
#include "dbaccess/PacketLimit.h"
#include "dbaccess/RefusedRow.h"
#include "dbaccess/RowKey.h"
#include "dbaccess/UnkeptRowsError.h"

namespace dbaccess {

class BatchWriter;
class Connection;
class InsertBatch;
class RowWriter;
class WorkerThread;

// Removes every row of a table.
void DeleteAllRows(Connection& connection, const std::string& table);
// Removes the rows whose integer key is at or above `from`, and those whose key is null.
void DeleteRowsFromKey(Connection& connection, const std::string& table, const std::string& key, std::int64_t from);

class TableWriter {
public:
    // Describes the table's columns; reads no row. `maxRefusedRows`: the writing stops once that
    // many rows were refused (0: no limit); `zeroDatesToNull`: zero dates the server cannot keep
    // are written as NULL instead of refused.
    TableWriter(Connection& destination, std::string table, long long maxRefusedRows = 0, bool zeroDatesToNull = false);
    // Lets the batch being written end, then rolls back what was written and not committed.
    ~TableWriter();
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    // Pairs each destination column with the first source column of the same name (letter
    // case ignored). `keyColumns` name a refused row; when empty, the destination's primary
    // key does, else the first column.
    void matchColumns(const std::vector<ColumnInfo>& source, const std::vector<std::string>& keyColumns);
    bool columnsMatched() const { return columns_.matched(); }

    // Writes one source row. A null value is written as NULL where the column accepts null;
    // a NOT NULL column is left to its default. Raises UnkeptRowsError when the writing ends
    // (the row itself is then not written).
    void write(const std::vector<Field>& sourceRow);
    // Writes what is queued and commits it; UnkeptRowsError as write().
    void finish();
    // Rows refused since the last call, in row order (rows being written in the background are
    // told once written).
    std::vector<RefusedRow> takeRefusedRows();
    // The columns whose values were rounded or set to NULL since the last call (ValueFit.h).
    std::vector<ColumnFitCount> takeFitCounts();
    // Whether the most refused rows allowed were reached: rows written after that are left out.
    bool stoppedAtRefusedRowLimit() const;
    // Rows given to write() that were left out once the limit was reached, those after the last
    // refused row allowed in its batch included: they count as neither attempted nor posted.
    long long rowsNotAttempted() const;

private:
    void queue(const std::string& sql, std::string key, std::vector<BoundValue> values);
    void queueRefused(RefusedRow row);
    std::unique_ptr<InsertBatch> newBatch() const;
    void submit();
    void raiseIfEnded();
    const std::string& insertSqlFor(const std::vector<std::size_t>& columns);

    Connection& connection_;
    std::string table_;
    ColumnMatch columns_;
    RowKey key_;
    PacketLimit packetLimit_;
    std::size_t rowsPerBatch_;
    std::unique_ptr<RowWriter> statements_;  // builds the INSERT of a set of columns
    std::vector<std::size_t> lastColumns_;   // the columns of the last INSERT built, and its text
    std::vector<ColumnInfo> lastInfos_;
    std::string lastSql_;
    std::unique_ptr<InsertBatch> batch_;  // the rows being queued
    long long notAttemptedHere_ = 0;      // rows left out before they were handed over
    std::unique_ptr<BatchWriter> writer_;
    std::unique_ptr<WorkerThread> thread_;
};

}  // namespace dbaccess
