#pragma once
// Currency amounts: signed 64-bit fixed point in units of 1/10000.

#include <cmath>
#include <cstdint>
#include <string>

namespace support {

struct Currency {
    std::int64_t units = 0;  // 1/10000 of the currency unit

    static constexpr std::int64_t kScale = 10000;

    // Rounds to the nearest unit, ties to even.
    static Currency fromDouble(double value) { return {static_cast<std::int64_t>(std::nearbyint(value * kScale))}; }
    static Currency fromUnits(std::int64_t units) { return {units}; }
    double toDouble() const { return static_cast<double>(units) / kScale; }

    friend bool operator==(Currency, Currency) = default;
    friend auto operator<=>(Currency, Currency) = default;
};

// Exact conversion of a decimal text such as "-12.75" (more than four decimals round half to
// even); raises ValueError for a text that is not one.
Currency ParseCurrency(const std::string& text);
// Decimal text with exactly four decimals, e.g. "-12.7500".
std::string FormatCurrency(Currency value);

}  // namespace support
