/*
 * The environment variable wins whenever it is set, even to empty text; only otherwise is the
 * terminal asked.
 */
#include "support/PasswordPrompt.h"

#include <cstdlib>

#include "support/HiddenInput.h"

namespace support {

std::optional<std::string> ReadPassword(const char* environmentVariable, const std::string& prompt) {
    if (const char* value = std::getenv(environmentVariable)) return value;
    return ReadHiddenLine(prompt);
}

}  // namespace support
