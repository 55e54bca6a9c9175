#include "dbaccess/InsertBatch.h"

#include <algorithm>

#include "dbaccess/Error.h"
#include "dbaccess/MultiRowInsert.h"
#include "dbaccess/Session.h"

namespace db {
namespace {

const char* const kSavepoint = "conv_post_batch";

// Bytes one value takes in its column's array element.
std::size_t ElementBytes(const BoundValue& value) { return std::max<std::size_t>(value.storage.bytes.size(), 8); }

}  // namespace

InsertBatch::InsertBatch(Connection& connection, std::string sql, std::vector<ColumnInfo> columns)
    : connection_(connection), sql_(std::move(sql)), columns_(std::move(columns)) {}

InsertBatch::~InsertBatch() = default;

bool InsertBatch::fits(const std::vector<BoundValue>& values) const {
    if (rows_.empty()) return true;
    // Rows that go as one INSERT listing them all stay within one statement's markers.
    if (connection_.traits().multiRowInserts && values.size() * (rows_.size() + 1) > kMaxMarkers) return false;
    std::size_t rowWidth = 0;
    for (size_t c = 0; c < values.size(); ++c) rowWidth += std::max(widths_[c], ElementBytes(values[c]));
    return rowWidth * (rows_.size() + 1) <= kArrayBudgetBytes;
}

void InsertBatch::add(std::string key, std::vector<BoundValue> values) {
    widths_.resize(values.size(), 0);
    for (size_t c = 0; c < values.size(); ++c) widths_[c] = std::max(widths_[c], ElementBytes(values[c]));
    rows_.push_back({std::move(key), std::move(values)});
}

void InsertBatch::write(std::vector<RefusedRow>& refused) {
    if (rows_.empty()) return;
    Session& session = connection_.session();
    if (!stmt_) stmt_ = session.prepare(sql_);
    if (rows_.size() == 1) {
        writeOneByOne(refused);
    } else {
        std::vector<const std::vector<BoundValue>*> rows;
        rows.reserve(rows_.size());
        for (const QueuedRow& row : rows_) rows.push_back(&row.values);
        // A refused parameter array may have written some of its rows; a refused INSERT that
        // lists them all wrote none.
        const bool partial = !connection_.traits().multiRowInserts;
        if (partial) session.execute(std::string("SAVEPOINT ") + kSavepoint, {});
        if (!stmt_->runMany(rows)) {
            if (partial) session.execute(std::string("ROLLBACK TO SAVEPOINT ") + kSavepoint, {});
            writeOneByOne(refused);
        }
        if (partial) session.execute(std::string("RELEASE SAVEPOINT ") + kSavepoint, {});
    }
    rows_.clear();
    std::fill(widths_.begin(), widths_.end(), 0);
}

void InsertBatch::writeOneByOne(std::vector<RefusedRow>& refused) {
    for (QueuedRow& row : rows_) {
        try {
            stmt_->run(row.values);
        } catch (const Error& e) {
            if (e.isConnectionFailure()) throw;
            std::vector<Field> written;
            for (size_t c = 0; c < row.values.size(); ++c) {
                Field& field = written.emplace_back(nullptr, columns_[c]);
                field.storage() = std::move(row.values[c].storage);
                if (!row.values[c].null) field.loadValue();
            }
            refused.push_back({e.what(), e.sqlState(), std::move(row.key), std::move(written)});
        }
    }
}

}  // namespace db
