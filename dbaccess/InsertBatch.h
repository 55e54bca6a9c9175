#pragma once
// Rows queued for one INSERT statement and written together, one round trip for many rows.
// A parameter array runs inside a savepoint; when the server refuses any of its rows, the
// savepoint is rolled back (a refused INSERT that lists every row needs none) and the rows are
// written one by one, so each refused row is known by its own error and every other row is
// kept. An error that ends writes rolls the savepoint back too, so that none of the batch's
// rows is written. Memory is bounded by bytes (and by what the server accepts in one packet):
// every row's element of a column is as wide as the column's
// widest value, so a large value travels in a batch of its own.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/Connection.h"
#include "dbaccess/RefusedRow.h"
#include "dbaccess/Value.h"

namespace dbaccess {

class Statement;

class InsertBatch {
public:
    static constexpr std::size_t kArrayBudgetBytes = 4 * 1024 * 1024;

    // `columns` describe the statement's markers, in order; a batch holds at most `budgetBytes`.
    InsertBatch(Connection& connection, std::string sql, std::vector<ColumnInfo> columns,
                std::size_t budgetBytes = kArrayBudgetBytes);
    ~InsertBatch();

    // Whether a row of these values can join the queued rows within the budget. A row always
    // fits an empty queue.
    bool fits(const std::vector<BoundValue>& values) const;
    // Queues one row: the statement's values in order, and the text that names the row.
    void add(std::string key, std::vector<BoundValue> values);
    std::size_t rows() const { return rows_.size(); }
    // Writes the queued rows (inside the connection's open transaction) and empties the queue.
    // Refused rows are added to `refused`. An error that ends writes, or one that took the
    // transaction with it, is raised, and then none of the rows is written.
    void write(std::vector<RefusedRow>& refused);

private:
    void writeRows(std::vector<RefusedRow>& refused);
    void writeOneByOne(std::vector<RefusedRow>& refused);

    struct QueuedRow {
        std::string key;
        std::vector<BoundValue> values;
    };
    Connection& connection_;
    std::string sql_;
    std::vector<ColumnInfo> columns_;
    std::size_t budgetBytes_;
    std::vector<QueuedRow> rows_;
    std::vector<std::size_t> widths_;  // widest queued value of each column
    std::unique_ptr<Statement> stmt_;
};

}  // namespace dbaccess
