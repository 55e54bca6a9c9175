/*
 * Converts between TDateTime day counts, calendar parts and the database text. EncodeDate counts
 * days from the epoch with std::chrono's civil calendar, and EncodeTime adds the time of day as a
 * fraction of a day. DecodeDateTime reverses both steps. FormatDbDateTime and ParseDbDateTime go
 * through the parts, using the locale's time separator.
 */
#include "support/DateTime.h"

#include <sys/time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "support/LocaleTime.h"
#include "support/ValueError.h"

namespace support {
namespace {

using namespace std::chrono;

constexpr double kMsPerDay = 86400000.0;
// Day 0 of TDateTime; e.g. EncodeDate(1900, 1, 1) gives 2.
const sys_days kEpoch = sys_days{year{1899} / December / 30};

std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// A decimal integer as the user typed it: optional blanks and sign, then digits only.
int ParseInteger(const std::string& text) {
    size_t i = text.find_first_not_of(' ');
    bool negative = false;
    // A sign with no digits after it, or an all-blank text, throws on the next line.
    if (i != std::string::npos && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i == std::string::npos || i >= text.size()) throw ValueError("'" + text + "' is not a valid integer value");
    long long value = 0;
    for (; i < text.size(); ++i) {
        // No further digit is taken once the value passes 100000000, so the result stays within
        // int.
        if (text[i] < '0' || text[i] > '9' || value > 100000000)
            throw ValueError("'" + text + "' is not a valid integer value");
        value = value * 10 + (text[i] - '0');
    }
    return static_cast<int>(negative ? -value : value);
}

// Characters from..from+count-1 (counted from 1), shorter or empty past the end.
std::string Copy(const std::string& text, size_t from, size_t count) {
    // from counts from 1. A start past the end gives an empty text, which ParseInteger then
    // refuses.
    return from - 1 < text.size() ? text.substr(from - 1, count) : std::string{};
}

}  // namespace

TDateTime EncodeDate(int y, int m, int d) {
    const year_month_day date{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
    // The year, month and day range checks come first; ok() then refuses days the month lacks,
    // such as 30 February.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || !date.ok())
        throw ValueError("Invalid argument to date encode");
    return static_cast<double>((sys_days{date} - kEpoch).count());
}

TDateTime EncodeTime(int h, int n, int s, int ms) {
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
        throw ValueError("Invalid argument to time encode");
    // E.g. 12:00:00.000 is 43200000 ms of 86400000, giving 0.5.
    return ((h * 60.0 + n) * 60.0 * 1000.0 + s * 1000.0 + ms) / kMsPerDay;
}

// Days before the epoch carry their time of day as a positive fraction away from zero.
TDateTime EncodeDateTime(const DateTimeParts& p) {
    const TDateTime date = EncodeDate(p.year, p.month, p.day);
    const TDateTime time = EncodeTime(p.hour, p.minute, p.second, p.millisecond);
    // E.g. 29 December 1899 (-1) at 06:00 gives -1.25, not -0.75.
    return date < 0 ? date - time : date + time;
}

DateTimeParts DecodeDateTime(TDateTime value) {
    // trunc rounds toward zero, so the fraction's magnitude is the time of day on either side of
    // the epoch.
    double dayPart = std::trunc(value);
    long long ms = std::llround(std::fabs(value - dayPart) * kMsPerDay);
    // E.g. 23:59:59.9996 rounds to 86400000 ms; it becomes midnight of the next day, one day
    // further from zero.
    if (ms >= static_cast<long long>(kMsPerDay)) {  // rounding reached midnight
        ms = 0;
        dayPart += value < 0 ? -1 : 1;
    }
    const year_month_day date{kEpoch + days{static_cast<long long>(dayPart)}};
    DateTimeParts p;
    p.year = static_cast<int>(date.year());
    p.month = static_cast<int>(static_cast<unsigned>(date.month()));
    p.day = static_cast<int>(static_cast<unsigned>(date.day()));
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.millisecond = static_cast<int>(ms % 1000);
    return p;
}

TDateTime Now() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm local{};
    localtime_r(&tv.tv_sec, &local);
    // tm_year counts from 1900 and tm_mon from 0; microseconds are cut to milliseconds.
    return EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           local.tm_sec, static_cast<int>(tv.tv_usec / 1000)});
}

std::string FormatDbDateTime(TDateTime value) {
    const DateTimeParts p = DecodeDateTime(value);
    const std::string sep = LocaleTimeSeparator();
    char date[40];
    // The trailing space separates the date from the time.
    std::snprintf(date, sizeof date, "%04d-%02d-%02d ", p.year, p.month, p.day);
    return date + TwoDigits(p.hour) + sep + TwoDigits(p.minute) + sep + TwoDigits(p.second);
}

TDateTime ParseDbDateTime(const std::string& input) {
    std::string text = input;
    DateTimeParts p;
    p.year = ParseInteger(Copy(text, 1, 4));
    p.month = ParseInteger(Copy(text, 6, 2));
    p.day = ParseInteger(Copy(text, 9, 2));
    // In "2024-01-05 9:30:00" the ':' is at index 12. A '0' inserted at index 11 gives "09:30:00",
    // so the fixed positions below hold.
    if (text.size() >= 13 && text[12] == ':') text = text.substr(0, 11) + "0" + text.substr(11);
    // Separators are never checked, so any one-character separator is read.
    p.hour = ParseInteger(Copy(text, 12, 2));
    p.minute = ParseInteger(Copy(text, 15, 2));
    p.second = ParseInteger(Copy(text, 18, 2));
    // The marker stands at index 20, after "ss" and a space. E.g. "... 01:00:00 PM" gives hour 13,
    // and "12:05:00 AM" gives hour 0.
    if (text.size() > 20) {
        const char marker = static_cast<char>(std::toupper(static_cast<unsigned char>(text[20])));
        if (marker == 'P' && p.hour < 12) p.hour += 12;
        if (marker == 'A' && p.hour == 12) p.hour = 0;
    }
    return EncodeDateTime(p);
}

}  // namespace support
