#pragma once
// Date-times, dates and times as MariaDB's binary protocol carries them (MYSQL_TIME): to the
// microsecond, a time as a signed duration of up to 838 hours, a zero date as its zeros.

#include <mysql.h>

#include "dbaccess/Field.h"

namespace dbaccess {

Timestamp StampOf(const MYSQL_TIME& time);
// The value of a column of kind `kind` (Date, Time or DateTime); fractions below a microsecond
// are dropped.
MYSQL_TIME MariaDbTimeOf(const Timestamp& stamp, FieldType kind);

}  // namespace dbaccess
