#pragma once
// Binding values to ODBC statement parameters. Values are bound, never spliced into SQL text.

#include <string>
#include <vector>

#include "dbaccess/Field.h"
#include "dbaccess/Value.h"
#include "dbaccess/odbc/OdbcCall.h"

namespace dbaccess {

// The C type in which a field's values are read from the driver into Field::Storage: date-times
// and dates in the timestamp structure, times as text (the time structure has no fraction).
SQLSMALLINT CTypeOf(FieldType type);

// How a value travels as a parameter.
struct ParamShape {
    SQLSMALLINT cType;
    SQLSMALLINT sqlType;
    SQLULEN size;
    SQLSMALLINT digits;
};

// How a driver takes date-times, dates and times (times go as text whatever the form: the time
// structure has no fraction).
enum class DateTimeForm {
    Structures,  // the timestamp and date structures, to the nanosecond
    IsoText,     // "2024-05-06T07:08:09.1234567", to the column's digits of a second, at most 7
    PlainText,   // the layer's own text (StampText.h), which the SQLite driver keeps as it is
};

// How a driver wants parameters described beyond their types. FreeTDS converts narrow text to
// the server's code page on the client, and a character outside it breaks the connection:
// text goes as wide SQL types, which it converts from UTF-8 to the server's Unicode. It also
// passes date-times through SQL Server's `datetime` (a date before 1753 becomes 1900-01-01,
// even in a datetime2 column): they go as ISO 8601 text, which the server converts to the
// column's own type whatever the session's language.
struct BindStyle {
    bool wideText = false;
    DateTimeForm dateTimes = DateTimeForm::Structures;
};

ParamShape ShapeOf(const ValueType& type, BindStyle style);
// The bytes a text-like parameter sends: the value's own, or a date kind's text as the style
// wants it.
std::string ParamText(const BoundValue& value, BindStyle style);
// Whether the value travels as text written for it (ParamText), not as its own bytes.
bool SendsWrittenText(const BoundValue& value, const ParamShape& shape);
// The column size a value of `length` bytes is bound with: a text's or bytes' own length where
// it is larger than the type's size; a decimal's precision as it is, since its text (sign and
// point included) is longer than its digits and drivers refuse a precision above 38.
SQLULEN BoundSize(const ParamShape& shape, SQLULEN length);

// What bound parameters point into besides the values themselves.
struct ParamBuffers {
    std::vector<SQLLEN> indicators;
    std::vector<std::string> texts;  // date kinds written as the style wants them
};

// Binds `values` to the statement's markers, in order. The values and `buffers` must outlive
// the statement's execution.
void BindValues(SQLHSTMT stmt, const std::vector<BoundValue>& values, BindStyle style, ParamBuffers& buffers);

}  // namespace dbaccess
