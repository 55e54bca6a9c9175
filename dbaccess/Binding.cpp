/*
 * Turns field values and db::Param values into ODBC parameter bindings. ShapeOf picks a column's C
 * and SQL types, size and digits; ToParamForm turns date kinds into text in the slot; Bind then
 * points SQLBindParameter at the slot's integer, real or bytes, with the slot's indicator as the
 * length or the null mark. The driver reads from the slot when the statement runs, so the slot
 * must stay in place until then. BindParam does the same for a Param, with a fixed shape for each
 * kind of value it can hold.
 */
#include "dbaccess/Binding.h"

#include <algorithm>
#include <cstdio>

#include "dbaccess/Error.h"

namespace db {
namespace {

// Only whole seconds are written, so the text is always 19 characters, e.g. "2024-01-01 00:00:00",
// which matches the size 19 bound for date kinds.
std::string StampText(const Timestamp& s) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u", s.year, s.month, s.day, s.hour, s.minute,
                  s.second);
    return text;
}

bool IsDateKind(FieldType type) {
    return type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime;
}

// Integer and double C types are read as fixed-size values, and their length stays 0; every other
// C type is read from the bytes buffer.
void Bind(SQLHSTMT stmt, SQLUSMALLINT number, const ParamShape& shape, ParamSlot& slot) {
    SQLPOINTER data = nullptr;
    SQLLEN length = 0;
    SQLULEN size = shape.size;
    switch (shape.cType) {
    case SQL_C_SBIGINT: data = &slot.value.integer; break;
    case SQL_C_DOUBLE: data = &slot.value.real; break;
    default:
        data = slot.value.bytes.data();
        length = static_cast<SQLLEN>(slot.value.bytes.size());
        // The column size is at least the byte length and never 0: an empty string still binds
        // with size 1.
        size = std::max<SQLULEN>(size, std::max<SQLULEN>(static_cast<SQLULEN>(length), 1));
        // A null keeps SQL_NULL_DATA; otherwise the indicator carries the byte length, e.g. 3 for
        // "abc".
        if (slot.indicator != SQL_NULL_DATA) slot.indicator = length;
    }
    Check(SQLBindParameter(stmt, number, SQL_PARAM_INPUT, shape.cType, shape.sqlType, size, shape.digits, data, length,
                           &slot.indicator),
          SQL_HANDLE_STMT, stmt, "binding parameter " + std::to_string(number));
}

}  // namespace

SQLSMALLINT CTypeOf(FieldType type) {
    switch (type) {
    case FieldType::Integer: return SQL_C_SBIGINT;
    case FieldType::Float: return SQL_C_DOUBLE;
    case FieldType::Date:
    case FieldType::DateTime: return SQL_C_TYPE_TIMESTAMP;
    case FieldType::Time: return SQL_C_TYPE_TIME;
    case FieldType::Bytes:
    case FieldType::LongBytes: return SQL_C_BINARY;
    default: return SQL_C_CHAR;
    }
}

ParamShape ShapeOf(const ColumnInfo& info) {
    // Date kinds bind as text that the driver converts to a timestamp, whatever C type CTypeOf
    // gives them.
    if (IsDateKind(info.type)) return {SQL_C_CHAR, SQL_TYPE_TIMESTAMP, 19, 0};
    switch (info.type) {
    case FieldType::Float: return {SQL_C_DOUBLE, SQL_DOUBLE, 0, 0};
    case FieldType::Decimal:
        // A decimal travels as text at the column's precision, or 38 when the column reports no
        // size.
        return {SQL_C_CHAR, static_cast<SQLSMALLINT>(info.sqlType), info.size > 0 ? info.size : 38,
                static_cast<SQLSMALLINT>(info.digits)};
    default:
        // A column of unknown SQL type binds as VARCHAR.
        return {CTypeOf(info.type), static_cast<SQLSMALLINT>(info.sqlType == SQL_UNKNOWN_TYPE ? SQL_VARCHAR : info.sqlType), 0, 0};
    }
}

void ToParamForm(const ColumnInfo& info, Field::Storage& value) {
    if (IsDateKind(info.type)) value.bytes = StampText(value.stamp);
}

void BindStoredValue(SQLHSTMT stmt, SQLUSMALLINT number, const ColumnInfo& info, bool isNull, ParamSlot& slot) {
    // This must come before Bind, so that a date kind's text is already in bytes when Bind takes
    // its length.
    ToParamForm(info, slot.value);
    slot.indicator = isNull ? SQL_NULL_DATA : 0;
    Bind(stmt, number, ShapeOf(info), slot);
}

void BindFieldValue(SQLHSTMT stmt, SQLUSMALLINT number, const Field& field, ParamSlot& slot) {
    // The field's storage is assigned into the slot, so the driver reads the slot and not the
    // field.
    slot.value = field.storage();
    BindStoredValue(stmt, number, field.info(), field.isNull(), slot);
}

void BindParam(SQLHSTMT stmt, SQLUSMALLINT number, const Param& param, ParamSlot& slot) {
    // The indicator is cleared so that a null from an earlier binding does not carry over; only
    // the empty alternative sets it to null.
    slot.indicator = 0;
    struct Binder {
        SQLHSTMT stmt;
        SQLUSMALLINT number;
        ParamSlot& slot;
        void operator()(std::monostate) {
            slot.indicator = SQL_NULL_DATA;
            Bind(stmt, number, {SQL_C_CHAR, SQL_VARCHAR, 1, 0}, slot);
        }
        void operator()(std::int64_t v) {
            slot.value.integer = v;
            Bind(stmt, number, {SQL_C_SBIGINT, SQL_BIGINT, 0, 0}, slot);
        }
        void operator()(double v) {
            slot.value.real = v;
            Bind(stmt, number, {SQL_C_DOUBLE, SQL_DOUBLE, 0, 0}, slot);
        }
        void operator()(const std::string& v) {
            slot.value.bytes = v;
            // Strings longer than 4000 bytes bind as long varchar, e.g. one of 5000 bytes.
            Bind(stmt, number, {SQL_C_CHAR, SQLSMALLINT(v.size() > 4000 ? SQL_LONGVARCHAR : SQL_VARCHAR), 0, 0}, slot);
        }
        void operator()(const Bytes& v) {
            slot.value.bytes = v.data;
            Bind(stmt, number,
                 {SQL_C_BINARY, SQLSMALLINT(v.data.size() > 4000 ? SQL_LONGVARBINARY : SQL_VARBINARY), 0, 0}, slot);
        }
        void operator()(const DateTimeParam& v) {
            const DateTimeParts p = DecodeDateTime(v.value);
            slot.value.stamp = Timestamp{static_cast<std::int16_t>(p.year), static_cast<std::uint16_t>(p.month),
                                         static_cast<std::uint16_t>(p.day), static_cast<std::uint16_t>(p.hour),
                                         static_cast<std::uint16_t>(p.minute), static_cast<std::uint16_t>(p.second), 0};
            // The timestamp is kept in stamp, but the 19-character text is what gets bound.
            slot.value.bytes = StampText(slot.value.stamp);
            Bind(stmt, number, {SQL_C_CHAR, SQL_TYPE_TIMESTAMP, 19, 0}, slot);
        }
        // Currency amounts are written as floating point.
        void operator()(Currency v) {
            slot.value.real = v.toDouble();
            Bind(stmt, number, {SQL_C_DOUBLE, SQL_DOUBLE, 0, 0}, slot);
        }
    };
    std::visit(Binder{stmt, number, slot}, param.value());
}

}  // namespace db
