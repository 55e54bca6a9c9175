#include "dbaccess/odbc/OdbcCursor.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dbaccess/Error.h"
#include "dbaccess/StampText.h"
#include "dbaccess/servers/MariaDbServer.h"
#include "support/LetterCase.h"

namespace dbaccess {
namespace {

static_assert(sizeof(Timestamp) == sizeof(SQL_TIMESTAMP_STRUCT), "timestamps are copied as the driver gives them");

constexpr SQLULEN kBoundedLimit = 8000;  // larger declared sizes are read as large objects

FieldType MapType(int sqlType, std::uint64_t size, bool sizesEnforced) {
    const bool unbounded = !sizesEnforced || size == 0 || size > kBoundedLimit;
    switch (sqlType) {
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT: return FieldType::Integer;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE: return FieldType::Float;
        case SQL_DECIMAL:
        case SQL_NUMERIC: return FieldType::Decimal;
        case SQL_TYPE_DATE:
        case SQL_DATE: return FieldType::Date;
        case SQL_TYPE_TIME:
        case SQL_TIME: return FieldType::Time;
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP: return FieldType::DateTime;
        case SQL_BINARY:
        case SQL_VARBINARY: return unbounded ? FieldType::LongBytes : FieldType::Bytes;
        case SQL_LONGVARBINARY: return FieldType::LongBytes;
        case SQL_LONGVARCHAR:
        case SQL_WLONGVARCHAR: return FieldType::LongText;
        default: return unbounded ? FieldType::LongText : FieldType::Text;
    }
}

SQLLEN WidthOf(const ColumnInfo& info) {
    switch (info.type) {
        case FieldType::Integer:
        case FieldType::Float: return 8;
        case FieldType::Date:
        case FieldType::DateTime: return sizeof(SQL_TIMESTAMP_STRUCT);
        case FieldType::Decimal: return std::max<SQLLEN>(static_cast<SQLLEN>(info.size) + 3, 48);
        case FieldType::Bytes: return std::max<SQLLEN>(static_cast<SQLLEN>(info.size), 1);
        default: return static_cast<SQLLEN>(info.size) * 4 + 1;  // up to 4 UTF-8 bytes a character
    }
}

// The width of a date kind read as text, "-838:59:59.1234567" or "yyyy-mm-dd hh:nn:ss.fffffffff",
// and of a double's text.
constexpr SQLLEN kStampTextWidth = 48;

// A date kind's value from the driver's text of it.
void StoreStampText(Field& field) {
    Field::Storage& storage = field.storage();
    const std::optional<Timestamp> stamp = ParseStamp(storage.bytes);
    if (!stamp)
        throw Error("The value '" + storage.bytes.substr(0, 100) + "' of field '" + field.name() +
                    "' is not a date-time");
    storage.stamp = *stamp;
}

void StoreFixed(Field::Storage& storage, SQLSMALLINT cType, const char* data) {
    switch (cType) {
        case SQL_C_SBIGINT: std::memcpy(&storage.integer, data, 8); break;
        case SQL_C_DOUBLE: std::memcpy(&storage.real, data, 8); break;
        case SQL_C_TYPE_TIMESTAMP: std::memcpy(&storage.stamp, data, sizeof storage.stamp); break;
        default: break;
    }
}

// A double from a driver's text of it. Text rounded to fewer digits than a double has may pass
// the largest double (1.79769313486232e+308): that is the largest double, not infinity.
void StoreDoubleText(Field::Storage& storage) {
    errno = 0;
    const double value = std::strtod(storage.bytes.c_str(), nullptr);
    storage.real = errno == ERANGE && std::isinf(value) ? std::copysign(DBL_MAX, value) : value;
}

// Values of hex digits, -1 for every other character.
constexpr std::array<signed char, 256> kHexDigits = [] {
    std::array<signed char, 256> digits{};
    digits.fill(-1);
    for (int d = 0; d < 10; ++d) digits['0' + d] = static_cast<signed char>(d);
    for (int d = 0; d < 6; ++d) {
        digits['A' + d] = static_cast<signed char>(10 + d);
        digits['a' + d] = static_cast<signed char>(10 + d);
    }
    return digits;
}();

// Turns the SQLite driver's text form of a blob, X'0A1B..', into its bytes, in place. Text the
// driver returns for a non-blob value in the column is left as it is, as the driver's own
// binary conversion would leave it.
void DecodeHexLiteral(std::string& text) {
    const size_t size = text.size();
    if (size < 3 || (text[0] != 'X' && text[0] != 'x') || text[1] != '\'' || text[size - 1] != '\'' || size % 2 == 0)
        return;
    const size_t count = (size - 3) / 2;
    const auto* hex = reinterpret_cast<const unsigned char*>(text.data() + 2);
    for (size_t i = 0; i < count; ++i)
        if ((kHexDigits[hex[2 * i]] | kHexDigits[hex[2 * i + 1]]) < 0) return;
    // Each byte is written behind the two digits it comes from, so decoding in place is safe.
    for (size_t i = 0; i < count; ++i)
        text[i] = static_cast<char>(kHexDigits[hex[2 * i]] << 4 | kHexDigits[hex[2 * i + 1]]);
    text.resize(count);
}

bool IsUnsignedColumn(SQLHSTMT stmt, SQLUSMALLINT number) {
    SQLLEN isUnsigned = SQL_FALSE;
    return SQL_SUCCEEDED(SQLColAttribute(stmt, number, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned)) &&
           isUnsigned == SQL_TRUE;
}

std::string TypeNameOf(SQLHSTMT stmt, SQLUSMALLINT number) {
    char name[128] = {0};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLColAttribute(stmt, number, SQL_DESC_TYPE_NAME, name, sizeof name, &length, nullptr)))
        return {};
    return name;
}

