#pragma once
// Appended rows queued for one INSERT statement and written together with parameter arrays,
// one network round trip for many rows. The array runs inside a savepoint; when the server
// refuses any of its rows, the savepoint is rolled back and the rows are written one by one,
// so each refused row is known by its own error and every other row is kept.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dbaccess/Binding.h"
#include "dbaccess/Connection.h"

namespace db {

// A queued row the server refused, with the error it gave.
struct RefusedRow {
    std::int64_t sequence;  // which post it was, counted by the query from 1
    std::string message;
};

class InsertBatch {
public:
    InsertBatch(Connection& connection, std::string sql, std::vector<ColumnInfo> columns);

    // Queues one row: the values of the statement's columns, in order.
    void add(std::int64_t sequence, std::vector<ParamSlot> values);
    std::size_t rows() const { return rows_.size(); }
    std::size_t bytes() const { return bytes_; }
    // Writes the queued rows (inside the connection's open transaction) and empties the queue.
    // Refused rows are added to `refused`; a failure of the connection itself is raised.
    void write(std::vector<RefusedRow>& refused);

private:
    bool writeArray();
    void writeOneByOne(std::vector<RefusedRow>& refused);
    void run(const std::string& sql);

    struct QueuedRow {
        std::int64_t sequence;
        std::vector<ParamSlot> values;
    };
    Connection& connection_;
    std::string sql_;
    std::vector<ColumnInfo> columns_;
    std::vector<QueuedRow> rows_;
    std::size_t bytes_ = 0;
    OdbcHandle arrayStmt_, rowStmt_;
};

}  // namespace db
