#pragma once
// Date-times as SQLite's own date functions take a number: a Julian day.

#include <optional>

#include "dbaccess/Field.h"

namespace dbaccess {

// Nothing outside the years 0000 to 9999.
std::optional<Timestamp> StampFromJulianDay(double day);

}  // namespace dbaccess
