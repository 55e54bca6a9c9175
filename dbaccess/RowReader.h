#pragma once
// Reads a result set row by row into a query's fields. Columns of bounded size are bound to
// buffers and fetched in blocks of rows sized from a memory budget; large objects and texts
// whose declared size the driver does not enforce are read whole with SQLGetData, a piece at
// a time, one row per fetch. Memory stays bounded whatever the number of rows.

#include <cstddef>
#include <vector>

#include <string>

#include "dbaccess/Binding.h"
#include "dbaccess/DriverTraits.h"
#include "dbaccess/Field.h"

namespace db {

// Describes the result columns of an executed statement.
std::vector<ColumnInfo> DescribeColumns(SQLHSTMT stmt, const DriverTraits& driver);
// The table the result's first column comes from, as the driver names it; empty when it cannot tell.
std::string BaseTableName(SQLHSTMT stmt);

class RowReader {
public:
    RowReader(SQLHSTMT stmt, const std::vector<Field>& fields, const DriverTraits& driver);
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // Moves to the next row and loads it into `fields`; false at the end of the data.
    bool fetch(std::vector<Field>& fields);

    static constexpr std::size_t kBlockBudgetBytes = 4 * 1024 * 1024;
    static constexpr SQLULEN kMaxBlockRows = 1000;
    static constexpr std::size_t kMinPiece = 256;
    static constexpr std::size_t kMaxPiece = 1024 * 1024;

private:
    struct Column {
        SQLSMALLINT cType = SQL_C_CHAR;
        bool hexBlob = false;  // read as the driver's X'..' text and decoded here
        std::size_t pieceSize = kMinPiece;  // first SQLGetData buffer for an unbound value
        SQLLEN width = 0;  // bytes per row in the bound buffer
        bool bound = false;
        std::vector<char> buffer;
        std::vector<SQLLEN> indicators;
    };
    void bindColumns();
    void load(std::vector<Field>& fields, SQLULEN row);
    void readUnbound(Field& field, SQLUSMALLINT number, Column& column);

    SQLHSTMT stmt_;
    std::vector<Column> columns_;
    SQLULEN blockRows_ = 1;
    SQLULEN fetched_ = 0;
    SQLULEN position_ = 0;
    std::vector<SQLUSMALLINT> rowStatus_;
    bool finished_ = false;
};

}  // namespace db
