#pragma once
// The SQLite engine's cursor: steps a prepared statement row by row. It stays one row ahead,
// so the statement is reset as soon as its last row is read: the connection's read lock is
// released while the caller still holds the row. Columns are typed by their declared type
// (date-times as text, see SqliteCursor.cpp); a column without one (an expression) by the value
// of its first row.

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/Session.h"
#include "dbaccess/sqlite/SqliteDb.h"

namespace dbaccess {

// The field type of a column declared so: by the keywords of SQLite's own affinity rules, and
// date-times by theirs.
FieldType TypeOfDeclared(const std::string& declared);

class SqliteCursor : public Cursor {
public:
    // Takes a prepared statement with its values bound and runs it to its first row.
    SqliteCursor(std::shared_ptr<SqliteDb> db, StatementHandle stmt, std::string context);

    const std::vector<ColumnInfo>& columns() const override { return columns_; }
    std::string baseTable() const override;
    bool fetch(std::vector<Field>& fields) override;

private:
    void advance();

    std::shared_ptr<SqliteDb> db_;
    StatementHandle stmt_;
    std::string context_;
    std::vector<ColumnInfo> columns_;
    std::vector<bool> julianDays_;  // per column: a number in it is a Julian day (a date column)
    bool hasRow_ = false;
    std::exception_ptr error_;  // of a step past the row last handed out, raised by the next fetch
};

}  // namespace dbaccess
