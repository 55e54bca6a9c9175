/*
 * Converts Timestamp values to and from text. Dates and date-times are written from their fields.
 * Times are written from their signed nanosecond duration from kTimeOfDayDate, so a stamp days
 * after that date prints hours beyond 24. Parsing trims blanks, chooses the date or time form by a
 * '-' at the fifth character, and reads through a forward-only Reader over a string_view; any text
 * left over rejects the input. TimeOfDuration and RoundedStamp share AtDay, which spreads a
 * nanosecond count of any sign over days by floor division.
 */
#include "dbaccess/StampText.h"

#include <chrono>
#include <cstdlib>

namespace dbaccess {
namespace {

using namespace std::chrono;

constexpr std::int64_t kNanosPerSecond = 1000000000;
constexpr std::int64_t kNanosPerDay = 86400 * kNanosPerSecond;
// The longest duration read: more hours than any server keeps.
constexpr std::int64_t kMostHours = 9999;

sys_days DayOf(const Timestamp& s) { return sys_days{year{s.year} / month{s.month} / day{s.day}}; }

std::int64_t NanosOfDay(const Timestamp& s) {
    return ((std::int64_t{s.hour} * 60 + s.minute) * 60 + s.second) * kNanosPerSecond + s.fraction;
}

// Rounds toward negative infinity, unlike plain division: FloorDiv(-7, 3) is -2 - 1 = -3, so a
// negative duration lands on the day before rather than on the same day.
std::int64_t FloorDiv(std::int64_t value, std::int64_t by) {
    return value / by - (value % by != 0 && value < 0 ? 1 : 0);
}

// The day count may be negative or more than one. The remainder, now in [0, one day), is split
// into clock fields, so one hour below zero from 1899-12-30 gives 1899-12-29 23:00:00.
Timestamp AtDay(sys_days date, std::int64_t nanos) {
    const std::int64_t days = FloorDiv(nanos, kNanosPerDay);
    nanos -= days * kNanosPerDay;
    const year_month_day ymd{date + std::chrono::days{days}};
    const std::int64_t seconds = nanos / kNanosPerSecond;
    return {static_cast<std::int16_t>(static_cast<int>(ymd.year())),
            static_cast<std::uint16_t>(static_cast<unsigned>(ymd.month())),
            static_cast<std::uint16_t>(static_cast<unsigned>(ymd.day())),
            static_cast<std::uint16_t>(seconds / 3600),
            static_cast<std::uint16_t>(seconds / 60 % 60),
            static_cast<std::uint16_t>(seconds % 60),
            static_cast<std::uint32_t>(nanos % kNanosPerSecond)};
}

// Writes `value` as `width` decimal digits.
void PutDigits(std::string& out, std::uint64_t value, int width) {
    char digits[24];
    // Fills from the right, zero-padding to the width: 7 with width 2 gives "07".
    for (int i = width - 1; i >= 0; --i, value /= 10) digits[i] = static_cast<char>('0' + value % 10);
    out.append(digits, static_cast<std::size_t>(width));
}

// ".f": the fraction's digits without trailing zeros; nothing for none.
void PutFraction(std::string& out, std::uint32_t fraction) {
    if (fraction == 0) return;
    int width = 9;
    // Trailing zeros are stripped and the width narrows with them: 500000000 becomes 5 with width
    // 1 and is written ".5", while 1230 becomes 123 with width 8 and is written ".00000123".
    for (; fraction % 10 == 0; fraction /= 10) --width;
    out += '.';
    PutDigits(out, fraction, width);
}

void PutClock(std::string& out, std::uint64_t hours, unsigned minute, unsigned second, std::uint32_t fraction) {
    // Hours take two digits, three above 99 and four above 999, so 838 hours print as "838:".
    PutDigits(out, hours, hours > 99 ? (hours > 999 ? 4 : 3) : 2);
    out += ':';
    PutDigits(out, minute, 2);
    out += ':';
    PutDigits(out, second, 2);
    PutFraction(out, fraction);
}

// Callers stop at the first read that returns false and then reject the whole text.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}
    bool done() const { return text_.empty(); }
    bool skip(char c) {
        if (text_.empty() || text_.front() != c) return false;
        text_.remove_prefix(1);
        return true;
    }
    // Exactly `count` digits.
    bool digits(std::size_t count, int& value) {
        // Fails without consuming anything when fewer than count characters remain or any of them
        // is not a digit.
        if (text_.size() < count) return false;
        value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (!IsDigit(text_[i])) return false;
            value = value * 10 + (text_[i] - '0');
        }
        text_.remove_prefix(count);
        return true;
    }
    // One digit or more, up to `most` as a value.
    bool number(std::int64_t most, std::int64_t& value) {
        std::size_t count = 0;
        for (value = 0; count < text_.size() && IsDigit(text_[count]); ++count) {
            value = value * 10 + (text_[count] - '0');
            // Stops as soon as the value passes `most`, which also keeps a long run of digits from
            // overflowing the int64.
            if (value > most) return false;
        }
        text_.remove_prefix(count);
        return count > 0;
    }
    // ".f" after the seconds, to the nanosecond; digits beyond are dropped.
    bool fraction(std::uint32_t& value) {
        value = 0;
        // No '.' means the value has no fraction, which counts as success. A '.' with no digits
        // after it fails.
        if (!skip('.')) return true;
        std::uint32_t scale = kNanosPerSecond;
        std::size_t count = 0;
        for (; count < text_.size() && IsDigit(text_[count]); ++count)
            if (scale > 1) {
                scale /= 10;
                value += static_cast<std::uint32_t>(text_[count] - '0') * scale;
            }
        text_.remove_prefix(count);
        return count > 0;
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    std::string_view text_;
};

// "nn[:ss[.f]]" after the hours.
bool ReadMinutesOn(Reader& in, int& minute, int& second, std::uint32_t& fraction) {
    second = 0;
    fraction = 0;
    // Minutes are required after the hours but seconds are optional, so "12:30" reads as 12:30:00.
    if (!in.skip(':') || !in.digits(2, minute) || minute > 59) return false;
    if (!in.skip(':')) return true;
    return in.digits(2, second) && second <= 59 && in.fraction(fraction);
}

bool ReadDate(Reader& in, Timestamp& stamp) {
    int y = 0, m = 0, d = 0;
    if (!in.digits(4, y) || !in.skip('-') || !in.digits(2, m) || !in.skip('-') || !in.digits(2, d)) return false;
    // A month or day of 0 passes this check so that a zero date survives. Any other date must
    // exist, so the 31st of a 30-day month fails ok().
    if (m > 12 || d > 31) return false;
    stamp = Timestamp{
        static_cast<std::int16_t>(y), static_cast<std::uint16_t>(m), static_cast<std::uint16_t>(d), 0, 0, 0, 0};
    return IsZeroDate(stamp) || year_month_day{year{y} / month{static_cast<unsigned>(m)} / d}.ok();
}

std::optional<Timestamp> ReadDateTime(Reader& in) {
    Timestamp stamp{};
    if (!ReadDate(in, stamp)) return std::nullopt;
    // The time part is optional: without it, the stamp keeps midnight.
    if (in.skip(' ') || in.skip('T')) {
        int hour = 0, minute = 0, second = 0;
        std::uint32_t fraction = 0;
        if (!in.digits(2, hour) || hour > 23 || !ReadMinutesOn(in, minute, second, fraction)) return std::nullopt;
        stamp.hour = static_cast<std::uint16_t>(hour);
        stamp.minute = static_cast<std::uint16_t>(minute);
        stamp.second = static_cast<std::uint16_t>(second);
        stamp.fraction = fraction;
        // A trailing 'Z' is dropped if present; its absence is not an error.
        in.skip('Z');
    }
    return stamp;
}

std::optional<Timestamp> ReadTime(Reader& in) {
    // The sign negates the whole duration, so "-01:30:00" is -5400 s, which TimeOfDuration places
    // on the day before kTimeOfDayDate at 22:30.
    const bool negative = in.skip('-');
    std::int64_t hours = 0;
    int minute = 0, second = 0;
    std::uint32_t fraction = 0;
    // Hours are capped at kMostHours, so five or more digits of hours fail.
    if (!in.number(kMostHours, hours) || !ReadMinutesOn(in, minute, second, fraction)) return std::nullopt;
    const std::int64_t nanos = ((hours * 60 + minute) * 60 + second) * kNanosPerSecond + fraction;
    return TimeOfDuration(negative ? -nanos : nanos);
}

}  // namespace

