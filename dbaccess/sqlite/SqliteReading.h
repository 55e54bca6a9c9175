#pragma once
// Reading a column of a statement's current row into a field, by the field's type. SQLite
// keeps any value in any column, so a value of another kind than the field's is converted
// as far as the field's type allows: numbers to text in their shortest exact form, numeric
// texts to numbers. In a date column (`julianDays`), read as text, a number is a Julian day and
// reads as the date-time it stands for. A value the type cannot take raises dbaccess::Error
// naming the field.

#include <sqlite3.h>

#include "dbaccess/Field.h"

namespace dbaccess {

void LoadColumn(sqlite3_stmt* stmt, int column, Field& field, bool julianDays);

}  // namespace dbaccess
