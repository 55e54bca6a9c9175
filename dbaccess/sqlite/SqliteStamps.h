#pragma once
// Date-time values as SQLite keeps them: texts "yyyy-mm-dd[ hh:nn[:ss[.fff]]]" (a "T" may
// stand for the blank, a "Z" may end it), times "hh:nn[:ss[.fff]]" alone, or Julian day
// numbers, which SQLite's own date functions take for numbers.

#include <optional>
#include <string_view>

#include "dbaccess/Field.h"

namespace dbaccess {

// Nothing when the text is no date-time of those forms. A time alone falls on 1899-12-30.
std::optional<Timestamp> StampFromText(std::string_view text);
// Nothing outside the years 0000 to 9999.
std::optional<Timestamp> StampFromJulianDay(double day);

}  // namespace dbaccess
