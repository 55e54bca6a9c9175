#pragma once
// Binding values to statement parameters: field values for posted rows, and db::Param values
// for statements with "?" markers. Values are bound, never spliced into SQL text.

#include <string>

#include "dbaccess/Field.h"
#include "dbaccess/OdbcCall.h"
#include "dbaccess/Param.h"

namespace db {

// The C type in which a field's values travel between the driver and Field::Storage.
SQLSMALLINT CTypeOf(FieldType type);

// Storage for one bound parameter: it must outlive the execution of the statement.
struct ParamSlot {
    Field::Storage value;
    SQLLEN indicator = 0;
};

// How a column's stored values travel as a parameter. Date-times travel as the system's text
// form "yyyy-mm-dd hh:nn:ss" (to the second): every driver converts it for a date-time column,
// and SQLite, which keeps it as text, then holds the text the system's own statements use.
struct ParamShape {
    SQLSMALLINT cType;
    SQLSMALLINT sqlType;
    SQLULEN size;
    SQLSMALLINT digits;
};
ParamShape ShapeOf(const ColumnInfo& info);
// Puts a stored value into its parameter form (date-times become text in `value.bytes`).
void ToParamForm(const ColumnInfo& info, Field::Storage& value);

// Binds `field`'s current value (or null) to parameter `number`, through `slot`.
void BindFieldValue(SQLHSTMT stmt, SQLUSMALLINT number, const Field& field, ParamSlot& slot);
// Binds a stored value of `field`'s type (an original row value) to parameter `number`.
void BindStoredValue(SQLHSTMT stmt, SQLUSMALLINT number, const ColumnInfo& info, bool isNull, ParamSlot& slot);
// Binds a statement parameter.
void BindParam(SQLHSTMT stmt, SQLUSMALLINT number, const Param& param, ParamSlot& slot);

}  // namespace db
