/*
 * Field keeps one column's value of the current row in value_, as an integer, a double, a
 * timestamp, or bytes for texts, decimals and binary data, chosen by the column's FieldType. The
 * as* readers convert the stored value into the asked type and answer zero, empty or 0.0 for null.
 * The set* writers first check through beginWrite that the owning query is in Insert or Edit
 * state, convert into the column's type, then mark the field written and not null. Parse failures
 * and the support helpers' ValueErrors surface as dbaccess::Error.
 */
#include "dbaccess/Field.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "dbaccess/Error.h"
#include "dbaccess/Query.h"
#include "dbaccess/StampText.h"
#include "support/ValueError.h"

namespace dbaccess {
namespace {

// The value helpers raise ValueError; from a field it is a dbaccess::Error with the same text, like
// every other failure of the data layer, so that code catching any database error catches it.
template <class Convert>
auto Converted(Convert&& convert) -> decltype(convert()) {
    // Only support::ValueError is translated; any other exception passes through, and the new
    // Error has no SQLSTATE, so its kind is Refused.
    try {
        return convert();
    } catch (const support::ValueError& e) {
        throw Error(e.what());
    }
}

// As text with 15 significant digits, as values are shown.
std::string FloatText(double value) {
    char buffer[40];
    // Fifteen digits hide binary noise: 0.1+0.2 shows as 0.3, not 0.30000000000000004, so the text
    // need not read back as the same double.
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

// The shortest text that reads back as the same double; `fixed`: without an exponent, as a
// decimal number.
std::string ExactFloatText(double value, bool fixed) {
    char buffer[400];  // room for the longest fixed form, DBL_MAX's 309 digits
    // The fixed form of 1e20 is "100000000000000000000"; the general form picks the shorter
    // "1e+20".
    const auto result = fixed ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                              : std::to_chars(buffer, buffer + sizeof buffer, value);
    return {buffer, result.ptr};
}

std::string Trimmed(const std::string& text) {
    // Only the space character is trimmed; tabs and newlines stay and make the parsers below fail,
    // and all spaces give an empty text.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool ParseInt64(const std::string& text, std::int64_t& value) {
    const std::string t = Trimmed(text);
    if (t.empty()) return false;
    // errno is cleared so that only this call's ERANGE counts: "99999999999999999999" is refused,
    // and the *end test refuses "12abc".
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(t.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

bool ParseDouble(const std::string& text, double& value) {
    const std::string t = Trimmed(text);
    if (t.empty()) return false;
    char* end = nullptr;
    value = std::strtod(t.c_str(), &end);
    // isfinite refuses "inf", "nan" and overflowing texts such as "1e999", which strtod reads as
    // infinity.
    return *end == '\0' && std::isfinite(value);
}

// A decimal text rounded to the nearest integer, halves away from zero; false when it is no
// decimal number or out of the 64-bit range.
bool ParseDecimalInt64(const std::string& text, std::int64_t& value) {
    const std::string t = Trimmed(text);
    const std::size_t point = t.find('.');
    // With no point, substr(0, npos) is the whole text; ".5" fails here, since the integer part is
    // empty.
    if (!ParseInt64(t.substr(0, point), value)) return false;
    // Only the first fraction digit decides: "12.5" gives 13, "12.49" and "12." give 12, "-0.5"
    // gives -1.
    if (point == std::string::npos || point + 1 >= t.size() || t[point + 1] < '5') return true;
    const bool negative = t[0] == '-';
    // INT64_MAX followed by ".5" cannot round up and is refused.
    if (value == (negative ? INT64_MIN : INT64_MAX)) return false;
    value += negative ? -1 : 1;
    return true;
}

bool IsDecimalText(const std::string& text) {
    const std::string t = Trimmed(text);
    // One sign, digits and at most one point, with a digit somewhere: "-.5" and "5." pass, "." and
    // "1e3" do not.
    size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            digits = true;
        else if (t[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

support::TDateTime StampToDateTime(const Timestamp& s, FieldType type) {
    // Dividing a count of nanoseconds by the 86400e9 in a day gives a day fraction: six hours give
    // 0.25.
    if (type == FieldType::Time) return static_cast<double>(DurationOf(s)) / 86400e9;
    support::DateTimeParts p;
    {
        p.year = s.year;
        p.month = s.month;
        p.day = s.day;
    }
    if (type != FieldType::Date) {
        p.hour = s.hour;
        p.minute = s.minute;
        p.second = s.second;
        // Nanoseconds are cut to whole milliseconds: a fraction of 123456789 becomes 123, and
        // finer parts are lost.
        p.millisecond = static_cast<int>(s.fraction / 1000000);
    }
    return support::EncodeDateTime(p);
}

Timestamp DateTimeToStamp(support::TDateTime value, FieldType type) {
    const support::DateTimeParts p = support::DecodeDateTime(value);
    Timestamp s{};
    if (type != FieldType::Time) {
        s.year = static_cast<std::int16_t>(p.year);
        s.month = static_cast<std::uint16_t>(p.month);
        s.day = static_cast<std::uint16_t>(p.day);
    } else {
        // A Time column gets this fixed date whatever the value's day, so only its time of day is
        // kept.
        s.year = 1899, s.month = 12, s.day = 30;
    }
    if (type != FieldType::Date) {
        s.hour = static_cast<std::uint16_t>(p.hour);
        s.minute = static_cast<std::uint16_t>(p.minute);
        s.second = static_cast<std::uint16_t>(p.second);
        s.fraction = static_cast<std::uint32_t>(p.millisecond) * 1000000u;
    }
    return s;
}

bool IsText(FieldType t) { return t == FieldType::Text || t == FieldType::LongText; }
bool IsBinary(FieldType t) { return t == FieldType::Bytes || t == FieldType::LongBytes; }

}  // namespace

bool IsDateKind(FieldType t) { return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime; }

bool IsLargeObject(FieldType type) { return type == FieldType::LongText || type == FieldType::LongBytes; }

// Always throws, so callers such as ParseDbDateTimeOf need no return after it.
void Field::conversionError(const std::string& what) const { throw Error(what + " for field '" + info_.name + "'"); }

std::string Field::asString() const {
    if (null_) return {};
    switch (info_.type) {
        case FieldType::Integer: return std::to_string(value_.integer);
        case FieldType::Float: return FloatText(value_.real);
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime: return StampText(value_.stamp, info_.type);
        // Decimals, texts and binary data come back as their stored bytes, unconverted.
        default: return value_.bytes;
    }
}

std::int64_t Field::asInt64() const {
    if (null_) return 0;
    switch (info_.type) {
        case FieldType::Integer: return value_.integer;
        // nearbyint rounds halves to even by default (2.5 gives 2), unlike a Decimal, whose halves
        // round away from zero.
        case FieldType::Float: return static_cast<std::int64_t>(std::nearbyint(value_.real));
        case FieldType::Decimal: {
            std::int64_t v = 0;
            if (!ParseDecimalInt64(value_.bytes, v))
                conversionError("'" + value_.bytes + "' is not a valid integer value");
            return v;
        }
        case FieldType::Date:
        case FieldType::Time:
        // The cast drops the time of day: a day number of 45000.75 gives 45000.
        case FieldType::DateTime: return static_cast<std::int64_t>(asDateTime());
        default: {
            std::int64_t v = 0;
            if (!ParseInt64(value_.bytes, v)) conversionError("'" + value_.bytes + "' is not a valid integer value");
            return v;
        }
    }
}

std::int32_t Field::asInteger() const {
    const std::int64_t v = asInt64();
    // Texts and decimals are range-checked too: "3000000000" is refused here.
    if (v < INT32_MIN || v > INT32_MAX) conversionError(std::to_string(v) + " is out of the 32-bit integer range");
    return static_cast<std::int32_t>(v);
}

double Field::asFloat() const {
    if (null_) return 0.0;
    switch (info_.type) {
        case FieldType::Integer: return static_cast<double>(value_.integer);
        case FieldType::Float: return value_.real;
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime: return asDateTime();
        default: {
            double v = 0;
            if (!ParseDouble(value_.bytes, v))
                conversionError("'" + value_.bytes + "' is not a valid floating point value");
            return v;
        }
    }
}

support::TDateTime Field::asDateTime() const {
    if (null_) return 0.0;
    // Stamp-holding columns convert their stamp directly; their text forms are never parsed.
    if (IsDateKind(info_.type)) return Converted([&] { return StampToDateTime(value_.stamp, info_.type); });
    if (IsText(info_.type)) {
        // Date-times SQLite keeps as text, with their fractions; else the system's own form.
        if (const std::optional<Timestamp> stamp = ParseStamp(value_.bytes); stamp && !IsZeroDate(*stamp))
            return Converted([&] { return StampToDateTime(*stamp, FieldType::DateTime); });
        return Converted([&] { return support::ParseDbDateTime(value_.bytes); });
    }
    // Integers, floats, decimals and binary texts are read as day numbers: an Integer 45000 is
    // that day at midnight.
    return asFloat();
}

support::Currency Field::asCurrency() const {
    if (null_) return {};
    switch (info_.type) {
        case FieldType::Integer: return {value_.integer * support::Currency::kScale};
        case FieldType::Float: return support::Currency::fromDouble(value_.real);
        case FieldType::Decimal:
        case FieldType::Text:
        case FieldType::LongText: return Converted([&] { return support::ParseCurrency(value_.bytes); });
        // Dates become their day number as units, and binary data is parsed as a number.
        default: return support::Currency::fromDouble(asFloat());
    }
}

void Field::beginWrite() const {
    // A field with no owner may be written at any time.
    if (owner_ && owner_->state() != QueryState::Insert && owner_->state() != QueryState::Edit)
        throw Error("Dataset not in edit or insert mode (field '" + info_.name + "')");
}

void Field::markWritten(bool isNull) {
    // modified_ is set even when the written value equals the old one.
    null_ = isNull;
    modified_ = true;
}

void Field::setString(const std::string& value) {
    beginWrite();
    switch (info_.type) {
        case FieldType::Integer:
            // A fraction is refused here ("12.5" fails), although asInt64 rounds a Decimal holding
            // it.
            if (!ParseInt64(value, value_.integer)) conversionError("'" + value + "' is not a valid integer value");
            break;
        case FieldType::Float:
            if (!ParseDouble(value, value_.real))
                conversionError("'" + value + "' is not a valid floating point value");
            break;
        case FieldType::Decimal:
            if (!IsDecimalText(value)) conversionError("'" + value + "' is not a valid decimal value");
            // The trimmed text is kept as given: "+1.50" stays "+1.50", not normalised.
            value_.bytes = Trimmed(value);
            break;
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime:
            // At full precision; else in the system's own form, which also takes single-digit
            // hours and a day-half marker.
            if (const std::optional<Timestamp> stamp = ParseStamp(value))
                value_.stamp = *stamp;
            else
                value_.stamp = DateTimeToStamp(ParseDbDateTimeOf(value), info_.type);
            break;
        default: value_.bytes = value;
    }
    markWritten(false);
}

support::TDateTime Field::ParseDbDateTimeOf(const std::string& text) const {
    try {
        return support::ParseDbDateTime(text);
    } catch (const support::ValueError&) {
        // Only the first 100 characters of the text go into the message.
        conversionError("'" + text.substr(0, 100) + "' is not a valid date-time value");
    }
}

void Field::setInteger(std::int64_t value) {
    beginWrite();
    switch (info_.type) {
        case FieldType::Integer: value_.integer = value; break;
        case FieldType::Float: value_.real = static_cast<double>(value); break;
        case FieldType::Date:
        case FieldType::Time:
        // The integer is a day number: 45000 becomes that day at midnight, and a Time column gets
        // midnight on the fixed date.
        case FieldType::DateTime: value_.stamp = DateTimeToStamp(static_cast<double>(value), info_.type); break;
        default: value_.bytes = std::to_string(value);
    }
    markWritten(false);
}

void Field::setFloat(double value) {
    beginWrite();
    switch (info_.type) {
        case FieldType::Integer:
            // The negated test also refuses NaN, since every comparison with NaN is false; the
            // bound keeps the cast within the 64-bit range.
            if (!(std::fabs(value) < 9.2e18))
                conversionError("'" + ExactFloatText(value, false) + "' is not a valid integer value");
            value_.integer = static_cast<std::int64_t>(std::nearbyint(value));
            break;
        case FieldType::Float: value_.real = value; break;
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime: value_.stamp = DateTimeToStamp(value, info_.type); break;
        // Texts and decimals get the 15-digit display form, which may not read back exactly;
        // assign writes exact text instead.
        default: value_.bytes = FloatText(value);
    }
    markWritten(false);
}

void Field::setDateTime(support::TDateTime value) {
    // Other columns go through setFloat, so an Integer column gets the rounded day number:
    // 45000.75 gives 45001.
    if (IsText(info_.type)) {
        beginWrite();
        value_.bytes = support::FormatDbDateTime(value);
        markWritten(false);
        return;
    }
    setFloat(value);
}

void Field::setCurrency(support::Currency value) {
    beginWrite();
    switch (info_.type) {
        case FieldType::Integer:
            // Units are divided by kScale in double arithmetic and rounded, halves to even.
            value_.integer =
                static_cast<std::int64_t>(std::nearbyint(static_cast<double>(value.units) / support::Currency::kScale));
            break;
        case FieldType::Float: value_.real = value.toDouble(); break;
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime: value_.stamp = DateTimeToStamp(value.toDouble(), info_.type); break;
        default: value_.bytes = support::FormatCurrency(value);
    }
    markWritten(false);
}

void Field::setNull() {
    beginWrite();
    // Only the null flag changes; the old value stays in value_ but is no longer read.
    markWritten(true);
}

void Field::assign(const Field& source) {
    // A null source still needs write mode, since setNull checks it.
    if (source.isNull()) return setNull();
    const FieldType from = source.type();
    switch (info_.type) {
        case FieldType::Integer:
            // Texts are parsed as integer text, so "12.5" is refused; floats are rounded, halves
            // to even; decimals are rounded with halves away from zero.
            if (IsText(from)) return setString(source.value_.bytes);
            if (from == FieldType::Float) return setFloat(source.value_.real);
            return setInteger(source.asInt64());
        case FieldType::Float:
            if (from == FieldType::Float) return setFloat(source.value_.real);
            return setFloat(source.asFloat());
        case FieldType::Decimal:
            if (from == FieldType::Integer) return setInteger(source.value_.integer);
            // The fixed exact form keeps 1e20 as "100000000000000000000", which IsDecimalText
            // accepts where "1e+20" would be refused.
            if (from == FieldType::Float) return setString(ExactFloatText(source.value_.real, true));
            return setString(source.asString());
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime:
            if (IsDateKind(from)) {
                // The value whole; a column of another kind keeps what it can when it is written
                // (a date its day, a time its time of day).
                beginWrite();
                value_.stamp = source.value_.stamp;
                // Only a Time target drops the day; a Date target keeps the source's time of day
                // in the stamp.
                if (info_.type == FieldType::Time && from != FieldType::Time) {
                    value_.stamp.year = kTimeOfDayDate.year;
                    value_.stamp.month = kTimeOfDayDate.month;
                    value_.stamp.day = kTimeOfDayDate.day;
                }
                return markWritten(false);
            }
            if (IsText(from)) return setString(source.value_.bytes);
            // Numbers and binary data become day numbers through asFloat, which parses binary
            // bytes as number text.
            return setFloat(source.asFloat());
        default:
            // Texts and binary data, large objects included, are copied whole, byte for byte;
            // doubles as their shortest exact text.
            beginWrite();
            // Integers and date kinds take their display text from asString.
            if (IsText(from) || IsBinary(from) || from == FieldType::Decimal)
                value_.bytes = source.value_.bytes;
            else if (from == FieldType::Float)
                value_.bytes = ExactFloatText(source.value_.real, false);
            else
                value_.bytes = source.asString();
            return markWritten(false);
    }
}

}  // namespace dbaccess
