#pragma once
// The ODBC engine's cursor: reads a result set row by row into fields. Columns of bounded size
// are bound to buffers and fetched in blocks of rows sized from a memory budget; large objects
// and texts whose declared size the driver does not enforce are read whole with SQLGetData, a
// piece at a time, one row per fetch. Memory stays bounded whatever the number of rows.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/Field.h"
#include "dbaccess/Session.h"
#include "dbaccess/odbc/Binding.h"
#include "dbaccess/odbc/DriverQuirks.h"
#include "dbaccess/odbc/OdbcHandle.h"
#include "dbaccess/odbc/OdbcLink.h"

namespace dbaccess {

class OdbcCursor : public Cursor {
public:
    // Takes an executed statement; a statement that returns no rows gives no columns.
    // `sizesEnforced`: the server keeps a column's values within its declared size;
    // `quirks`: how the driver hands values over best (see DriverQuirks.h).
    OdbcCursor(OdbcHandle stmt, bool sizesEnforced, const DriverQuirks& quirks, std::shared_ptr<OdbcLink> link);
    OdbcCursor(const OdbcCursor&) = delete;
    OdbcCursor& operator=(const OdbcCursor&) = delete;

    const std::vector<ColumnInfo>& columns() const override { return info_; }
    std::string baseTable() const override;
    bool fetch(std::vector<Field>& fields) override;

    static constexpr std::size_t kBlockBudgetBytes = 4 * 1024 * 1024;
    static constexpr SQLULEN kMaxBlockRows = 1000;
    static constexpr std::size_t kMinPiece = 256;
    static constexpr std::size_t kMaxPiece = 1024 * 1024;

private:
    struct Column {
        SQLSMALLINT cType = SQL_C_CHAR;
        bool hexBlob = false;               // read as the driver's X'..' text and decoded here
        bool stampText = false;             // a date kind read as the driver's text and parsed here
        bool doubleText = false;            // a double read as the driver's text and parsed here
        bool bitBytes = false;              // a bit(n) value read as its bytes, held as a number
        std::size_t pieceSize = kMinPiece;  // first SQLGetData buffer for an unbound value
        SQLLEN width = 0;                   // bytes per row in the bound buffer
        bool bound = false;
        std::vector<char> buffer;
        std::vector<SQLLEN> indicators;
    };
    void bindColumns();
    void load(std::vector<Field>& fields, SQLULEN row);
    void readUnbound(Field& field, SQLUSMALLINT number, Column& column);

    std::shared_ptr<OdbcLink> link_;
    OdbcHandle handle_;
    SQLHSTMT stmt_;
    std::vector<ColumnInfo> info_;
    std::vector<Column> columns_;
    SQLULEN blockRows_ = 1;
    SQLULEN fetched_ = 0;
    SQLULEN position_ = 0;
    std::vector<SQLUSMALLINT> rowStatus_;
    bool finished_ = false;
};

}  // namespace dbaccess