std::vector<ColumnInfo> DescribeColumns(SQLHSTMT stmt, bool sizesEnforced, const OdbcLink& link) {
    SQLSMALLINT count = 0;
    link.check(SQLNumResultCols(stmt, &count), SQL_HANDLE_STMT, stmt, "describing the result");
    std::vector<ColumnInfo> columns;
    for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
        char name[512] = {0};
        SQLSMALLINT nameLength = 0, nullable = SQL_NULLABLE_UNKNOWN;
        SQLSMALLINT sqlType = SQL_UNKNOWN_TYPE, digits = 0;
        SQLULEN size = 0;
        link.check(SQLDescribeCol(stmt, i, reinterpret_cast<SQLCHAR*>(name), sizeof name, &nameLength, &sqlType, &size,
                                  &digits, &nullable),
                   SQL_HANDLE_STMT, stmt, "describing result column " + std::to_string(i));
        ColumnInfo info;
        info.name = name;
        info.sqlType = sqlType;
        info.size = size;
        info.digits = digits;
        info.nullable = nullable != SQL_NO_NULLS;
        info.type = MapType(info.sqlType, info.size, sizesEnforced);
        info.typeName = support::Lower(TypeNameOf(stmt, i));
        // The SQLite driver describes a decimal column as varchar, a numeric one as double.
        if (info.typeName.starts_with("decimal") || info.typeName.starts_with("numeric"))
            info.type = FieldType::Decimal;
        // Unsigned 64-bit integers pass the signed range: they are read as their decimal text.
        if (sqlType == SQL_BIGINT && IsUnsignedColumn(stmt, i)) info.type = FieldType::Decimal;
        // MariaDB's driver describes a bit(n) column as n bits of binary: it holds a number.
        if (sqlType == SQL_BINARY && info.typeName == "bit") {
            info.type = BitColumnType(size);
        }
        columns.push_back(std::move(info));
    }
    return columns;
}

}  // namespace

std::string OdbcCursor::baseTable() const {
    SQLHSTMT stmt = stmt_;
    for (const SQLUSMALLINT attribute : {SQL_DESC_BASE_TABLE_NAME, SQL_DESC_TABLE_NAME}) {
        char name[512] = {0};
        SQLSMALLINT length = 0;
        if (SQL_SUCCEEDED(SQLColAttribute(stmt, 1, attribute, name, sizeof name, &length, nullptr)) && name[0] != 0)
            return name;
    }
    return {};
}

