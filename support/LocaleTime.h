#pragma once
// The user's locale time separator, shared by the trace log's time stamps and the date-time text.

#include <string>

namespace support {

// The time separator of the C library's current LC_TIME locale (":" in the "C" locale); may be
// empty or longer than one character.
std::string LocaleTimeSeparator();

}  // namespace support
