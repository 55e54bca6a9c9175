#pragma once
// A statement on a connection and, once opened, its row set: a forward-only cursor read in
// blocks, with append/edit/post/cancel that write through prepared statements with bound
// parameters. Whole tables are copied with TableReader and TableWriter instead.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/Field.h"
#include "dbaccess/Param.h"

namespace dbaccess {

class Connection;
class Cursor;
class RowWriter;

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

    // Row changes, to the table the row set reads from (as the driver names it, else the one
    // table its SELECT reads). append()
    // starts an empty row; edit() the current row; post() writes it (INSERT of the assigned
    // columns, or UPDATE of the changed columns naming the row by its primary key, else by its
    // original values); cancel() drops the pending change.
    void append();
    void edit();
    void post();
    void cancel();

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
    void fetchRow();
    void saveRow();
    void restoreRow();
    RowWriter& writer();

    Connection* connection_ = nullptr;
    std::string sql_;
    std::vector<Param> params_;
    QueryState state_ = QueryState::Inactive;
    bool eof_ = true;
    bool hasRow_ = false;
    std::vector<Field> fields_;
    std::string baseTable_;  // the table of the row set's columns, as the driver or the statement names it
    std::unique_ptr<Cursor> cursor_;
    std::unique_ptr<RowWriter> writer_;
    StoredRow savedRow_;  // the current row before append/edit: for cancel, and to name an edited row
};

}  // namespace dbaccess
