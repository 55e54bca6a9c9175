/*
 * Builds a trace stamp from a local broken-down time: month (tm_mon + 1), day, hour, minute and
 * second, two digits each, with the given separator between the time fields, e.g. "03-05
 * 14:07:09".
 */
#include "support/TraceTimeStamp.h"

namespace support {

std::string FormatTraceStamp(const std::tm& localTime, const std::string& timeSeparator) {
    auto twoDigits = [](int value) {
        return std::string{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
    };
    return twoDigits(localTime.tm_mon + 1) + "-" + twoDigits(localTime.tm_mday) + " " + twoDigits(localTime.tm_hour) +
           timeSeparator + twoDigits(localTime.tm_min) + timeSeparator + twoDigits(localTime.tm_sec);
}

}  // namespace support