OdbcCursor::OdbcCursor(OdbcHandle stmt, bool sizesEnforced, const DriverQuirks& quirks, std::shared_ptr<OdbcLink> link)
    : link_(std::move(link)),
      handle_(std::move(stmt)),
      stmt_(handle_.get()),
      info_(DescribeColumns(stmt_, sizesEnforced, *link_)) {
    if (info_.empty()) {
        finished_ = true;
        return;
    }
    columns_.resize(info_.size());
    size_t firstLarge = info_.size();
    for (size_t i = 0; i < info_.size(); ++i) {
        ColumnInfo& info = info_[i];
        if (quirks.dateTimesAreTexts && IsDateKind(info.type)) info.type = FieldType::LongText;
        // Decimals too: SQLite keeps most of them as doubles.
        if (info.type == FieldType::Float || info.type == FieldType::Decimal) info.inexact = quirks.inexactDoubles;
        columns_[i].cType = CTypeOf(info.type);
        // Times, which the time structure holds without a fraction, and date-times a driver's
        // structures would lose, are read as the driver's text of them.
        columns_[i].stampText = info.type == FieldType::Time || (quirks.dateTimesAsText && IsDateKind(info.type));
        if (columns_[i].stampText) columns_[i].cType = SQL_C_CHAR;
        // The SQLite driver keeps a row's blobs as X'..' hex text and decodes it for a binary
        // read one digit at a time with strchr; taking the text and decoding it here reads
        // blobs more than twice as fast, byte for byte the same.
        if (quirks.blobsAsHexText && columns_[i].cType == SQL_C_BINARY) {
            columns_[i].cType = SQL_C_CHAR;
            columns_[i].hexBlob = true;
        }
        // A driver that has doubles only as text: the text is read and turned into the double here.
        columns_[i].doubleText = info.type == FieldType::Float && !quirks.inexactDoubles.empty();
        if (columns_[i].doubleText) columns_[i].cType = SQL_C_CHAR;
        columns_[i].bitBytes = info.sqlType == SQL_BINARY && info.typeName == "bit";
        if (columns_[i].bitBytes) columns_[i].cType = SQL_C_BINARY;
        if (IsLargeObject(info_[i].type)) firstLarge = std::min(firstLarge, i);
    }
    // Unbound columns must follow the bound ones for SQLGetData; a block of rows needs
    // every column bound.
    SQLLEN rowWidth = 0;
    for (size_t i = 0; i < firstLarge; ++i) {
        columns_[i].bound = true;
        columns_[i].width = columns_[i].stampText || columns_[i].doubleText ? kStampTextWidth
                            : columns_[i].bitBytes ? static_cast<SQLLEN>((info_[i].size + 7) / 8)
                                                   : WidthOf(info_[i]);
        rowWidth += columns_[i].width + static_cast<SQLLEN>(sizeof(SQLLEN));
    }
    if (firstLarge == info_.size() && rowWidth > 0)
        blockRows_ = std::clamp<SQLULEN>(kBlockBudgetBytes / static_cast<SQLULEN>(rowWidth), 1, kMaxBlockRows);
    bindColumns();
}

void OdbcCursor::bindColumns() {
    rowStatus_.assign(blockRows_, 0);
    link_->check(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0),
                 SQL_HANDLE_STMT, stmt_, "setting column-wise binding");
    link_->check(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(blockRows_), 0),
                 SQL_HANDLE_STMT, stmt_, "setting the fetch block size");
    link_->check(SQLSetStmtAttr(stmt_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0), SQL_HANDLE_STMT, stmt_,
                 "setting the fetched-rows counter");
    link_->check(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_STATUS_PTR, rowStatus_.data(), 0), SQL_HANDLE_STMT, stmt_,
                 "setting the row status array");
    for (size_t i = 0; i < columns_.size(); ++i) {
        Column& column = columns_[i];
        if (!column.bound) continue;
        column.buffer.assign(static_cast<size_t>(column.width) * blockRows_, 0);
        column.indicators.assign(blockRows_, 0);
        link_->check(SQLBindCol(stmt_, static_cast<SQLUSMALLINT>(i + 1), column.cType, column.buffer.data(),
                                column.width, column.indicators.data()),
                     SQL_HANDLE_STMT, stmt_, "binding result column " + std::to_string(i + 1));
    }
}

bool OdbcCursor::fetch(std::vector<Field>& fields) {
    if (position_ + 1 < fetched_) {
        ++position_;
        load(fields, position_);
        return true;
    }
    if (finished_) return false;
    fetched_ = 0;
    SQLRETURN rc;
    {
        const OdbcLink::Running running(*link_, stmt_);
        rc = SQLFetch(stmt_);
    }
    link_->check(rc, SQL_HANDLE_STMT, stmt_, "fetching rows");
    if (rc == SQL_NO_DATA || fetched_ == 0) {
        // The driver's cursor ends with the last row, so the connection is free for other
        // statements while the caller keeps the last row.
        finished_ = true;
        fetched_ = 0;
        SQLFreeStmt(stmt_, SQL_CLOSE);
        return false;
    }
    position_ = 0;
    load(fields, 0);
    return true;
}

