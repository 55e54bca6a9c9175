#include "support/LocaleTime.h"

#include <langinfo.h>

namespace support {

std::string LocaleTimeSeparator() {
    // The locale's time format names the hour first; the separator is whatever stands between
    // the hour conversion and the next one, e.g. "%H:%M:%S" or "%H.%M.%S".
    const std::string format = nl_langinfo(T_FMT);
    const auto hour = format.find_first_of("HIkl", format.find('%'));
    if (format.find("%T") != std::string::npos || format.find("%R") != std::string::npos || hour == std::string::npos)
        return ":";
    const auto next = format.find('%', hour + 1);
    return format.substr(hour + 1, next == std::string::npos ? std::string::npos : next - hour - 1);
}

}  // namespace support
