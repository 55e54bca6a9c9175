#pragma once
// Binding values to ODBC statement parameters. Values are bound, never spliced into SQL text.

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
ParamShape ShapeOf(const ValueType& type);
// The column size a value of `length` bytes is bound with: a text's or bytes' own length where
// it is larger than the type's size; a decimal's precision as it is, since its text (sign and
// point included) is longer than its digits and drivers refuse a precision above 38.
SQLULEN BoundSize(const ParamShape& shape, SQLULEN length);

// Binds `values` to the statement's markers, in order. The values and `indicators` must
// outlive the statement's execution.
void BindValues(SQLHSTMT stmt, const std::vector<BoundValue>& values, std::vector<SQLLEN>& indicators);

}  // namespace dbaccess
