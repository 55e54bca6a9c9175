/*
 * Converts between the layer's Timestamp and MariaDB's MYSQL_TIME in both directions. A time
 * column travels as a signed nanosecond duration through TimeOfDuration and DurationOf. Dates and
 * date-times are copied field by field, with microseconds scaled to nanoseconds and back.
 */
#include "dbaccess/mariadb/MariaDbTime.h"

#include "dbaccess/StampText.h"

namespace dbaccess {
namespace {

constexpr std::int64_t kNanosPerSecond = 1000000000;
constexpr std::int64_t kNanosPerMicrosecond = 1000;

}  // namespace

Timestamp StampOf(const MYSQL_TIME& t) {
    if (t.time_type == MYSQL_TIMESTAMP_TIME) {
        // Days are folded into hours, so a time of 1 day 2:03:04 gives (24 + 2) * 3600 + 3 * 60 +
        // 4 = 93784 seconds.
        const std::int64_t seconds = (std::int64_t{t.day} * 24 + t.hour) * 3600 + t.minute * 60 + t.second;
        const std::int64_t nanos =
            seconds * kNanosPerSecond + static_cast<std::int64_t>(t.second_part) * kNanosPerMicrosecond;
        // MYSQL_TIME keeps the sign apart in neg, so the magnitude is built first and negated only
        // at the end.
        return TimeOfDuration(t.neg ? -nanos : nanos);
    }
    return {static_cast<std::int16_t>(t.year),
            static_cast<std::uint16_t>(t.month),
            static_cast<std::uint16_t>(t.day),
            static_cast<std::uint16_t>(t.hour),
            static_cast<std::uint16_t>(t.minute),
            static_cast<std::uint16_t>(t.second),
            static_cast<std::uint32_t>(t.second_part * kNanosPerMicrosecond)};
}

MYSQL_TIME MariaDbTimeOf(const Timestamp& stamp, FieldType kind) {
    MYSQL_TIME time{};
    if (kind == FieldType::Time) {
        const std::int64_t nanos = DurationOf(stamp);
        // The magnitude is split, not the signed value, so hour, minute and second are never
        // negative. Days are left at zero, so 30 hours is written as hour 30.
        const std::uint64_t size = static_cast<std::uint64_t>(nanos < 0 ? -nanos : nanos);
        const std::uint64_t seconds = size / kNanosPerSecond;
        time.neg = nanos < 0;
        time.hour = static_cast<unsigned>(seconds / 3600);
        time.minute = static_cast<unsigned>(seconds / 60 % 60);
        time.second = static_cast<unsigned>(seconds % 60);
        // Nanoseconds below a microsecond are truncated: 1234567 ns becomes 1234 µs.
        time.second_part = static_cast<unsigned long>(size % kNanosPerSecond / kNanosPerMicrosecond);
        time.time_type = MYSQL_TIMESTAMP_TIME;
        return time;
    }
    // A negative year is clamped to 0, since MYSQL_TIME's year is unsigned.
    time.year = static_cast<unsigned>(stamp.year < 0 ? 0 : stamp.year);
    time.month = stamp.month;
    time.day = stamp.day;
    time.time_type = kind == FieldType::Date ? MYSQL_TIMESTAMP_DATE : MYSQL_TIMESTAMP_DATETIME;
    // A Date keeps hour through second_part at the zeros from value-initialization.
    if (kind == FieldType::DateTime) {
        time.hour = stamp.hour;
        time.minute = stamp.minute;
        time.second = stamp.second;
        time.second_part = stamp.fraction / kNanosPerMicrosecond;
    }
    return time;
}

}  // namespace dbaccess