// A stamp is a zero date when either its month or its day is 0.
bool IsZeroDate(const Timestamp& stamp) { return stamp.month == 0 || stamp.day == 0; }

std::int64_t DurationOf(const Timestamp& stamp) {
    // A zero date has no day to count from, so only its clock counts. Otherwise whole days from
    // kTimeOfDayDate are added: one day after it at 02:00 gives 26 hours.
    if (IsZeroDate(stamp)) return NanosOfDay(stamp);
    return (DayOf(stamp) - DayOf(kTimeOfDayDate)).count() * kNanosPerDay + NanosOfDay(stamp);
}

Timestamp TimeOfDuration(std::int64_t nanoseconds) { return AtDay(DayOf(kTimeOfDayDate), nanoseconds); }

// The unit is 10^(9-digits) ns, so 3 digits give 1000000. Adding half a unit before flooring
// rounds half up: .9995 s becomes 1.000 s, carrying into the seconds. AtDay carries past 23:59:59
// into the next day.
Timestamp RoundedStamp(const Timestamp& stamp, int digits) {
    std::int64_t unit = 1;
    for (int i = digits; i < 9; ++i) unit *= 10;
    const std::int64_t nanos = NanosOfDay(stamp);
    const std::int64_t rounded = FloorDiv(nanos + unit / 2, unit) * unit;
    if (!IsZeroDate(stamp)) return AtDay(DayOf(stamp), rounded);
    // A zero date has no next day to carry into: its last moment stays as it is.
    Timestamp result = AtDay(DayOf(kTimeOfDayDate), rounded < kNanosPerDay ? rounded : nanos);
    // AtDay ran on kTimeOfDayDate only to split the clock; the zero date's own fields are put back
    // here.
    result.year = stamp.year;
    result.month = stamp.month;
    result.day = stamp.day;
    return result;
}

