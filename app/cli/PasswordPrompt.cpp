/*
 * Returns the environment variable's value whenever it is set, even empty; otherwise reads a
 * hidden line from the terminal, throwing when none can be read.
 */
#include "cli/PasswordPrompt.h"

#include <cstdlib>
#include <stdexcept>

#include "HiddenInput.h"

namespace converter {

std::string ReadPassword(const char* environmentVariable, const std::string& prompt) {
    if (const char* value = std::getenv(environmentVariable)) return value;
    if (auto typed = ReadHiddenLine(prompt)) return *typed;
    throw std::runtime_error(std::string("no terminal to ask for the password on; set ") + environmentVariable);
}

}  // namespace converter
