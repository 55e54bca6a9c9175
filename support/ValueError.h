#pragma once
// The conversion error of the shared values: a text that is no date-time or currency amount,
// or a date or time out of range. The data-access layer raises these as dbaccess::Error when they
// come from a field, so that code catching any database error catches them there too.

#include <stdexcept>

namespace support {

class ValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace support
