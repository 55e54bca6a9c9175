#pragma once
// What an engine gives the layer: a connected session that runs statements, reads result
// rows into fields, runs prepared statements again and again, and answers questions about
// tables. The ODBC engine serves every driver; native engines serve SQLite and MariaDB/MySQL
// faster and more exactly. The layer's public classes are written against this interface.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbaccess/DatabaseIdentity.h"
#include "dbaccess/Error.h"
#include "dbaccess/Field.h"
#include "dbaccess/ServerTraits.h"
#include "dbaccess/Value.h"

namespace dbaccess {

// The rows of an executed statement, read forward.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual const std::vector<ColumnInfo>& columns() const = 0;
    // The table the first column comes from, as the engine names it; empty when it cannot tell.
    virtual std::string baseTable() const = 0;
    // Loads the next row into `fields` (one per column); false at the end.
    virtual bool fetch(std::vector<Field>& fields) = 0;
};

// Fields for a cursor's columns, to fetch its rows into.
inline std::vector<Field> FieldsFor(const Cursor& cursor) {
    std::vector<Field> fields;
    for (const ColumnInfo& info : cursor.columns()) fields.emplace_back(nullptr, info);
    return fields;
}

// The first column of the first row of a cursor; nothing when there is no row or it is null.
inline std::optional<Field> FirstValue(Cursor& cursor) {
    std::vector<Field> fields = FieldsFor(cursor);
    if (fields.empty() || !cursor.fetch(fields) || fields.front().isNull()) return std::nullopt;
    return fields.front();
}

// How a prepared statement sends many rows to the server.
enum class ManyRows {
    OneByOne,        // a statement per row: rows are written with run()
    Array,           // a parameter array per call; a refused array may have written some of its rows
    MultiRowInsert,  // one INSERT listing every row; a refused one wrote none of them
    Bulk,            // the server's bulk load; a refused load may have written some of its rows
};

// Whether a refused runMany of this kind may have written some of its rows, so that it must run
// inside a savepoint.
inline bool LeavesPartialRows(ManyRows way) { return way == ManyRows::Array || way == ManyRows::Bulk; }

// A statement prepared once and run with new values.
class Statement {
public:
    virtual ~Statement() = default;
    // Runs once; returns the affected row count (-1 unknown).
    virtual std::int64_t run(const std::vector<BoundValue>& values) = 0;
    // How runMany sends its rows; OneByOne when the engine has no faster way than run().
    virtual ManyRows manyRows() const = 0;
    // Runs once per row in as few round trips as the engine can; false when the server refused
    // the statement or any row of it (which one is not told). An error that ends the batch
    // (EndsBatch) raises dbaccess::Error. A OneByOne statement has no such way.
    virtual bool runMany(const std::vector<const std::vector<BoundValue>*>& /*rows*/) {
        throw std::logic_error("this statement writes its rows one by one");
    }
    // Whether a refused run undoes only itself, leaving the open transaction and the rows
    // written before it in place.
    virtual bool keepsTransactionWhenRefused() const = 0;
};

// A column as its table declares it, for copies made inside the server.
struct DeclaredColumn {
    std::string name;
    // The type as the server keeps it, with what changes how values are kept (character set,
    // collation); columns declared alike have equal declarations.
    std::string declaration;
    bool notNull = false;
    // A condition on the column's value (the column's quoted name stands for it), true where
    // the engine reads the value and writes it back into a column declared alike unchanged;
    // empty: always; nothing: the engine cannot tell.
    std::optional<std::string> unchangedWhen;
};

// How one statement of a session names the tables of another database its server holds: the
// other database's tables and the session's own, each by a prefix before the table's name; and
// whether the server copies a table best whole, in one statement (it takes one writer at a time,
// and a key range costs it a lookup per row).
struct SiblingNames {
    std::string other;
    std::string own;
    bool wholeTables = false;
};

// How a cursor reads: streamed keeps memory flat but holds the session busy until the last
// row is read (bulk copies); buffered leaves the session free for other statements meanwhile.
enum class ReadMode { Streamed, Buffered };

class Session {
public:
    virtual ~Session() = default;
    virtual const ServerTraits& traits() const = 0;
    // The engine and driver that serve the session, for messages: "SQLite (native)",
    // "ODBC: libtdsodbc.so 01.03.0017".
    virtual std::string engineName() const = 0;
    // The database the session reached, as the database told it at connect.
    virtual const DatabaseIdentity& identity() const = 0;

    virtual std::unique_ptr<Cursor> query(const std::string& sql, const std::vector<BoundValue>& params,
                                          ReadMode mode) = 0;
    // Runs a statement that returns no rows; returns the affected row count (-1 unknown).
    virtual std::int64_t execute(const std::string& sql, const std::vector<BoundValue>& params) = 0;
    virtual std::unique_ptr<Statement> prepare(const std::string& sql) = 0;
    // How many rows a batch written together holds at most: each batch costs round trips of its
    // own, the more so for a bulk load.
    virtual std::size_t rowsPerBatch() const { return 500; }
    // A statement that loads many rows into every column of `table` (`columns`, in the table's
    // order) faster than `insertSql` can, and writes single rows with `insertSql`; nothing where
    // the engine has no such way.
    virtual std::unique_ptr<Statement> prepareBulk(const std::string& /*table*/,
                                                   const std::vector<ColumnInfo>& /*columns*/,
                                                   const std::string& /*insertSql*/) {
        return nullptr;
    }

    virtual void setAutoCommit(bool on) = 0;
    virtual void endTransaction(bool commit) = 0;
    // After `error`, raised by a statement run inside a transaction: whether that transaction
    // is still open. The database may have rolled it back whole (SQLite on a full disk, an I/O
    // error and others; a server on a deadlock or a lost connection), and the rows written in
    // it with it.
    virtual bool transactionOpenAfter(const Error& error) = 0;

    // Whether the connection is gone (lost, timed out or interrupted): only a new session helps.
    virtual bool lost() = 0;
    // Called from another thread while this session's thread may be blocked in a call: makes
    // that call end soon with an error. Does nothing where the engine cannot.
    virtual void interrupt() = 0;

    // All table names, system tables included.
    virtual std::vector<std::string> tableNames() = 0;
    // Primary key columns in key order; empty when there is none or the engine cannot tell.
    virtual std::vector<std::string> primaryKey(const std::string& table) = 0;
    // The columns of the table's first unique index; empty when there is none.
    virtual std::vector<std::string> firstUniqueIndex(const std::string& table) = 0;
    // Columns declared NOT NULL.
    virtual std::vector<std::string> notNullColumns(const std::string& table) = 0;

    // Copies inside the server. Makes another database the server holds readable by this
    // session's statements (leaveSibling() undoes it; it may not be called inside a
    // transaction); nothing where the engine cannot, which is the default.
    virtual std::optional<SiblingNames> reachSibling(const DatabaseIdentity& /*other*/) { return std::nullopt; }
    virtual void leaveSibling() {}
    // The columns of a table as it declares them; empty where the engine cannot tell, the default.
    virtual std::vector<DeclaredColumn> declaredColumns(const std::string& /*table*/) { return {}; }
};

}  // namespace dbaccess
