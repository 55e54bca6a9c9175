/*
 * Converts between decimal text and Currency's fixed-point units. ParseCurrency gathers digits
 * into one integer up to the fourth decimal and scales it to units of 1/10000. It rounds half to
 * even on the digits beyond that. FormatCurrency splits the units into a whole part and a
 * four-digit fraction.
 */
#include "support/Currency.h"

#include <cstdio>
#include <cstdlib>

#include "support/ValueError.h"

namespace support {

Currency ParseCurrency(const std::string& text) {
    size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) throw ValueError("'" + text + "' is not a valid currency value");
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') ++i;
    std::int64_t units = 0;
    // From the fifth decimal on, digits no longer go into units. The first of them is the rounding
    // digit, and any later nonzero digit sets sticky, so the value lies above the half. E.g.
    // "1.23455" gives units 12345, roundDigit 5, sticky false; units is odd, so the result is
    // 12346.
    int decimals = -1;  // -1 until the decimal point
    int roundDigit = -1;
    bool sticky = false, anyDigit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9') {
            // Blanks after the number end it; any other character throws.
            if (text.find_first_not_of(' ', i) == std::string::npos) break;
            throw ValueError("'" + text + "' is not a valid currency value");
        }
        anyDigit = true;
        if (decimals < 4) {
            if (units > (INT64_MAX - 9) / 10) throw ValueError("'" + text + "' is out of the currency range");
            units = units * 10 + (c - '0');
            if (decimals >= 0) ++decimals;
        } else if (roundDigit < 0) {
            roundDigit = c - '0';
        } else if (c != '0') {
            sticky = true;
        }
    }
    if (!anyDigit) throw ValueError("'" + text + "' is not a valid currency value");
    // Scales to four decimals; e.g. "12.7" gives units 127 with one decimal, times 1000 is 127000.
    for (int d = decimals < 0 ? 0 : decimals; d < 4; ++d) units *= 10;
    if (roundDigit > 5 || (roundDigit == 5 && (sticky || units % 2 != 0))) ++units;
    return {negative ? -units : units};
}

std::string FormatCurrency(Currency value) {
    const std::int64_t whole = value.units / Currency::kScale;
    // % keeps the sign of units, so llabs gives the fraction's digits. For units -5000, whole is 0
    // and would print without a sign, so the "-" prefix gives "-0.5000".
    const std::int64_t fraction = std::llabs(value.units % Currency::kScale);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s%lld.%04lld", value.units < 0 && whole == 0 ? "-" : "",
                  static_cast<long long>(whole), static_cast<long long>(fraction));
    return buffer;
}

}  // namespace support
