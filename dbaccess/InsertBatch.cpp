#include "dbaccess/InsertBatch.h"

#include <algorithm>

#include "dbaccess/Error.h"
#include "dbaccess/MultiRowInsert.h"
#include "dbaccess/Session.h"

namespace dbaccess {
namespace {

const char* const kSavepoint = "conv_post_batch";

// Bytes one value takes in its column's array element.
std::size_t ElementBytes(const BoundValue& value) { return std::max<std::size_t>(value.storage.bytes.size(), 8); }

}  // namespace

InsertBatch::InsertBatch(Connection& connection, std::string sql, std::vector<ColumnInfo> columns,
                         std::size_t budgetBytes)
    : connection_(connection), sql_(std::move(sql)), columns_(std::move(columns)), budgetBytes_(budgetBytes) {}

InsertBatch::~InsertBatch() = default;

bool InsertBatch::fits(const std::vector<BoundValue>& values) const {
    if (rows_.empty()) return true;
    // Rows that go as one INSERT listing them all stay within one statement's markers.
    if (connection_.traits().multiRowInserts && values.size() * (rows_.size() + 1) > kMaxMarkers) return false;
    std::size_t rowWidth = 0;
    for (size_t c = 0; c < values.size(); ++c) rowWidth += std::max(widths_[c], ElementBytes(values[c]));
    return rowWidth * (rows_.size() + 1) <= budgetBytes_;
}

void InsertBatch::add(std::string key, std::vector<BoundValue> values) {
    widths_.resize(values.size(), 0);
    for (size_t c = 0; c < values.size(); ++c) widths_[c] = std::max(widths_[c], ElementBytes(values[c]));
    rows_.push_back({std::move(key), std::move(values)});
}

void InsertBatch::write(std::vector<RefusedRow>& refused) {
    if (rows_.empty()) return;
    const size_t refusedBefore = refused.size();
    try {
        writeRows(refused);
    } catch (const Error&) {
        refused.resize(refusedBefore);
        rows_.clear();
        throw;
    }
    rows_.clear();
    std::fill(widths_.begin(), widths_.end(), 0);
}

void InsertBatch::writeRows(std::vector<RefusedRow>& refused) {
    Session& session = connection_.session();
    if (!stmt_) stmt_ = session.prepare(sql_);
    if (rows_.size() == 1) return writeOneByOne(refused);
    std::vector<const std::vector<BoundValue>*> rows;
    rows.reserve(rows_.size());
    for (const QueuedRow& row : rows_) rows.push_back(&row.values);
    // A refused parameter array may have written some of its rows and runs inside a savepoint;
    // a refused INSERT that lists every row wrote none and needs no savepoint.
    const bool partial = !connection_.traits().multiRowInserts;
    const auto savepoint = [&](const char* verb) {
        if (partial) session.execute(std::string(verb) + kSavepoint, {});
    };
    savepoint("SAVEPOINT ");
    try {
        if (!stmt_->runMany(rows)) {
            savepoint("ROLLBACK TO SAVEPOINT ");
            writeOneByOne(refused);
        }
    } catch (const Error&) {
        try {
            savepoint("ROLLBACK TO SAVEPOINT ");
        } catch (const Error&) {
            // The transaction went with the error; nothing of the batch is left either way.
        }
        throw;
    }
    savepoint("RELEASE SAVEPOINT ");
}

void InsertBatch::writeOneByOne(std::vector<RefusedRow>& refused) {
    Session& session = connection_.session();
    for (QueuedRow& row : rows_) {
        try {
            stmt_->run(row.values);
        } catch (const Error& e) {
            if (e.endsWrites() || !session.transactionOpenAfter(e)) throw;
            std::vector<Field> written;
            for (size_t c = 0; c < row.values.size(); ++c) {
                Field& field = written.emplace_back(nullptr, columns_[c]);
                field.storage() = std::move(row.values[c].storage);
                if (!row.values[c].null) field.loadValue();
            }
            refused.push_back(
                {e.what(), e.sqlState(), std::move(row.key), std::move(written), e.kind() == ErrorKind::ValueCut});
        }
    }
}

}  // namespace dbaccess
