#include "dbaccess/InsertBatch.h"

#include <algorithm>
#include <cstring>

#include "dbaccess/Error.h"

namespace db {
namespace {

const char* const kSavepoint = "conv_post_batch";

// One column of a parameter array: values side by side in `width`-byte elements.
struct ArrayColumn {
    ParamShape shape{};
    SQLLEN width = 1;
    std::vector<char> data;
    std::vector<SQLLEN> indicators;
};

OdbcHandle Prepare(Connection& connection, const std::string& sql) {
    OdbcHandle stmt = AllocHandle(SQL_HANDLE_STMT, connection.handle());
    Check(SQLPrepare(stmt.get(), (SQLCHAR*)sql.c_str(), SQL_NTS), SQL_HANDLE_STMT, stmt.get(), "preparing " + sql);
    return stmt;
}

// Bytes one value takes in its column's array element.
std::size_t ElementBytes(const ParamSlot& slot) { return std::max<std::size_t>(slot.value.bytes.size(), 8); }

}  // namespace

InsertBatch::InsertBatch(Connection& connection, std::string sql, std::vector<ColumnInfo> columns)
    : connection_(connection), sql_(std::move(sql)), columns_(std::move(columns)), widths_(columns_.size(), 0) {}

bool InsertBatch::fits(const std::vector<ParamSlot>& values) const {
    if (rows_.empty()) return true;
    std::size_t rowWidth = 0;
    for (size_t c = 0; c < values.size(); ++c) rowWidth += std::max(widths_[c], ElementBytes(values[c]));
    return rowWidth * (rows_.size() + 1) <= kArrayBudgetBytes;
}

void InsertBatch::add(std::string key, std::vector<ParamSlot> values) {
    for (size_t c = 0; c < values.size(); ++c) widths_[c] = std::max(widths_[c], ElementBytes(values[c]));
    rows_.push_back({std::move(key), std::move(values)});
}

void InsertBatch::run(const std::string& sql) {
    OdbcHandle stmt = AllocHandle(SQL_HANDLE_STMT, connection_.handle());
    Check(SQLExecDirect(stmt.get(), (SQLCHAR*)sql.c_str(), SQL_NTS), SQL_HANDLE_STMT, stmt.get(), sql);
}

void InsertBatch::write(std::vector<RefusedRow>& refused) {
    if (rows_.empty()) return;
    if (rows_.size() == 1) {
        writeOneByOne(refused);
    } else {
        run(std::string("SAVEPOINT ") + kSavepoint);
        if (!writeArray()) {
            run(std::string("ROLLBACK TO SAVEPOINT ") + kSavepoint);
            writeOneByOne(refused);
        }
        run(std::string("RELEASE SAVEPOINT ") + kSavepoint);
    }
    rows_.clear();
    std::fill(widths_.begin(), widths_.end(), 0);
}

// False when the server refused the array or any row of it; a lost connection is raised.
bool InsertBatch::writeArray() {
    const SQLULEN count = rows_.size();
    std::vector<ArrayColumn> columns(columns_.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        ArrayColumn& column = columns[c];
        column.shape = ShapeOf(columns_[c]);
        const bool fixed = column.shape.cType == SQL_C_SBIGINT || column.shape.cType == SQL_C_DOUBLE;
        for (const QueuedRow& row : rows_)
            column.width = std::max<SQLLEN>(column.width, fixed ? 8 : static_cast<SQLLEN>(row.values[c].value.bytes.size()));
        column.data.assign(static_cast<size_t>(column.width) * count, 0);
        column.indicators.resize(count);
        for (SQLULEN r = 0; r < count; ++r) {
            const ParamSlot& slot = rows_[r].values[c];
            char* element = column.data.data() + static_cast<size_t>(column.width) * r;
            if (slot.indicator == SQL_NULL_DATA) {
                column.indicators[r] = SQL_NULL_DATA;
            } else if (column.shape.cType == SQL_C_SBIGINT) {
                std::memcpy(element, &slot.value.integer, 8);
                column.indicators[r] = 0;
            } else if (column.shape.cType == SQL_C_DOUBLE) {
                std::memcpy(element, &slot.value.real, 8);
                column.indicators[r] = 0;
            } else {
                std::memcpy(element, slot.value.bytes.data(), slot.value.bytes.size());
                column.indicators[r] = static_cast<SQLLEN>(slot.value.bytes.size());
            }
        }
    }
    if (!arrayStmt_) arrayStmt_ = Prepare(connection_, sql_);
    SQLHSTMT stmt = arrayStmt_.get();
    std::vector<SQLUSMALLINT> status(count, SQL_PARAM_UNUSED);
    SQLULEN processed = 0;
    const std::string context = "writing " + std::to_string(count) + " rows with " + sql_;
    Check(SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0),
          SQL_HANDLE_STMT, stmt, context);
    Check(SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(count), 0), SQL_HANDLE_STMT,
          stmt, context);
    Check(SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, status.data(), 0), SQL_HANDLE_STMT, stmt, context);
    Check(SQLSetStmtAttr(stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0), SQL_HANDLE_STMT, stmt, context);
    for (size_t c = 0; c < columns.size(); ++c) {
        ArrayColumn& column = columns[c];
        const SQLULEN size = std::max<SQLULEN>(column.shape.size, static_cast<SQLULEN>(column.width));
        Check(SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(c + 1), SQL_PARAM_INPUT, column.shape.cType,
                               column.shape.sqlType, size, column.shape.digits, column.data.data(), column.width,
                               column.indicators.data()),
              SQL_HANDLE_STMT, stmt, context);
    }
    const SQLRETURN rc = SQLExecute(stmt);
    if (!SQL_SUCCEEDED(rc)) {
        // A lost connection, or a transaction the server rolled back whole (class 40: deadlock,
        // serialization), leaves no savepoint to return to: the caller must know.
        const Diagnostics diag = ReadDiagnostics(SQL_HANDLE_STMT, stmt);
        SQLFreeStmt(stmt, SQL_CLOSE);
        const Error error(diag.text + " (" + context + ")", diag.firstState);
        if (error.isConnectionFailure() || diag.firstState.rfind("40", 0) == 0) throw error;
        return false;
    }
    SQLFreeStmt(stmt, SQL_CLOSE);
    return processed == count && std::all_of(status.begin(), status.end(), [](SQLUSMALLINT s) {
               return s == SQL_PARAM_SUCCESS || s == SQL_PARAM_SUCCESS_WITH_INFO;
           });
}

