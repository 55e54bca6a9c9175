#pragma once
// Rows queued for one INSERT statement and written together with parameter arrays, one
// network round trip for many rows. The array runs inside a savepoint; when the server refuses
// any of its rows, the savepoint is rolled back and the rows are written one by one, so each
// refused row is known by its own error and every other row is kept. The arrays' memory is
// bounded by bytes: a large value travels in a batch of its own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dbaccess/Binding.h"
#include "dbaccess/Connection.h"
#include "dbaccess/RefusedRow.h"

namespace db {

class InsertBatch {
public:
    InsertBatch(Connection& connection, std::string sql, std::vector<ColumnInfo> columns);

    // Bytes the parameter arrays of one write may take: every row's element of a column is as
    // wide as the column's widest value.
    static constexpr std::size_t kArrayBudgetBytes = 4 * 1024 * 1024;

    // Whether a row of these values (in parameter form) can join the queued rows within the
    // budget. A row always fits an empty queue.
    bool fits(const std::vector<ParamSlot>& values) const;
    // Queues one row: the values of the statement's columns in parameter form, in order, and
    // the text that names the row in a refusal.
    void add(std::string key, std::vector<ParamSlot> values);
    std::size_t rows() const { return rows_.size(); }
    // Writes the queued rows (inside the connection's open transaction) and empties the queue.
    // Refused rows are added to `refused`; a failure of the connection itself is raised.
    void write(std::vector<RefusedRow>& refused);

private:
    bool writeArray();
    void writeOneByOne(std::vector<RefusedRow>& refused);
    void run(const std::string& sql);

    struct QueuedRow {
        std::string key;
        std::vector<ParamSlot> values;
    };
    Connection& connection_;
    std::string sql_;
    std::vector<ColumnInfo> columns_;
    std::vector<QueuedRow> rows_;
    std::vector<std::size_t> widths_;  // widest queued value of each column
    OdbcHandle arrayStmt_, rowStmt_;
};

}  // namespace db
