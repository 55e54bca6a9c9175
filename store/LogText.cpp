#include "store/LogText.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <monetary.h>
#include <vector>

namespace store {

std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

std::string GeneralFloatText(double value)
{
    std::string text = FormatText("%.15G", value);
    const auto exponent = text.find('E');
    if (exponent == std::string::npos)
        return text;
    // "1E+20" -> "1E20", "1E-07" -> "1E-7"
    std::string digits = text.substr(exponent + 1);
    const bool negative = digits[0] == '-';
    digits.erase(0, digits.find_first_not_of("+-"));
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    return text.substr(0, exponent + 1) + (negative ? "-" : "") + digits;
}

std::string MoneyText(double amount, int width)
{
    std::vector<char> buffer(64 + static_cast<std::size_t>(width > 0 ? width : 0));
    const std::string format = "%" + std::to_string(width) + "n";
    const ssize_t length = strfmon(buffer.data(), buffer.size(), format.c_str(), amount);
    if (length < 0)
        return FormatText("%*.2f", width, amount);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace store
