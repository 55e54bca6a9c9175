#pragma once
// Rows of a bulk copy queued to be written together by one INSERT statement: for each row the
// text that names it and the values of the statement's markers, or, for a row refused before it
// was sent, what refused it (it keeps its place, so that refusals are told in row order).
// Memory is bounded by bytes: every row's element of a column is as wide as the column's
// widest value (the way parameter arrays are laid out), so a large value travels in a batch of
// its own.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "dbaccess/RefusedRow.h"
#include "dbaccess/Value.h"

namespace dbaccess {

struct QueuedRow {
    std::string key;
    std::vector<BoundValue> values;
    std::optional<RefusedRow> refusal;  // refused before it was sent
};

class InsertBatch {
public:
    static constexpr std::size_t kBudgetBytes = 4 * 1024 * 1024;

    // A batch of at most `maxRows` rows and `budgetBytes` of values; its statement is set with
    // its first row to write.
    InsertBatch(std::size_t maxRows, std::size_t budgetBytes) : maxRows_(maxRows), budgetBytes_(budgetBytes) {}

    // The INSERT and the columns of its markers, in order; empty until a row to write joins.
    const std::string& sql() const { return sql_; }
    const std::vector<ColumnInfo>& columns() const { return columns_; }
    // Whether a row of these values for the statement `sql` can join within the row and byte
    // limits. A row always fits a batch that holds no row to write.
    bool fits(const std::string& sql, const std::vector<BoundValue>& values) const;
    // `wholeRow`: the statement assigns every column of the table.
    void add(const std::string& sql, const std::vector<ColumnInfo>& columns, bool wholeRow, std::string key,
             std::vector<BoundValue> values);
    // A row refused before it was sent, in its place among the others.
    void addRefused(RefusedRow refused);

    // Whether the statement assigns every column of the table, in the table's order.
    bool wholeRows() const { return wholeRows_; }
    std::vector<QueuedRow>& rows() { return rows_; }
    std::size_t size() const { return rows_.size(); }
    bool full() const { return rows_.size() >= maxRows_; }
    // Whether some row was refused before it was sent.
    bool holdsRefusals() const { return refusals_ > 0; }
    // The values' bytes, about as the server receives them.
    std::size_t valueBytes() const { return valueBytes_; }

private:
    std::size_t maxRows_;
    std::size_t budgetBytes_;
    std::string sql_;
    std::vector<ColumnInfo> columns_;
    bool wholeRows_ = false;
    std::vector<QueuedRow> rows_;
    std::vector<std::size_t> widths_;  // widest queued value of each column
    std::size_t refusals_ = 0;
    std::size_t valueBytes_ = 0;
};

}  // namespace dbaccess
