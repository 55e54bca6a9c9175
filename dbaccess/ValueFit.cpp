/*
 * Checks one value against its destination column before the row is sent. FitToColumn either
 * raises Error, sets a zero date to NULL where the rules allow it, or reports whether the server
 * rounds the value. A value counts as rounded when it goes past the column's declared digits, or
 * when a server that keeps decimals as doubles holds fewer significant digits. The helpers test
 * date ranges, times of day and decimal digits from the value's stamp or text. PrecisionText names
 * the precision for the warning line about rounded values.
 */
#include "dbaccess/ValueFit.h"

#include <charconv>
#include <cmath>
#include <tuple>

#include "dbaccess/Error.h"
#include "dbaccess/StampText.h"

namespace dbaccess {
namespace {

constexpr int kNanosecondDigits = 9;

// The size of one step for a column that keeps `digits` fraction digits, counted in units of a
// nine-digit fraction. For example, 3 digits give 10^6, 0 digits give 10^9, and 9 or more give 1;
// a negative count is taken as 0.
std::uint32_t UnitOfDigits(int digits) {
    std::uint32_t unit = 1;
    for (int i = digits < 0 ? 0 : digits; i < kNanosecondDigits; ++i) unit *= 10;
    return unit;
}

bool HasTimeOfDay(const Timestamp& s) { return s.hour != 0 || s.minute != 0 || s.second != 0 || s.fraction != 0; }

// A date column drops any time of day. Other columns drop fraction digits beyond their own. With 3
// digits, a fraction of 123456789 leaves 456789 modulo 1000000, so it counts as rounded.
bool StampRounded(const Timestamp& s, const ColumnInfo& column) {
    if (column.type == FieldType::Date) return HasTimeOfDay(s);
    return s.fraction % UnitOfDigits(column.digits) != 0;
}

std::string NonFiniteText(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

// Compares field by field, from year down to fraction, as one tuple.
bool Earlier(const Timestamp& a, const Timestamp& b) {
    return std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second, a.fraction) <
           std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second, b.fraction);
}

// Raises the row's error where the column's type holds no such date or time.
void CheckRange(const Timestamp& s, const ColumnInfo& column, const FitRules& rules) {
    // The text is built once, for either error message.
    const std::string text = StampText(s, column.type);
    if (column.type == FieldType::Time) {
        // A day in nanoseconds, 8.64e13, fits in int64. The bound is inclusive: a duration equal
        // to kDay passes, and anything beyond it is refused where times are times of day.
        constexpr std::int64_t kDay = 86400LL * 1000000000LL;
        const std::int64_t duration = DurationOf(s);
        if (rules.server.timesOfOneDay && (duration < 0 || duration > kDay))
            throw Error("The time '" + text + "' cannot be stored in field '" + column.name +
                        "', which holds times of day");
        return;
    }
    // Only types listed by name with a range are checked. A stamp equal to either bound passes,
    // because Earlier is strict.
    for (const DateRange& range : rules.server.narrowDateTypes)
        if (range.typeName == column.typeName && (Earlier(s, range.earliest) || Earlier(range.latest, s)))
            throw Error("The value '" + text + "' cannot be stored in field '" + column.name + "', a " +
                        range.typeName + " from " + StampText(range.earliest, FieldType::Date) + " to " +
                        StampText(range.latest, FieldType::Date));
}

// Digits after a decimal text's point, trailing zeros left out.
int DecimalPlaces(const std::string& text) {
    // Counts up to the last character that is neither '0' nor a space. For example, '12.3400'
    // gives 2. '5.000' gives 0, because that last character is the point itself. Text with no
    // point gives 0.
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return 0;
    std::size_t last = text.find_last_not_of("0 ");
    if (last == std::string::npos || last <= point) return 0;
    return static_cast<int>(last - point);
}

// Whether a server that keeps decimals as doubles loses digits of this decimal text: it has more
// significant digits than `kept`, and is not a whole number within 64 bits (kept as an integer).
bool BecomesRoundedDouble(const std::string& text, int kept) {
    // Collects the digits with leading zeros dropped, and notes whether a nonzero digit follows
    // the point.
    std::string digits;
    bool fraction = false, fractionDigits = false;
    for (const char c : text) {
        if (c == '.') fraction = true;
        if (c < '0' || c > '9') continue;
        if (c != '0' && fraction) fractionDigits = true;
        if (!digits.empty() || c != '0') digits += c;
    }
    // Trailing zeros are not significant. For example, '1234500' with 5 kept digits has 5
    // significant digits, so it is not rounded.
    const std::size_t last = digits.find_last_not_of('0');
    const std::size_t significant = last == std::string::npos ? 0 : last + 1;
    if (significant <= static_cast<std::size_t>(kept)) return false;
    // Past `kept` digits, a whole number whose integer part parses fully into int64 is still
    // exact. For example, '12345678901234567' with 15 kept digits is not rounded.
    // '1.23456789012345678' is rounded, because of its fraction digits. An integer part too large
    // for int64, or an empty one such as in '.5', also counts as rounded.
    std::int64_t whole = 0;
    const std::string integerPart = text.substr(0, text.find('.'));
    const auto [end, error] = std::from_chars(integerPart.data(), integerPart.data() + integerPart.size(), whole);
    return fractionDigits || error != std::errc() || end != integerPart.data() + integerPart.size();
}

}  // namespace

