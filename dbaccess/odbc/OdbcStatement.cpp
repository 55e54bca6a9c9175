/*
 * Prepares one statement when it is built and runs it with bound values. run binds one row,
 * executes it while it is marked as running, and raises on an error or on a value cut to fit.
 * runMany sends many rows in the way chosen by manyRows_: as parameter arrays on the same handle,
 * as one multi-row INSERT on a second handle prepared for the part's row count, or, for other
 * modes, through the base Statement. The last two share executeBound. It reports a refusal or a
 * cut value as false, so the caller can retry rows one by one, and it raises errors that end the
 * batch.
 */
#include "dbaccess/odbc/OdbcStatement.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "dbaccess/Error.h"
#include "dbaccess/MultiRowInsert.h"
#include "dbaccess/odbc/Binding.h"

namespace dbaccess {
namespace {

// One column of a parameter array: values side by side in `width`-byte elements.
struct ArrayColumn {
    // Width starts at 1, so the data buffer is never zero-sized. It holds width times the row
    // count in bytes, with one indicator per row.
    ParamShape shape{};
    SQLLEN width = 1;
    std::vector<char> data;
    std::vector<SQLLEN> indicators;
};

using Rows = std::vector<const std::vector<BoundValue>*>;

// The bytes of a value of fixed size in its C type; nothing for a value sent as bytes of its own.
std::size_t FixedSize(SQLSMALLINT cType) {
    // 0 marks a value whose length varies from row to row.
    switch (cType) {
        case SQL_C_SBIGINT:
        case SQL_C_DOUBLE: return 8;
        case SQL_C_TYPE_DATE: return sizeof(SQL_DATE_STRUCT);
        case SQL_C_TYPE_TIMESTAMP: return sizeof(SQL_TIMESTAMP_STRUCT);
        default: return 0;
    }
}

// Returns a pointer into the storage; the caller copies FixedSize bytes from it.
const void* FixedValue(const Field::Storage& storage, SQLSMALLINT cType) {
    switch (cType) {
        case SQL_C_SBIGINT: return &storage.integer;
        case SQL_C_DOUBLE: return &storage.real;
        default: return &storage.stamp;  // the date structure is the timestamp structure's first part
    }
}

ArrayColumn FillColumn(const Rows& rows, size_t c, BindStyle style) {
    ArrayColumn column;
    // The shape comes from the first row, so every row must have the same type in column c.
    column.shape = ShapeOf((*rows.front())[c].type, style);
    const std::size_t fixed = FixedSize(column.shape.cType);
    // Date kinds sent as text are written out once.
    std::vector<std::string> texts;
    // Texts, when present, line up with the rows index by index.
    if (SendsWrittenText((*rows.front())[c], column.shape))
        for (const auto* row : rows) texts.push_back(ParamText((*row)[c], style));
    const auto bytesOf = [&](size_t r) -> const std::string& {
        return texts.empty() ? (*rows[r])[c].storage.bytes : texts[r];
    };
    // Width is the fixed size, or the longest byte string. For "ab", "abcd" and a null, width is
    // 4, data is 12 bytes, and the indicators are 2, 4 and SQL_NULL_DATA.
    for (size_t r = 0; r < rows.size(); ++r)
        column.width = std::max<SQLLEN>(column.width, static_cast<SQLLEN>(fixed > 0 ? fixed : bytesOf(r).size()));
    column.data.assign(static_cast<size_t>(column.width) * rows.size(), 0);
    column.indicators.resize(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const BoundValue& value = (*rows[r])[c];
        char* element = column.data.data() + static_cast<size_t>(column.width) * r;
        if (value.null) {
            column.indicators[r] = SQL_NULL_DATA;
        } else if (fixed > 0) {
            std::memcpy(element, FixedValue(value.storage, column.shape.cType), fixed);
            column.indicators[r] = 0;
        } else {
            const std::string& bytes = bytesOf(r);
            std::memcpy(element, bytes.data(), bytes.size());
            column.indicators[r] = static_cast<SQLLEN>(bytes.size());
        }
    }
    return column;
}

std::vector<ArrayColumn> FillColumns(const Rows& rows, BindStyle style) {
    std::vector<ArrayColumn> columns;
    // The column count is taken from the first row, so every row must have that many values.
    for (size_t c = 0; c < rows.front()->size(); ++c) columns.push_back(FillColumn(rows, c, style));
    return columns;
}

// Binds marker `number` to the column's elements from row `row` on (the whole array when the
// statement runs with a parameter array).
void BindElement(const OdbcLink& link, SQLHSTMT stmt, SQLUSMALLINT number, ArrayColumn& column, size_t row,
                 const std::string& context) {
    // The buffer length is the width, which is the stride the driver uses between elements of a
    // column-wise array. The pointer starts at element `row`.
    const SQLULEN size = BoundSize(column.shape, static_cast<SQLULEN>(column.width));
    link.check(SQLBindParameter(stmt, number, SQL_PARAM_INPUT, column.shape.cType, column.shape.sqlType, size,
                                column.shape.digits, column.data.data() + static_cast<size_t>(column.width) * row,
                                column.width, &column.indicators[row]),
               SQL_HANDLE_STMT, stmt, context);
}

}  // namespace

OdbcStatement::OdbcStatement(SQLHDBC dbc, std::string sql, std::shared_ptr<OdbcLink> link, ManyRows manyRows,
                             bool keepsTransaction)
    : link_(std::move(link)),
      dbc_(dbc),
      sql_(std::move(sql)),
      manyRows_(manyRows),
      keepsTransaction_(keepsTransaction),
      stmt_(prepare(sql_)) {}

OdbcHandle OdbcStatement::prepare(const std::string& sql) const {
    OdbcHandle stmt = AllocHandle(SQL_HANDLE_STMT, dbc_);
    // Each prepared handle gets the query timeout before it is prepared; a failure to prepare
    // raises.
    link_->setUp(stmt.get());
    link_->check(SQLPrepare(stmt.get(), (SQLCHAR*)sql.c_str(), SQL_NTS), SQL_HANDLE_STMT, stmt.get(),
                 StatementContext("preparing", sql));
    return stmt;
}

std::int64_t OdbcStatement::run(const std::vector<BoundValue>& values) {
    SQLHSTMT stmt = stmt_.get();
    // Binds into buffers_, a member that stays alive through the execute that reads it.
    BindValues(stmt, values, link_->bindStyle(), buffers_);
    SQLRETURN rc;
    {
        const OdbcLink::Running running(*link_, stmt);
        rc = SQLExecute(stmt);
    }
    // SQL_SUCCESS_WITH_INFO also enters here, so its warnings are read too.
    if (rc != SQL_SUCCESS && rc != SQL_NO_DATA) {
        // Read before any other call on the statement, which would clear them.
        const Diagnostics diag = ReadDiagnostics(SQL_HANDLE_STMT, stmt);
        const std::string context = StatementContext("executing", sql_);
        // The statement is closed before raising, so the handle can run again.
        if (!SQL_SUCCEEDED(rc) || diag.valueCut) SQLFreeStmt(stmt, SQL_CLOSE);
        if (!SQL_SUCCEEDED(rc)) throw link_->errorOf(diag, context);
        if (diag.valueCut)
            throw Error("Value cut to fit, the row is written with it: " + diag.text + " (" + context + ")", "01004",
                        diag.firstNative, ErrorKind::ValueCut);
    }
    // The count stays -1 when SQLRowCount fails. The statement is closed before returning so the
    // next run can start.
    SQLLEN count = -1;
    SQLRowCount(stmt, &count);
    SQLFreeStmt(stmt, SQL_CLOSE);
    return count;
}

bool OdbcStatement::runMany(const Rows& rows) {
    // An empty batch succeeds without touching the statement.
    if (rows.empty()) return true;
    switch (manyRows_) {
        case ManyRows::Array: return runArrays(rows);
        case ManyRows::MultiRowInsert: return runMultiRow(rows);
        case ManyRows::OneByOne:
        // OneByOne and Bulk fall through to the base Statement.
        case ManyRows::Bulk: break;
    }
    return Statement::runMany(rows);
}

// Runs the statement with what is bound, closes it and forgets the bindings. False when the
// server refused it or cut a value to fit (the rows then go again one by one, each with its
// own warning). An error that ends the batch raises.
bool OdbcStatement::executeBound(SQLHSTMT stmt, const std::string& context) {
    SQLRETURN rc;
    {
        const OdbcLink::Running running(*link_, stmt);
        rc = SQLExecute(stmt);
    }
    Diagnostics diag;
    // SQL_SUCCESS has no diagnostics to read. Reading them must come before SQLFreeStmt, which
    // clears them.
    if (rc != SQL_SUCCESS) diag = ReadDiagnostics(SQL_HANDLE_STMT, stmt);
    SQLFreeStmt(stmt, SQL_CLOSE);
    // Drops the bindings, which point into column buffers that die when the caller returns.
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    if (!SQL_SUCCEEDED(rc)) {
        const Error error = link_->errorOf(diag, context);
        if (EndsBatch(error)) throw error;
        return false;
    }
    // A warning that cut no value still counts as accepted.
    return !diag.valueCut;
}

bool OdbcStatement::runArrays(const Rows& rows) {
    const SQLULEN count = rows.size();
    std::vector<ArrayColumn> columns = FillColumns(rows, link_->bindStyle());
    SQLHSTMT stmt = stmt_.get();
    // Every status starts as SQL_PARAM_UNUSED, so a row the driver never reached counts as failed.
    std::vector<SQLUSMALLINT> status(count, SQL_PARAM_UNUSED);
    SQLULEN processed = 0;
    const std::string context = StatementContext("writing " + std::to_string(count) + " rows with", sql_);
    link_->check(
        SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0),
        SQL_HANDLE_STMT, stmt, context);
    // With column-wise binding and a paramset size of count, one execute sends every row.
    link_->check(SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(count), 0), SQL_HANDLE_STMT,
                 stmt, context);
    link_->check(SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, status.data(), 0), SQL_HANDLE_STMT, stmt, context);
    link_->check(SQLSetStmtAttr(stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0), SQL_HANDLE_STMT, stmt, context);
    for (size_t c = 0; c < columns.size(); ++c)
        BindElement(*link_, stmt, static_cast<SQLUSMALLINT>(c + 1), columns[c], 0, context);
    const bool accepted = executeBound(stmt, context);
    // The paramset size goes back to 1 and the status and processed pointers, which point to
    // locals, are cleared, because run uses this same handle for single rows.
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
    // True only if every row was processed and succeeded. With 3 rows and statuses SUCCESS, ERROR,
    // UNUSED, the answer is false.
    return accepted && processed == count && std::all_of(status.begin(), status.end(), [](SQLUSMALLINT s) {
               return s == SQL_PARAM_SUCCESS || s == SQL_PARAM_SUCCESS_WITH_INFO;
           });
}

bool OdbcStatement::runMultiRow(const Rows& rows) {
    return WriteInStatementParts(rows, [this](const Rows& part) {
        // A new statement is prepared only when the part's row count changes. Parts of 100, 100
        // and 37 rows prepare it twice.
        if (!multiRowStmt_ || multiRowCount_ != part.size()) {
            multiRowStmt_ = prepare(MultiRowSql(sql_, part.size()));
            multiRowCount_ = part.size();
        }
        SQLHSTMT stmt = multiRowStmt_.get();
        const std::string context = StatementContext("writing " + std::to_string(part.size()) + " rows with", sql_);
        std::vector<ArrayColumn> columns = FillColumns(part, link_->bindStyle());
        // Markers are numbered row by row, so with 3 columns, row 1, column 0 is marker 4. Each
        // marker binds the single element at row r.
        SQLUSMALLINT number = 1;
        for (size_t r = 0; r < part.size(); ++r)
            for (ArrayColumn& column : columns) BindElement(*link_, stmt, number++, column, r, context);
        return executeBound(stmt, context);
    });
}

}  // namespace dbaccess
