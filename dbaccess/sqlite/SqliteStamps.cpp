/*
 * Turns a Julian day, the number SQLite's date functions take, into a Timestamp. The day is first
 * made a whole count of milliseconds since the Unix epoch. That count is split into days and
 * milliseconds of the day, with floor division. The days become a calendar date through
 * std::chrono, and the milliseconds become hours, minutes, seconds and nanoseconds.
 */
#include "dbaccess/sqlite/SqliteStamps.h"

#include <chrono>
#include <cmath>
#include <cstdint>

namespace dbaccess {
namespace {

constexpr std::int64_t kMsPerDay = 86400000;
constexpr double kUnixEpochJulianDay = 2440587.5;  // 1970-01-01 00:00
constexpr double kFirstJulianDay = 1721059.5;      // 0000-01-01 00:00
constexpr double kEndJulianDay = 5373484.5;        // 10000-01-01 00:00

}  // namespace

std::optional<Timestamp> StampFromJulianDay(double day) {
    // Written as a negation so that a NaN, which fails every comparison, is also refused.
    if (!(day >= kFirstJulianDay && day < kEndJulianDay)) return std::nullopt;
    // Rounded to the millisecond; for example, day 2440588.0 gives 0.5 × 86400000 = 43200000 ms,
    // i.e. 1970-01-01 12:00:00.
    const auto ms = static_cast<std::int64_t>(std::llround((day - kUnixEpochJulianDay) * kMsPerDay));
    // Floor division, so a negative count lands on the day before: ms = -1 gives days = -1 and
    // msOfDay = 86399999, i.e. 1969-12-31 23:59:59.999.
    const std::int64_t days = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
    const std::int64_t msOfDay = ms - days * kMsPerDay;
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days}}};
    // The nanosecond field takes only whole milliseconds: msOfDay % 1000 times 1000000.
    return Timestamp{static_cast<std::int16_t>(static_cast<int>(date.year())),
                     static_cast<std::uint16_t>(static_cast<unsigned>(date.month())),
                     static_cast<std::uint16_t>(static_cast<unsigned>(date.day())),
                     static_cast<std::uint16_t>(msOfDay / 3600000),
                     static_cast<std::uint16_t>(msOfDay / 60000 % 60),
                     static_cast<std::uint16_t>(msOfDay / 1000 % 60),
                     static_cast<std::uint32_t>(msOfDay % 1000) * 1000000u};
}

}  // namespace dbaccess