// The checks run in order: null, then non-finite floats, then date kinds, then decimals. Only the
// zero-date branch changes the field.
Fit FitToColumn(Field& field, const FitRules& rules) {
    if (field.isNull()) return Fit::Whole;
    const ColumnInfo& column = field.info();
    const Field::Storage& value = field.storage();
    // For a Float column only NaN and infinities are judged here; a finite double falls through to
    // Whole.
    if (column.type == FieldType::Float && !std::isfinite(value.real)) {
        const bool kept = std::isnan(value.real) ? rules.server.keepsNaN : rules.server.keepsInfinities;
        if (!kept)
            throw Error("The value '" + NonFiniteText(value.real) + "' cannot be stored in field '" + column.name +
                        "'");
        return Fit::Whole;
    }
    if (IsDateKind(column.type)) {
        // Times are never treated as zero dates. A zero date on a server that keeps none becomes
        // NULL only when the caller asked for it and the column is nullable. Otherwise it is
        // refused, and when NULL was asked for, the message says why it was not used.
        if (column.type != FieldType::Time && IsZeroDate(value.stamp) && !rules.server.keepsZeroDates) {
            const std::string text = StampText(value.stamp, column.type);
            if (!rules.zeroDatesToNull || !column.nullable)
                throw Error("The zero date '" + text + "' cannot be stored in field '" + column.name + "'" +
                            (rules.zeroDatesToNull ? ", which does not take NULL" : ""));
            field.setNull();
            return Fit::ZeroDateNulled;
        }
        // A zero date the server keeps skips the range check and goes straight to the rounding
        // test.
        if (!IsZeroDate(value.stamp)) CheckRange(value.stamp, column, rules);
        return rules.server.enforcesDeclaredSizes && StampRounded(value.stamp, column) ? Fit::Rounded : Fit::Whole;
    }
    // For example, '1.234' in a column of 2 digits counts as rounded where the server enforces
    // declared sizes.
    if (column.type == FieldType::Decimal && rules.server.enforcesDeclaredSizes &&
        DecimalPlaces(value.bytes) > column.digits)
        return Fit::Rounded;
    // On a server that keeps decimals as doubles, a decimal can count as rounded even when it fits
    // the column's declared digits.
    if (column.type == FieldType::Decimal && rules.server.decimalDigitsKept > 0 &&
        BecomesRoundedDouble(value.bytes, rules.server.decimalDigitsKept))
        return Fit::Rounded;
    return Fit::Whole;
}

// Dates read "days". Decimals name the significant digits where the server keeps doubles, and the
// column's decimal places otherwise. Other columns are named by their fraction digits: 3 gives
// "milliseconds" and 2 gives "2 digits of a second".
std::string PrecisionText(const ColumnInfo& column, const FitRules& rules) {
    switch (column.type) {
        case FieldType::Date: return "days";
        case FieldType::Decimal:
            if (rules.server.decimalDigitsKept > 0)
                return std::to_string(rules.server.decimalDigitsKept) + " significant digits";
            return std::to_string(column.digits) + (column.digits == 1 ? " decimal place" : " decimal places");
        default: break;
    }
    switch (column.digits) {
        case 0: return "seconds";
        case 3: return "milliseconds";
        case 6: return "microseconds";
        default: return std::to_string(column.digits) + " digits of a second";
    }
}

}  // namespace dbaccess
