/*
 * Drives one statement through its life. open runs the statement buffered through the connection's
 * session, builds one Field per result column and loads the first row, and next advances the
 * cursor. append and edit snapshot the current row before changing it, and post hands the fields
 * to a RowWriter created on demand for the base table. The state goes from Inactive to Browse on
 * open, to Insert or Edit, back to Browse on post or cancel, and to Inactive on close.
 * releaseStatement drops the cursor, the writer and the fields together.
 */
#include "dbaccess/Query.h"

#include <utility>

#include "dbaccess/Connection.h"
#include "dbaccess/Error.h"
#include "dbaccess/Names.h"
#include "dbaccess/RowWriter.h"
#include "dbaccess/SelectedTable.h"
#include "dbaccess/Session.h"

namespace dbaccess {
namespace {

std::vector<BoundValue> BoundParams(const std::vector<Param>& params) {
    std::vector<BoundValue> values;
    values.reserve(params.size());
    for (const Param& param : params) values.push_back(ValueOf(param));
    return values;
}

}  // namespace

// Going through setConnection means the constructor attaches the query to its connection exactly
// as later changes do.
Query::Query(Connection* connection) { setConnection(connection); }

Query::~Query() {
    releaseStatement();
    if (connection_) connection_->detach(this);
}

void Query::setConnection(Connection* connection) {
    // An open query's cursor and writer were made from the current connection, so the connection
    // is only swapped while closed.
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
    // Lines are joined with a newline; unlike setSql and clearSql, this keeps the parameters.
    sql_ += sql_.empty() ? line : "\n" + line;
}

void Query::setSql(const std::string& text) {
    close();
    sql_ = text;
    params_.clear();
}

// This does not close an open query; the values take effect at the next open or execSql.
void Query::setParams(std::vector<Param> params) { params_ = std::move(params); }

void Query::open() {
    if (active()) return;
    if (!connection_) throw Error("The query has no connection");
    if (sql_.empty()) throw Error("The query has no statement");
    // Buffered: the store runs other statements on the same connection while it reads rows.
    std::unique_ptr<Cursor> cursor = connection_->session().query(sql_, BoundParams(params_), ReadMode::Buffered);
    // A statement without result columns is refused here; execSql is the way to run it.
    if (cursor->columns().empty()) throw Error(StatementContext("The statement returns no rows to open:", sql_));
    baseTable_ = cursor->baseTable();
    // When the driver names no table, the statement's single FROM table is used. If both are
    // empty, writer() throws on any post.
    if (baseTable_.empty()) baseTable_ = SelectedTable(sql_);
    fields_.clear();
    fields_.reserve(cursor->columns().size());
    for (const ColumnInfo& info : cursor->columns()) fields_.emplace_back(this, info);
    cursor_ = std::move(cursor);
    state_ = QueryState::Browse;
    hasRow_ = false;
    // If the first fetch throws, close resets the partly opened query to Inactive before the error
    // propagates.
    try {
        fetchRow();
    } catch (...) {
        close();
        throw;
    }
}

std::int64_t Query::execSql() {
    close();
    if (!connection_) throw Error("The query has no connection");
    if (sql_.empty()) throw Error("The query has no statement");
    return connection_->session().execute(sql_, BoundParams(params_));
}

void Query::setActive(bool on) {
    if (on)
        open();
    else
        close();
}

void Query::fetchRow() {
    // hasRow_ is set once any row has been read and reaching the end does not clear it; only
    // releaseStatement does.
    eof_ = !cursor_->fetch(fields_);
    if (!eof_) hasRow_ = true;
}

void Query::close() { releaseStatement(); }

void Query::releaseStatement() {
    cursor_.reset();
    writer_.reset();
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
    // A pending insert or edit is posted before moving, and a failing post throws before the
    // cursor advances.
    if (state_ == QueryState::Insert || state_ == QueryState::Edit) post();
    if (!eof_) fetchRow();
}

void Query::saveRow() {
    savedRow_.values.resize(fields_.size());
    savedRow_.nulls.resize(fields_.size());
    for (size_t i = 0; i < fields_.size(); ++i) {
        // Clearing the modified flags after the copy means post sees only the changes made after
        // this snapshot.
        savedRow_.values[i] = fields_[i].storage();
        savedRow_.nulls[i] = fields_[i].isNull();
        fields_[i].clearModified();
    }
}

void Query::restoreRow() {
    for (size_t i = 0; i < fields_.size(); ++i) {
        fields_[i].storage() = savedRow_.values[i];
        // Reloading through loadNull or loadValue restores each field's null state along with its
        // stored value.
        savedRow_.nulls[i] ? fields_[i].loadNull() : fields_[i].loadValue();
        fields_[i].clearModified();
    }
}

void Query::append() {
    requireOpen("append a row");
    // Any pending change is posted first. The snapshot then lets cancel bring the current row back
    // after the fields are nulled.
    if (state_ != QueryState::Browse) post();
    saveRow();
    for (Field& field : fields_) field.loadNull();
    state_ = QueryState::Insert;
}

void Query::edit() {
    requireOpen("edit a row");
    if (state_ == QueryState::Edit) return;
    if (state_ == QueryState::Insert) post();
    // This is reached after an open that found no row, since edit needs a loaded row to name in
    // its UPDATE.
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
    // The written row becomes current, so edit may follow an append.
    hasRow_ = true;
    state_ = QueryState::Browse;
}

void Query::cancel() {
    // Outside Insert or Edit there is nothing to drop, so cancel does nothing.
    if (state_ != QueryState::Insert && state_ != QueryState::Edit) return;
    restoreRow();
    state_ = QueryState::Browse;
}

Field* Query::findField(std::string_view name) {
    // The search is linear and the first match wins when names repeat.
    for (Field& field : fields_)
        if (SameName(field.name(), name)) return &field;
    return nullptr;
}

Field& Query::fieldByName(std::string_view name) {
    if (Field* field = findField(name)) return *field;
    throw Error("Field '" + std::string(name) + "' not found");
}

Field& Query::field(int index) {
    if (index < 0 || index >= fieldCount()) throw Error("Field index " + std::to_string(index) + " out of range");
    return fields_[static_cast<size_t>(index)];
}

RowWriter& Query::writer() {
    if (!connection_) throw Error("The query has no connection");
    if (baseTable_.empty())
        throw Error(StatementContext("Cannot tell which table to write: the driver names none for", sql_));
    // The writer is created once and reused until releaseStatement resets it, so its prepared
    // insert and cached key carry over between posts.
    if (!writer_) writer_ = std::make_unique<RowWriter>(*connection_, baseTable_);
    return *writer_;
}

}  // namespace dbaccess