std::string StampText(const Timestamp& s, FieldType kind, char separator) {
    std::string text;
    text.reserve(32);
    if (kind == FieldType::Time) {
        // The time is printed from its duration, with the sign written separately, so hours may
        // exceed 23: two days after kTimeOfDayDate at 01:00 prints "49:00:00".
        const std::int64_t nanos = DurationOf(s);
        const std::uint64_t size = static_cast<std::uint64_t>(nanos < 0 ? -nanos : nanos);
        const std::uint64_t seconds = size / kNanosPerSecond;
        if (nanos < 0) text += '-';
        PutClock(text, seconds / 3600, seconds / 60 % 60, seconds % 60, size % kNanosPerSecond);
        return text;
    }
    // A negative year is written as '-' followed by its four-digit magnitude.
    if (s.year < 0) text += '-';
    PutDigits(text, static_cast<std::uint64_t>(s.year < 0 ? -s.year : s.year), 4);
    text += '-';
    PutDigits(text, s.month, 2);
    text += '-';
    PutDigits(text, s.day, 2);
    // Only a DateTime continues past this point, with the caller's separator (for example 'T')
    // before its clock.
    if (kind == FieldType::Date) return text;
    text += separator;
    PutClock(text, s.hour, s.minute, s.second, s.fraction);
    return text;
}

std::optional<Timestamp> ParseStamp(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    Reader in(text);
    // A '-' at index 4 marks the "yyyy-" form. A time, even a negative one with up to four hour
    // digits, never has a '-' at that index.
    const bool isDate = text.size() > 4 && text[4] == '-';
    const std::optional<Timestamp> stamp = isDate ? ReadDateTime(in) : ReadTime(in);
    // Text left over after a valid value, such as a second 'Z', rejects the whole input.
    if (!stamp || !in.done()) return std::nullopt;
    return stamp;
}

}  // namespace dbaccess
