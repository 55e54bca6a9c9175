#pragma once
// Binding values to ODBC statement parameters. Values are bound, never spliced into SQL text.

#include <string>
#include <vector>

#include "dbaccess/Field.h"
#include "dbaccess/Value.h"
#include "dbaccess/odbc/OdbcCall.h"

namespace dbaccess {

// The C type in which a field's values travel between the driver and Field::Storage.
SQLSMALLINT CTypeOf(FieldType type);

// How a value travels as a parameter.
struct ParamShape {
    SQLSMALLINT cType;
    SQLSMALLINT sqlType;
    SQLULEN size;
    SQLSMALLINT digits;
};

// How a driver wants parameters described beyond their types. FreeTDS converts narrow text to
// the server's code page on the client, and a character outside it breaks the connection:
// text goes as wide SQL types, which it converts from UTF-8 to the server's Unicode. It also
// passes date-times through SQL Server's `datetime` (a date before 1753 becomes 1900-01-01,
// even in a datetime2 column): they go as ISO 8601 text, which the server converts to the
// column's own type whatever the session's language.
struct BindStyle {
    bool wideText = false;
    bool dateTimesAsText = false;
};

ParamShape ShapeOf(const ValueType& type, BindStyle style);
// The bytes a text-like parameter sends: the value's own, or a date-time's text as the style wants it.
std::string ParamText(const BoundValue& value, BindStyle style);
// The column size a value of `length` bytes is bound with: a text's or bytes' own length where
// it is larger than the type's size; a decimal's precision as it is, since its text (sign and
// point included) is longer than its digits and drivers refuse a precision above 38.
SQLULEN BoundSize(const ParamShape& shape, SQLULEN length);

// What bound parameters point into besides the values themselves.
struct ParamBuffers {
    std::vector<SQLLEN> indicators;
    std::vector<std::string> texts;  // date-times written as the style wants them
};

// Binds `values` to the statement's markers, in order. The values and `buffers` must outlive
// the statement's execution.
void BindValues(SQLHSTMT stmt, const std::vector<BoundValue>& values, BindStyle style, ParamBuffers& buffers);

}  // namespace dbaccess
