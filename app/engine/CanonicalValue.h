#pragma once
// Values in one canonical text form, so that the same value read from two different servers
// (or from columns of related types) compares equal: integers and exact numerics as plain
// decimal text without redundant zeros, floating point as that same text when integral and
// else as its shortest round-trip form, dates and date-times as "yyyy-mm-dd hh:nn:ss[.f]" with
// every digit of their fraction, times as "hh:nn:ss[.f]", texts that are one of those (as
// SQLite keeps them) as that value's text, other texts and binary data as their bytes.

#include <string>

#include "dbaccess/Field.h"

namespace app {

// The canonical text of a non-null field's value.
std::string CanonicalText(const dbaccess::Field& field);

// "-012.3400" -> "-12.34", "5.000" -> "5", "-0.0" -> "0"; text that is not a decimal number
// is returned trimmed.
std::string CanonicalDecimal(const std::string& text);
// 5.0 -> "5", 0.1 -> "0.1", 1e300 -> "1e+300".
std::string CanonicalFloat(double value);

}  // namespace app
