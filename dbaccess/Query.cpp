#include "dbaccess/Query.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "dbaccess/Connection.h"
#include "dbaccess/Error.h"
#include "dbaccess/Names.h"
#include "dbaccess/RowReader.h"

namespace db {
namespace {

std::string Shortened(const std::string& sql) { return sql.size() > 300 ? sql.substr(0, 300) + "..." : sql; }

}  // namespace

Query::Query(Connection* connection) { setConnection(connection); }

Query::~Query() {
    try {
        flushPosts();
    } catch (const Error&) {
        // Queued rows that cannot be written are not kept: their transaction cannot commit them.
    }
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

SQLHSTMT Query::runStatement(const std::string& sql, const std::vector<Param>& params) {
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
    paramSlots_.assign(params.size(), {});
    for (size_t i = 0; i < params.size(); ++i)
        BindParam(stmt, static_cast<SQLUSMALLINT>(i + 1), params[i], paramSlots_[i]);
    Check(SQLExecute(stmt), SQL_HANDLE_STMT, stmt, context);
    return stmt;
}

void Query::open() {
    if (active()) return;
    if (!connection_) throw Error("The query has no connection");
    connection_->ensureConnected();
    paging_.reset();
    if (params_.empty() && connection_->cachesResults()) paging_ = PlanPagedRead(sql_, *connection_);
    pageLimit_ = kFirstPageRows;
    pageRows_ = pageBytes_ = 0;
    SQLHSTMT stmt = paging_ ? runStatement(PageSql(*paging_, true, pageLimit_, *connection_), {})
                            : runStatement(sql_, params_);
    std::vector<ColumnInfo> columns = DescribeColumns(stmt, connection_->driverKind());
    if (columns.empty()) {
        stmt_.reset();
        throw Error("The statement returns no rows to open: " + Shortened(sql_));
    }
    fields_.clear();
    fields_.reserve(columns.size());
    for (ColumnInfo& info : columns) fields_.emplace_back(this, std::move(info));
    reader_ = std::make_unique<RowReader>(stmt, fields_, connection_->driverKind());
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
    if (eof_ && paging_ && pageRows_ == pageLimit_) eof_ = !openNextPage();
    if (eof_) return finishCursor();
    hasRow_ = true;
    if (!paging_) return;
    ++pageRows_;
    for (const Field& field : fields_) pageBytes_ += field.storage().bytes.size() + 16;
}

// Reads the page after the last key read; false when it is empty.
bool Query::openNextPage() {
    const Field& key = fieldByName(paging_->key);
    const Param last = key.type() == FieldType::Integer ? Param::integer(key.asInt64()) : Param::text(key.asString());
    pageLimit_ = NextPageRows(pageRows_, pageBytes_);
    pageRows_ = pageBytes_ = 0;
    runStatement(PageSql(*paging_, false, pageLimit_, *connection_), {last});
    cursorOpen_ = true;
    reader_ = std::make_unique<RowReader>(stmt_.get(), fields_, connection_->driverKind());
    return reader_->fetch(fields_);
}

// Ends the driver's cursor once the last row is read, so the connection is free for other
// statements while the query stays open on its last row.
void Query::finishCursor() {
    if (!cursorOpen_) return;
    cursorOpen_ = false;
    SQLFreeStmt(stmt_.get(), SQL_CLOSE);
}

void Query::close() {
    if (!active()) return;
    try {
        flushPosts();
    } catch (...) {
        releaseStatement();
        throw;
    }
    releaseStatement();
}

void Query::flushPosts() {
    if (writer_) writer_->flush(refused_);
}

std::vector<RefusedRow> Query::takeRefusedRows() { return std::exchange(refused_, {}); }

void Query::discardPosts() {
    if (writer_ && writer_->queuedRows() > 0) writer_.reset();
}

void Query::releaseStatement() {
    reader_.reset();
    writer_.reset();
    stmt_.reset();
    paging_.reset();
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

// Writes in batches limited to a few MB, so that large objects do not pile up.
constexpr std::size_t kPostBatchBytes = 8 * 1024 * 1024;

void Query::post() {
    // Arrays pay off where each statement is a network round trip; SQLite's driver runs an
    // array row by row and more slowly than single inserts.
    const bool batched = postBatch_ > 1 && connection_ && connection_->inTransaction() &&
                         connection_->driverKind() == DriverKind::MariaDB;
    if (state_ == QueryState::Insert) ++postSequence_;
    if (state_ == QueryState::Insert && batched) {
        RowWriter& rows = writer();
        rows.queue(fields_, postSequence_, refused_);
        if (rows.queuedRows() >= postBatch_ || rows.queuedBytes() >= kPostBatchBytes) rows.flush(refused_);
    } else if (state_ == QueryState::Insert)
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

// The table a posted row goes to: the one the statement reads from.
std::string Query::tableName() const {
    std::string lower = sql_;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (size_t pos = lower.find("from"); pos != std::string::npos; pos = lower.find("from", pos + 4)) {
        const bool wordStart = pos == 0 || std::isspace(static_cast<unsigned char>(lower[pos - 1]));
        const bool wordEnd = pos + 4 < lower.size() && std::isspace(static_cast<unsigned char>(lower[pos + 4]));
        if (!wordStart || !wordEnd) continue;
        const size_t start = lower.find_first_not_of(" \t\r\n", pos + 4);
        if (start == std::string::npos) break;
        const size_t end = sql_.find_first_of(" \t\r\n;)", start);
        return sql_.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    throw Error("Cannot tell which table to write: the statement names none");
}

RowWriter& Query::writer() {
    if (!connection_) throw Error("The query has no connection");
    if (!writer_) writer_ = std::make_unique<RowWriter>(*connection_, tableName());
    return *writer_;
}

}  // namespace db
