/*
 * Turns a field's value into text chosen by its type, so equal values from different servers
 * compare equal as strings. Exact numbers go through CanonicalDecimal and floats through
 * CanonicalFloat. Date and time kinds go through StampText, with dates widened to date-times, and
 * a text that parses as a stamp is rewritten the same way.
 */
#include "app/engine/CanonicalValue.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "dbaccess/StampText.h"

namespace app {
namespace {

// A date as a date-time at midnight; fractions of a second whole.
std::string CanonicalStamp(const dbaccess::Timestamp& stamp, dbaccess::FieldType kind) {
    // A date becomes a date-time, so a date and the same day at midnight give the same text.
    return dbaccess::StampText(stamp, kind == dbaccess::FieldType::Time ? kind : dbaccess::FieldType::DateTime);
}

// A text that is a date, a date-time or a time (SQLite keeps them as text) as that value's text.
std::string CanonicalTextValue(const std::string& text) {
    const std::optional<dbaccess::Timestamp> stamp = dbaccess::ParseStamp(text);
    if (!stamp) return text;
    // A text whose fifth character is '-' is taken to start with a year; any other text that
    // parses, including one shorter than five characters, is treated as a time.
    const bool timeOnly = text.size() < 5 || text[4] != '-';
    return CanonicalStamp(*stamp, timeOnly ? dbaccess::FieldType::Time : dbaccess::FieldType::DateTime);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string CanonicalDecimal(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    // Empty or all-space text gives an empty string.
    if (first == std::string::npos) return {};
    const std::string trimmed = text.substr(first, text.find_last_not_of(' ') - first + 1);
    std::size_t i = 0;
    const bool negative = trimmed[0] == '-';
    if (trimmed[0] == '-' || trimmed[0] == '+') ++i;
    std::string whole, fraction;
    for (; i < trimmed.size() && IsDigit(trimmed[i]); ++i) whole += trimmed[i];
    if (i < trimmed.size() && trimmed[i] == '.')
        for (++i; i < trimmed.size() && IsDigit(trimmed[i]); ++i) fraction += trimmed[i];
    // Anything left over or no digits at all, as in "1e5", "abc" or "-", returns the trimmed text
    // unchanged.
    if (i != trimmed.size() || (whole.empty() && fraction.empty())) return trimmed;

    // All zeros make find_first_not_of return npos, which min caps so the whole string is erased:
    // "007" → "7", "000" → "".
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    // npos + 1 wraps to 0, so an all-zero fraction is erased entirely: "500" → "5", "000" → "".
    fraction.erase(fraction.find_last_not_of('0') + 1);
    if (whole.empty()) whole = "0";
    // Zero drops its sign, so "-0.0" gives "0".
    const bool zero = whole == "0" && fraction.empty();
    return (negative && !zero ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
}

std::string CanonicalFloat(double value) {
    // -0.0 compares equal to 0, so it also gives "0".
    if (value == 0) return "0";
    // The limit keeps the cast within long long's range, about 9.22e18; larger integral values
    // such as 1e300 fall through to to_chars.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.2e18)
        return std::to_string(static_cast<long long>(value));
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string CanonicalText(const dbaccess::Field& field) {
    const dbaccess::Field::Storage& value = field.storage();
    switch (field.type()) {
        case dbaccess::FieldType::Integer: return std::to_string(value.integer);
        case dbaccess::FieldType::Float: return CanonicalFloat(value.real);
        case dbaccess::FieldType::Decimal: return CanonicalDecimal(value.bytes);
        case dbaccess::FieldType::Date:
        case dbaccess::FieldType::DateTime:
        case dbaccess::FieldType::Time: return CanonicalStamp(value.stamp, field.type());
        case dbaccess::FieldType::Text:
        case dbaccess::FieldType::LongText: return CanonicalTextValue(value.bytes);
        // Every other type returns its raw bytes.
        default: return value.bytes;
    }
}

}  // namespace app
