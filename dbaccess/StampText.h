#pragma once
// Values of the date kinds as text, and text read back as them, at full precision. Dates are
// "yyyy-mm-dd", date-times "yyyy-mm-dd hh:nn:ss" with ".f" after the seconds when the value has
// a fraction (its digits, without trailing zeros), times "hh:nn:ss[.f]".
//
// A time is a duration from midnight: its Timestamp falls on the layer's date of a time of day,
// 1899-12-30, and a duration beyond a day or below zero (MariaDB keeps -838:59:59 to 838:59:59)
// on the days after or before it. A zero date ("0000-00-00", or a month or day of 0, which
// MariaDB keeps where its sql_mode allows) keeps its zeros.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dbaccess/Field.h"

namespace dbaccess {

// The layer's date of a time of day.
inline constexpr Timestamp kTimeOfDayDate{1899, 12, 30, 0, 0, 0, 0};

// The text of a value of kind `kind` (Date, Time or DateTime); `separator` stands between a
// date-time's date and time.
std::string StampText(const Timestamp& stamp, FieldType kind, char separator = ' ');
// Reads a date, a date-time (a "T" may stand for the blank, a "Z" may end it) or a time
// ("-" before a negative one, more than two digits of hours in a long one); nothing for any
// other text. A date alone has midnight as its time; a time alone falls on kTimeOfDayDate.
std::optional<Timestamp> ParseStamp(std::string_view text);

bool IsZeroDate(const Timestamp& stamp);
// A time's duration from midnight, in nanoseconds.
std::int64_t DurationOf(const Timestamp& stamp);
// The time of that duration.
Timestamp TimeOfDuration(std::int64_t nanoseconds);
// The value rounded to `digits` digits of a second (0 to 9), carrying into the seconds and on.
Timestamp RoundedStamp(const Timestamp& stamp, int digits);

}  // namespace dbaccess
