/*
 * Returns NORVAK_PASSWORD when it is set, even to an empty value. Otherwise it returns the hidden
 * terminal line, or empty.
 */
#include "PasswordPrompt.h"

#include <cstdlib>

#include "HiddenInput.h"

std::string ReadHostPassword()
{
    if (const char* fromEnvironment = std::getenv("NORVAK_PASSWORD"))
        return fromEnvironment;
    return ReadHiddenLine("Password: ").value_or(std::string());
}
