#include "dbaccess/Query.h"

#include <utility>

#include "dbaccess/Binding.h"
#include "dbaccess/Connection.h"
#include "dbaccess/Error.h"
#include "dbaccess/Names.h"
#include "dbaccess/RowReader.h"
#include "dbaccess/RowWriter.h"

namespace db {
namespace {

std::string Shortened(const std::string& sql) { return sql.size() > 300 ? sql.substr(0, 300) + "..." : sql; }

}  // namespace

Query::Query(Connection* connection) { setConnection(connection); }

Query::~Query() {
    releaseStatement();
    if (connection_) connection_->detach(this);
}

void Query::setConnection(Connection* connection) {
    if (active()) throw Error("Cannot change the connection of an open query");
    releaseStatement();
    if (connection_) connection_->detach(this);
    connection_ = connection;
    if (connection_) connection_->attach(this);
}

void Query::clearSql() {
    close();
    sql_.clear();
    params_.clear();
}

void Query::addSql(const std::string& line) {
    close();
    sql_ += sql_.empty() ? line : "\n" + line;
}

void Query::setSql(const std::string& text) {
    close();
    sql_ = text;
    params_.clear();
}

void Query::setParams(std::vector<Param> params) { params_ = std::move(params); }

void* Query::runStatement(const std::string& sql, const std::vector<Param>& params) {
    if (!connection_) throw Error("The query has no connection");
    if (sql.empty()) throw Error("The query has no statement");
    connection_->ensureConnected();
    // A fresh handle per statement: no attribute or binding of an earlier one carries over.
    reader_.reset();
    stmt_ = AllocHandle(SQL_HANDLE_STMT, connection_->handle());
    SQLHSTMT stmt = stmt_.get();
    const std::string context = "executing " + Shortened(sql);
    if (params.empty()) {
        Check(SQLExecDirect(stmt, (SQLCHAR*)sql.c_str(), SQL_NTS), SQL_HANDLE_STMT, stmt, context);
        return stmt;
    }
    Check(SQLPrepare(stmt, (SQLCHAR*)sql.c_str(), SQL_NTS), SQL_HANDLE_STMT, stmt, "preparing " + Shortened(sql));
    std::vector<ParamSlot> slots(params.size());  // read by the driver during SQLExecute
    for (size_t i = 0; i < params.size(); ++i) BindParam(stmt, static_cast<SQLUSMALLINT>(i + 1), params[i], slots[i]);
    Check(SQLExecute(stmt), SQL_HANDLE_STMT, stmt, context);
    return stmt;
}

void Query::open() {
    if (active()) return;
    if (!connection_) throw Error("The query has no connection");
    SQLHSTMT stmt = runStatement(sql_, params_);
    std::vector<ColumnInfo> columns = DescribeColumns(stmt, connection_->traits());
    if (columns.empty()) {
        stmt_.reset();
        throw Error("The statement returns no rows to open: " + Shortened(sql_));
    }
    baseTable_ = BaseTableName(stmt);
    fields_.clear();
    fields_.reserve(columns.size());
    for (ColumnInfo& info : columns) fields_.emplace_back(this, std::move(info));
    reader_ = std::make_unique<RowReader>(stmt, fields_, connection_->traits());
    cursorOpen_ = true;
    state_ = QueryState::Browse;
    hasRow_ = false;
    try {
        fetchRow();
    } catch (...) {
        close();
        throw;
    }
}

std::int64_t Query::execSql() {
    close();
    SQLHSTMT stmt = runStatement(sql_, params_);
    SQLLEN count = -1;
    SQLRowCount(stmt, &count);
    stmt_.reset();
    return count;
}

void Query::setActive(bool on) {
    if (on)
        open();
    else
        close();
}

void Query::fetchRow() {
    eof_ = !reader_->fetch(fields_);
    if (eof_) return finishCursor();
    hasRow_ = true;
}

// Ends the driver's cursor once the last row is read, so the connection is free for other
// statements while the query stays open on its last row.
void Query::finishCursor() {
    if (!cursorOpen_) return;
    cursorOpen_ = false;
    SQLFreeStmt(stmt_.get(), SQL_CLOSE);
}

void Query::close() { releaseStatement(); }

void Query::releaseStatement() {
    reader_.reset();
    writer_.reset();
    stmt_.reset();
    cursorOpen_ = false;
    fields_.clear();
    state_ = QueryState::Inactive;
    eof_ = true;
    hasRow_ = false;
}

void Query::requireOpen(const char* what) const {
    if (!active()) throw Error(std::string("Cannot ") + what + " on a closed query");
}

void Query::next() {
    requireOpen("move to the next row");
    if (state_ == QueryState::Insert || state_ == QueryState::Edit) post();
    if (!eof_) fetchRow();
}

void Query::saveRow() {
    savedRow_.values.resize(fields_.size());
    savedRow_.nulls.resize(fields_.size());
    for (size_t i = 0; i < fields_.size(); ++i) {
        savedRow_.values[i] = fields_[i].storage();
        savedRow_.nulls[i] = fields_[i].isNull();
        fields_[i].clearModified();
    }
}

void Query::restoreRow() {
    for (size_t i = 0; i < fields_.size(); ++i) {
        fields_[i].storage() = savedRow_.values[i];
        savedRow_.nulls[i] ? fields_[i].loadNull() : fields_[i].loadValue();
        fields_[i].clearModified();
    }
}

void Query::append() {
    requireOpen("append a row");
    if (state_ != QueryState::Browse) post();
    saveRow();
    for (Field& field : fields_) field.loadNull();
    state_ = QueryState::Insert;
}

void Query::edit() {
    requireOpen("edit a row");
    if (state_ == QueryState::Edit) return;
    if (state_ == QueryState::Insert) post();
    if (!hasRow_) throw Error("Cannot edit: the query has no current row");
    saveRow();
    state_ = QueryState::Edit;
}

void Query::post() {
    if (state_ == QueryState::Insert)
        writer().insert(fields_);
    else if (state_ == QueryState::Edit)
        writer().update(fields_, savedRow_);
    else
        throw Error("Dataset not in edit or insert mode");
    for (Field& field : fields_) field.clearModified();
    hasRow_ = true;
    state_ = QueryState::Browse;
}

void Query::cancel() {
    if (state_ != QueryState::Insert && state_ != QueryState::Edit) return;
    restoreRow();
    state_ = QueryState::Browse;
}

Field* Query::findField(std::string_view name) {
    for (Field& field : fields_)
        if (SameName(field.name(), name)) return &field;
    return nullptr;
}

Field& Query::fieldByName(std::string_view name) {
    if (Field* field = findField(name)) return *field;
    throw Error("Field '" + std::string(name) + "' not found");
}

Field& Query::field(int index) {
    if (index < 0 || index >= fieldCount())
        throw Error("Field index " + std::to_string(index) + " out of range");
    return fields_[static_cast<size_t>(index)];
}

RowWriter& Query::writer() {
    if (!connection_) throw Error("The query has no connection");
    if (baseTable_.empty()) throw Error("Cannot tell which table to write: the driver names none for " + Shortened(sql_));
    if (!writer_) writer_ = std::make_unique<RowWriter>(*connection_, baseTable_);
    return *writer_;
}

}  // namespace db
