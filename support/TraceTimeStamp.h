#pragma once
// Time stamps of trace log lines: "mm-dd hh:nn:ss", each colon replaced by the time separator.

#include <ctime>
#include <string>

namespace support {

// Formats a local broken-down time as month-day hour:minute:second, two digits each.
std::string FormatTraceStamp(const std::tm& localTime, const std::string& timeSeparator);

}  // namespace support
