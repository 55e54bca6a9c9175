#pragma once
// The password of one login for the command-line programs: from an environment variable,
// else typed at the terminal without echo, so that it never goes on the command line.

#include <optional>
#include <string>

namespace support {

// The variable's value when it is set, else the line typed after `prompt`; nothing when the
// variable is unset and there is no terminal to ask on.
std::optional<std::string> ReadPassword(const char* environmentVariable, const std::string& prompt);

}  // namespace support
