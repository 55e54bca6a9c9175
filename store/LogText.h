#pragma once
// Texts of the store's trace lines: the general float form and the money form of the C
// library's monetary locale.

#include <string>

namespace store {

// Up to 15 significant digits, no trailing zeros; exponents written as "E15" or "E-7".
std::string GeneralFloatText(double value);

// The amount in the money form of LC_MONETARY, right-aligned in `width` characters.
std::string MoneyText(double amount, int width);

}  // namespace store