void InsertBatch::writeOneByOne(std::vector<RefusedRow>& refused) {
    if (!rowStmt_) rowStmt_ = Prepare(connection_, sql_);
    SQLHSTMT stmt = rowStmt_.get();
    for (QueuedRow& row : rows_) {
        try {
            for (size_t c = 0; c < row.values.size(); ++c) {
                ParamSlot& slot = row.values[c];
                const bool isNull = slot.indicator == SQL_NULL_DATA;
                BindStoredValue(stmt, static_cast<SQLUSMALLINT>(c + 1), columns_[c], isNull, slot);
            }
            Check(SQLExecute(stmt), SQL_HANDLE_STMT, stmt, "inserting with " + sql_);
            SQLFreeStmt(stmt, SQL_CLOSE);
        } catch (const Error& e) {
            SQLFreeStmt(stmt, SQL_CLOSE);
            if (e.isConnectionFailure()) throw;
            std::vector<Field> written;
            for (size_t c = 0; c < row.values.size(); ++c) {
                Field& field = written.emplace_back(nullptr, columns_[c]);
                field.storage() = std::move(row.values[c].value);
                if (row.values[c].indicator != SQL_NULL_DATA) field.loadValue();
            }
            refused.push_back({e.what(), e.sqlState(), std::move(row.key), std::move(written)});
        }
    }
}

}  // namespace db