void OdbcCursor::load(std::vector<Field>& fields, SQLULEN row) {
    if (rowStatus_[row] == SQL_ROW_ERROR)
        throw Error("The driver could not read row " + std::to_string(row + 1) + " of the block");
    for (size_t i = 0; i < columns_.size(); ++i) {
        Column& column = columns_[i];
        Field& field = fields[i];
        if (!column.bound) {
            readUnbound(field, static_cast<SQLUSMALLINT>(i + 1), column);
            if (column.hexBlob && !field.isNull()) DecodeHexLiteral(field.storage().bytes);
            if (column.stampText && !field.isNull()) StoreStampText(field);
            if (column.doubleText && !field.isNull()) StoreDoubleText(field.storage());
            if (column.bitBytes && !field.isNull()) {
                const std::string bytes = std::move(field.storage().bytes);
                StoreBitValue(bytes, field.type(), field.storage());
            }
            continue;
        }
        const SQLLEN indicator = column.indicators[row];
        if (indicator == SQL_NULL_DATA) {
            field.loadNull();
            continue;
        }
        const char* data = column.buffer.data() + static_cast<size_t>(column.width) * row;
        if (column.cType == SQL_C_CHAR || column.cType == SQL_C_BINARY) {
            const SQLLEN room = column.cType == SQL_C_CHAR ? column.width - 1 : column.width;
            if (indicator == SQL_NO_TOTAL || indicator > room)
                throw Error("The value of field '" + field.name() + "' is longer than its declared size");
            if (column.bitBytes) {
                StoreBitValue(std::string_view(data, static_cast<size_t>(indicator)), field.type(), field.storage());
            } else {
                field.storage().bytes.assign(data, static_cast<size_t>(indicator));
                if (column.stampText) StoreStampText(field);
                if (column.doubleText) StoreDoubleText(field.storage());
            }
        } else {
            StoreFixed(field.storage(), column.cType, data);
        }
        field.loadValue();
    }
}

void OdbcCursor::readUnbound(Field& field, SQLUSMALLINT number, Column& column) {
    const std::string context = "reading field '" + field.name() + "'";
    const SQLSMALLINT cType = column.cType;
    SQLLEN indicator = 0;
    if (cType != SQL_C_CHAR && cType != SQL_C_BINARY) {
        SQL_TIMESTAMP_STRUCT buffer{};  // large enough for every fixed-size C type used here
        link_->check(SQLGetData(stmt_, number, cType, &buffer, sizeof buffer, &indicator), SQL_HANDLE_STMT, stmt_,
                     context);
        if (indicator == SQL_NULL_DATA) return field.loadNull();
        StoreFixed(field.storage(), cType, reinterpret_cast<const char*>(&buffer));
        return field.loadValue();
    }
    // Read straight into the field, in pieces. The first piece is sized from the column's last
    // value: some drivers pad the whole buffer they are given (strncpy), so a large fixed
    // buffer would cost more than the value itself.
    const size_t terminator = cType == SQL_C_CHAR ? 1 : 0;
    std::string& out = field.storage().bytes;
    out.resize(column.pieceSize);
    size_t used = 0;
    for (;;) {
        const SQLLEN length = static_cast<SQLLEN>(out.size() - used);
        SQLRETURN rc;
        {
            const OdbcLink::Running running(*link_, stmt_);
            rc = SQLGetData(stmt_, number, cType, out.data() + used, length, &indicator);
        }
        link_->check(rc, SQL_HANDLE_STMT, stmt_, context);
        if (rc == SQL_NO_DATA) break;
        if (indicator == SQL_NULL_DATA) {
            out.clear();
            return field.loadNull();
        }
        const SQLLEN room = length - static_cast<SQLLEN>(terminator);
        if (indicator != SQL_NO_TOTAL && indicator <= room) {
            used += static_cast<size_t>(indicator);
            break;
        }
        used += static_cast<size_t>(room);
        const size_t rest = indicator == SQL_NO_TOTAL ? out.size() : static_cast<size_t>(indicator - room);
        out.resize(used + rest + terminator);
    }
    out.resize(used);
    column.pieceSize = std::clamp<size_t>(used + terminator + 16, kMinPiece, kMaxPiece);
    field.loadValue();
}

}  // namespace dbaccess
