#pragma once
// The destination columns of a bulk copy paired with the source's, and a source row turned into
// the destination's values. Each destination column takes the first source column of the same
// name (letter case ignored). A null value is written as NULL where the column accepts null; a
// NOT NULL column is left out, to its default.

#include <cstddef>
#include <string>
#include <vector>

#include "dbaccess/Field.h"
#include "dbaccess/Value.h"
#include "dbaccess/ValueFit.h"

namespace dbaccess {

// The destination's values of one source row: which destination columns are assigned (their
// positions, in order) and the value of each.
struct AssignedRow {
    std::vector<std::size_t> columns;
    std::vector<BoundValue> values;
    std::size_t bytes = 0;  // the values' size, about as the server receives them
};

class ColumnMatch {
public:
    // `destination`: the table's columns, `nullable` false where the table declares NOT NULL;
    // `rules`: how values must fit them.
    ColumnMatch(std::vector<ColumnInfo> destination, FitRules rules);

    void match(const std::vector<ColumnInfo>& source);
    bool matched() const { return matched_; }
    const ColumnInfo& column(std::size_t position) const { return row_[position].info(); }
    const FitRules& rules() const { return rules_; }
    // How many columns the destination has.
    std::size_t size() const { return row_.size(); }

    // The row's values converted to the destination's types. A value a column cannot take
    // raises dbaccess::Error naming the column.
    AssignedRow assign(const std::vector<Field>& sourceRow);
    // The counts since the last call, per destination column, and zeroed.
    std::vector<FitCounts> takeFitCounts();

private:
    std::vector<Field> row_;     // the destination row being assigned
    std::vector<int> sourceOf_;  // per destination column: the source column, or -1
    FitRules rules_;
    std::vector<FitCounts> fits_;  // per destination column
    bool matched_ = false;
};

}  // namespace dbaccess
