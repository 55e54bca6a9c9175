/*
 * Formats numbers for trace lines: doubles in general form with a compact exponent, and amounts
 * through strfmon in the monetary locale.
 */
#include "store/LogText.h"

#include <fmt/format.h>
#include <monetary.h>

#include <algorithm>
#include <vector>

namespace store {

std::string GeneralFloatText(double value) {
    std::string text = fmt::format("{:.15G}", value);
    const auto exponent = text.find('E');
    if (exponent == std::string::npos) return text;
    // "1E+20" -> "1E20", "1E-07" -> "1E-7"
    std::string digits = text.substr(exponent + 1);
    const bool negative = digits[0] == '-';
    digits.erase(0, digits.find_first_not_of("+-"));
    // Drops leading zeros of the exponent but keeps its last digit: "07" gives "7", and "00" gives
    // "0".
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    return text.substr(0, exponent + 1) + (negative ? "-" : "") + digits;
}

std::string MoneyText(double amount, int width) {
    std::vector<char> buffer(64 + static_cast<std::size_t>(width > 0 ? width : 0));
    const std::string format = "%" + std::to_string(width) + "n";
    const ssize_t length = strfmon(buffer.data(), buffer.size(), format.c_str(), amount);
    // strfmon returns -1 on failure; the amount then gets two decimals, right-aligned in width.
    if (length < 0) return fmt::format("{:>{}.2f}", amount, width);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace store
