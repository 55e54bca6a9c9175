/*
 * Fills and sizes one batch: fits checks the row limit, the statement and the bytes that
 * column-wide value arrays would take; add sets the statement from the first row and widens each
 * column; addRefused keeps a refused row's place without counting its bytes.
 */
#include "dbaccess/InsertBatch.h"

#include <algorithm>

namespace dbaccess {
namespace {

// Bytes one value takes in its column's array element.
std::size_t ElementBytes(const BoundValue& value) { return std::max<std::size_t>(value.storage.bytes.size(), 8); }

}  // namespace

bool InsertBatch::fits(const std::string& sql, const std::vector<BoundValue>& values) const {
    if (full()) return false;
    if (sql_.empty()) return true;
    if (sql != sql_) return false;
    std::size_t rowWidth = 0;
    for (std::size_t c = 0; c < values.size(); ++c) rowWidth += std::max(widths_[c], ElementBytes(values[c]));
    // Refused rows send no values, so they are excluded. Example: widths {8, 100}, new values of 8
    // and 300 bytes give a row of 308; with three rows queued, 4 × 308 = 1232 must stay within the
    // budget.
    return rowWidth * (rows_.size() - refusals_ + 1) <= budgetBytes_;
}

void InsertBatch::add(const std::string& sql, const std::vector<ColumnInfo>& columns, bool wholeRow, std::string key,
                      std::vector<BoundValue> values) {
    if (sql_.empty()) {
        sql_ = sql;
        columns_ = columns;
        wholeRows_ = wholeRow;
        widths_.assign(values.size(), 0);
    }
    for (std::size_t c = 0; c < values.size(); ++c) {
        widths_[c] = std::max(widths_[c], ElementBytes(values[c]));
        // Counts actual sizes plus 8 per value, not the padded array widths.
        valueBytes_ += values[c].storage.bytes.size() + 8;
    }
    rows_.push_back({std::move(key), std::move(values), std::nullopt});
}

void InsertBatch::addRefused(RefusedRow refused) {
    ++refusals_;
    std::string key = refused.key;
    rows_.push_back({std::move(key), {}, std::move(refused)});
}

}  // namespace dbaccess
