/*
 * Maps the layer's field types and values onto ODBC parameter descriptions and binds them. ShapeOf
 * picks the C type, SQL type, size and digits from a value's type and the driver's BindStyle.
 * ParamText and BoundSize supply the bytes and column size of text-like values. BindValues applies
 * these per value and hands pointers to SQLBindParameter. Indicators and rewritten date texts live
 * in the caller's ParamBuffers, which the driver reads at execution.
 */
#include "dbaccess/odbc/Binding.h"

#include <algorithm>

#include "dbaccess/Error.h"
#include "dbaccess/StampText.h"

namespace dbaccess {
namespace {

// The SQL type used when the value's type declares none (SQL_UNKNOWN_TYPE); every kind not listed,
// text included, goes as VARCHAR.
SQLSMALLINT DefaultSqlType(FieldType type) {
    switch (type) {
        case FieldType::Integer: return SQL_BIGINT;
        case FieldType::Float: return SQL_DOUBLE;
        case FieldType::Decimal: return SQL_DECIMAL;
        case FieldType::LongText: return SQL_LONGVARCHAR;
        case FieldType::Bytes: return SQL_VARBINARY;
        case FieldType::LongBytes: return SQL_LONGVARBINARY;
        default: return SQL_VARCHAR;
    }
}

// A long value's type in its long form, whatever its column declared: bound as a (W)VARCHAR or
// VARBINARY, FreeTDS declares the parameter at most 8000 bytes long, and SQL Server cuts the
// value to that without a word.
SQLSMALLINT LongForm(SQLSMALLINT sqlType) {
    switch (sqlType) {
        case SQL_CHAR:
        case SQL_VARCHAR: return SQL_LONGVARCHAR;
        case SQL_WCHAR:
        case SQL_WVARCHAR: return SQL_WLONGVARCHAR;
        case SQL_BINARY:
        case SQL_VARBINARY: return SQL_LONGVARBINARY;
        default: return sqlType;
    }
}

// A text type in its wide form.
SQLSMALLINT WideForm(SQLSMALLINT sqlType) {
    switch (sqlType) {
        case SQL_CHAR: return SQL_WCHAR;
        case SQL_VARCHAR: return SQL_WVARCHAR;
        case SQL_LONGVARCHAR: return SQL_WLONGVARCHAR;
        default: return sqlType;
    }
}

// SQL Server's datetime2 and time keep 7 digits of a second.
constexpr int kIsoFractionDigits = 7;
// Bound with every digit of its fraction; the server keeps what its column holds.
constexpr SQLULEN kTimestampSize = 29;
constexpr SQLSMALLINT kTimestampDigits = 9;

// ISO 8601 text: the fraction rounded to what the column keeps, since SQL Server refuses a
// datetime text with more than 3 digits of a second.
std::string IsoText(const BoundValue& value) {
    const FieldType kind = value.type.type;
    if (kind == FieldType::Date) return StampText(value.storage.stamp, kind);
    // A column declaring 9 digits is rounded to 7 here; a Date has no fraction, so it skips
    // rounding.
    const int digits = std::min(value.type.digits, kIsoFractionDigits);
    return StampText(RoundedStamp(value.storage.stamp, digits), kind, 'T');
}

}  // namespace

SQLSMALLINT CTypeOf(FieldType type) {
    switch (type) {
        case FieldType::Integer: return SQL_C_SBIGINT;
        case FieldType::Float: return SQL_C_DOUBLE;
        case FieldType::Date:
        case FieldType::DateTime: return SQL_C_TYPE_TIMESTAMP;
        case FieldType::Bytes:
        case FieldType::LongBytes: return SQL_C_BINARY;
        default: return SQL_C_CHAR;
    }
}

ParamShape ShapeOf(const ValueType& type, BindStyle style) {
    const auto textType = static_cast<SQLSMALLINT>(style.wideText ? SQL_WVARCHAR : SQL_VARCHAR);
    // Dates and date-times go as text unless the style asks for structures; a Time goes as text in
    // every style.
    if (IsDateKind(type.type) && (style.dateTimes != DateTimeForm::Structures || type.type == FieldType::Time))
        return {SQL_C_CHAR, textType, 0, 0};
    // 10 is the width of a YYYY-MM-DD date.
    if (type.type == FieldType::Date) return {SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0};
    if (type.type == FieldType::DateTime)
        return {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, kTimestampSize, kTimestampDigits};
    auto sqlType =
        static_cast<SQLSMALLINT>(type.sqlType == SQL_UNKNOWN_TYPE ? DefaultSqlType(type.type) : type.sqlType);
    // For a large text with wide style, VARCHAR becomes LONGVARCHAR and then WLONGVARCHAR.
    if (IsLargeObject(type.type)) sqlType = LongForm(sqlType);
    if (style.wideText) sqlType = WideForm(sqlType);
    switch (type.type) {
        // Float binds as DOUBLE whatever SQL type was declared.
        case FieldType::Float: return {SQL_C_DOUBLE, SQL_DOUBLE, 0, 0};
        case FieldType::Decimal:
            // A decimal travels as its text in storage.bytes; with no declared size, it is bound
            // with precision 38.
            return {SQL_C_CHAR, sqlType, type.size > 0 ? type.size : 38, static_cast<SQLSMALLINT>(type.digits)};
        default: return {CTypeOf(type.type), sqlType, 0, 0};
    }
}

std::string ParamText(const BoundValue& value, BindStyle style) {
    // Values of other kinds, and NULLs of any kind, send the value's own bytes unchanged.
    if (!IsDateKind(value.type.type) || value.null) return value.storage.bytes;
    if (style.dateTimes == DateTimeForm::IsoText) return IsoText(value);
    return StampText(value.storage.stamp, value.type.type);
}

bool SendsWrittenText(const BoundValue& value, const ParamShape& shape) {
    return IsDateKind(value.type.type) && shape.cType == SQL_C_CHAR;
}

SQLULEN BoundSize(const ParamShape& shape, SQLULEN length) {
    if (shape.sqlType == SQL_DECIMAL || shape.sqlType == SQL_NUMERIC) return shape.size;
    // For a shape size of 0, an empty string still binds with size 1, and a 300-byte text binds
    // with size 300.
    return std::max<SQLULEN>(shape.size, std::max<SQLULEN>(length, 1));
}

void BindValues(SQLHSTMT stmt, const std::vector<BoundValue>& values, BindStyle style, ParamBuffers& buffers) {
    std::vector<SQLLEN>& indicators = buffers.indicators;
    // Both vectors are sized before any binding and never resized in the loop, so the pointers
    // handed to the driver for indicators[i] and texts[i] stay valid.
    indicators.assign(values.size(), 0);
    buffers.texts.assign(values.size(), {});
    for (size_t i = 0; i < values.size(); ++i) {
        const BoundValue& value = values[i];
        const ParamShape shape = ShapeOf(value.type, style);
        // The driver takes non-const pointers, but as SQL_PARAM_INPUT parameters the storage is
        // only read.
        auto* storage = const_cast<Field::Storage*>(&value.storage);
        SQLPOINTER data = nullptr;
        SQLLEN length = 0;
        SQLULEN size = shape.size;
        switch (shape.cType) {
            case SQL_C_SBIGINT: data = &storage->integer; break;
            case SQL_C_DOUBLE: data = &storage->real; break;
            // The date structure is the timestamp structure's first part.
            case SQL_C_TYPE_DATE:
            case SQL_C_TYPE_TIMESTAMP: data = &storage->stamp; break;
            default: {
                std::string* text = &storage->bytes;
                // Date kinds bound as text point at text written into buffers.texts[i]; other
                // text-like values point straight at their own bytes.
                if (SendsWrittenText(value, shape)) {
                    buffers.texts[i] = ParamText(value, style);
                    text = &buffers.texts[i];
                }
                data = text->data();
                length = static_cast<SQLLEN>(text->size());
                size = BoundSize(shape, static_cast<SQLULEN>(length));
            }
        }
        // For text and bytes, the indicator carries the byte length; SQL_NULL_DATA marks a NULL
        // whatever the C type.
        indicators[i] = value.null ? SQL_NULL_DATA : length;
        // ODBC numbers parameter markers from 1.
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        Check(SQLBindParameter(stmt, number, SQL_PARAM_INPUT, shape.cType, shape.sqlType, size, shape.digits, data,
                               length, &indicators[i]),
              SQL_HANDLE_STMT, stmt, "binding parameter " + std::to_string(number));
    }
}

}  // namespace dbaccess
