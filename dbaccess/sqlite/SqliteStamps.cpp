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

// Reads exactly `count` digits.
bool ReadDigits(std::string_view& text, std::size_t count, int& value) {
    if (text.size() < count) return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    text.remove_prefix(count);
    return true;
}

bool Skip(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

// "hh:nn[:ss[.fff]]", fractions to the nanosecond.
bool ReadTime(std::string_view& text, Timestamp& stamp) {
    int hour = 0, minute = 0, second = 0;
    if (!ReadDigits(text, 2, hour) || !Skip(text, ':') || !ReadDigits(text, 2, minute)) return false;
    if (Skip(text, ':')) {
        if (!ReadDigits(text, 2, second)) return false;
        if (Skip(text, '.')) {
            std::uint32_t fraction = 0, scale = 1000000000;
            std::size_t digits = 0;
            for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits)
                if (scale > 1) {
                    scale /= 10;
                    fraction += static_cast<std::uint32_t>(text[digits] - '0') * scale;
                }
            if (digits == 0) return false;
            text.remove_prefix(digits);
            stamp.fraction = fraction;
        }
    }
    if (hour > 23 || minute > 59 || second > 59) return false;
    stamp.hour = static_cast<std::uint16_t>(hour);
    stamp.minute = static_cast<std::uint16_t>(minute);
    stamp.second = static_cast<std::uint16_t>(second);
    return true;
}

bool ReadDate(std::string_view& text, Timestamp& stamp) {
    int year = 0, month = 0, day = 0;
    if (!ReadDigits(text, 4, year) || !Skip(text, '-') || !ReadDigits(text, 2, month) || !Skip(text, '-') ||
        !ReadDigits(text, 2, day))
        return false;
    if (!std::chrono::year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                     std::chrono::day{static_cast<unsigned>(day)}}
             .ok())
        return false;
    stamp.year = static_cast<std::int16_t>(year);
    stamp.month = static_cast<std::uint16_t>(month);
    stamp.day = static_cast<std::uint16_t>(day);
    return true;
}

}  // namespace

std::optional<Timestamp> StampFromText(std::string_view text) {
    Timestamp stamp{1899, 12, 30, 0, 0, 0, 0};
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.size() > 4 && text[4] == '-') {
        if (!ReadDate(text, stamp)) return std::nullopt;
        if ((Skip(text, ' ') || Skip(text, 'T')) && !ReadTime(text, stamp)) return std::nullopt;
    } else if (!ReadTime(text, stamp)) {
        return std::nullopt;
    }
    Skip(text, 'Z');
    if (!text.empty()) return std::nullopt;
    return stamp;
}

std::optional<Timestamp> StampFromJulianDay(double day) {
    if (!(day >= kFirstJulianDay && day < kEndJulianDay)) return std::nullopt;
    const auto ms = static_cast<std::int64_t>(std::llround((day - kUnixEpochJulianDay) * kMsPerDay));
    const std::int64_t days = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
    const std::int64_t msOfDay = ms - days * kMsPerDay;
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days}}};
    return Timestamp{static_cast<std::int16_t>(static_cast<int>(date.year())),
                     static_cast<std::uint16_t>(static_cast<unsigned>(date.month())),
                     static_cast<std::uint16_t>(static_cast<unsigned>(date.day())),
                     static_cast<std::uint16_t>(msOfDay / 3600000),
                     static_cast<std::uint16_t>(msOfDay / 60000 % 60),
                     static_cast<std::uint16_t>(msOfDay / 1000 % 60),
                     static_cast<std::uint32_t>(msOfDay % 1000) * 1000000u};
}

}  // namespace dbaccess
