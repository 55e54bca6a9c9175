#pragma once
// The password of one connect: from an environment variable, else asked for on the terminal
// without echo.

#include <string>

namespace converter {

// Throws std::runtime_error when the variable is unset and there is no terminal to ask on.
std::string ReadPassword(const char* environmentVariable, const std::string& prompt);

}  // namespace converter
