#pragma once
// Date-time values as the whole system passes them around: a floating-point count of days
// since 30 December 1899 whose fraction is the time of day, and the database text form
// "yyyy-mm-dd hh:nn:ss".

#include <string>

namespace support {

using TDateTime = double;

struct DateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Raise ValueError "Invalid argument to date encode" / "Invalid argument to time encode" when out of range.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
TDateTime EncodeDateTime(const DateTimeParts& parts);
DateTimeParts DecodeDateTime(TDateTime value);

// The local wall-clock time with millisecond resolution.
TDateTime Now();

// "yyyy-mm-dd hh:nn:ss", milliseconds dropped, the locale time separator between h, n and s.
std::string FormatDbDateTime(TDateTime value);
// Reads the fixed positions of that form (single-digit hours and an AM/PM marker accepted);
// raises ValueError for a text that is not one.
TDateTime ParseDbDateTime(const std::string& text);

}  // namespace support
