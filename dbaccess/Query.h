#pragma once
// A statement on a connection and, once opened, its row set: a forward-only cursor read in
// blocks (bounded memory whatever the table's size), with append/edit/post/cancel that write
// through prepared statements with bound parameters.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/Binding.h"
#include "dbaccess/Field.h"
#include "dbaccess/RowWriter.h"
#include "dbaccess/OdbcHandle.h"
#include "dbaccess/PagedRead.h"
#include "dbaccess/Param.h"

namespace db {

class Connection;
class RowReader;

enum class QueryState { Inactive, Browse, Insert, Edit };

class Query {
public:
    explicit Query(Connection* connection = nullptr);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Only while closed.
    void setConnection(Connection* connection);
    Connection* connection() const { return connection_; }

    // Statement text. Clearing or replacing it closes an open query and drops the parameters.
    void clearSql();
    void addSql(const std::string& line);
    void setSql(const std::string& text);
    const std::string& sql() const { return sql_; }
    // Values for the "?" markers, in order.
    void setParams(std::vector<Param> params);

    // Opens a row-returning statement: the first row is current, or eof() is true.
    // A closed connection is reconnected first from its stored string.
    void open();
    // Executes a statement that returns no rows; returns the affected row count (-1 unknown).
    std::int64_t execSql();

    bool active() const { return state_ != QueryState::Inactive; }
    void setActive(bool on);
    void close();
    bool eof() const { return eof_; }
    void next();
    QueryState state() const { return state_; }

    // Row changes. append() starts an empty row; edit() the current row; post() writes it
    // (INSERT of the assigned columns, or UPDATE of the changed columns naming the row by its
    // primary key, else by its original values); cancel() drops the pending change.
    void append();
    void edit();
    void post();
    void cancel();

    // Batched posting, for bulk copies. While the connection has a transaction open on MariaDB
    // (where every statement is a network round trip), post() of an appended row queues it.
    // Queued rows are written together when `rows` are queued (or a few MB), on flushPosts(),
    // when the query closes or is destroyed, and before the connection commits. Rows the server
    // refuses do not raise: they are collected for takeRefusedRows(), each with the number of
    // its post (counted from 1). 0 or 1: off.
    void setPostBatch(std::size_t rows) { postBatch_ = rows; }
    void flushPosts();
    std::vector<RefusedRow> takeRefusedRows();
    // Drops queued rows (the connection rolled their transaction back).
    void discardPosts();

    // Fields, names matched without regard to letter case.
    Field& fieldByName(std::string_view name);
    Field* findField(std::string_view name);
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    Field& field(int index);

    // Called by the connection when it closes: frees the statement handle.
    void releaseStatement();

private:
    friend class Field;
    void requireOpen(const char* what) const;
    SQLHSTMT runStatement(const std::string& sql, const std::vector<Param>& params);
    void fetchRow();
    bool openNextPage();
    void finishCursor();
    void saveRow();
    void restoreRow();
    std::string tableName() const;
    RowWriter& writer();

    Connection* connection_ = nullptr;
    std::string sql_;
    std::vector<Param> params_;
    std::vector<ParamSlot> paramSlots_;
    OdbcHandle stmt_;
    QueryState state_ = QueryState::Inactive;
    bool eof_ = true;
    bool cursorOpen_ = false;
    bool hasRow_ = false;
    std::vector<Field> fields_;
    std::unique_ptr<RowReader> reader_;
    std::optional<PagePlan> paging_;  // set while a large result is read page by page
    std::size_t pageLimit_ = 0, pageRows_ = 0, pageBytes_ = 0;
    std::unique_ptr<RowWriter> writer_;
    std::size_t postBatch_ = 0;
    std::int64_t postSequence_ = 0;
    std::vector<RefusedRow> refused_;
    StoredRow savedRow_;  // the current row before append/edit: for cancel, and to name an edited row
};

}  // namespace db
