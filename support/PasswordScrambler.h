#pragma once
// Stored passwords: a fixed character substitution through PasswordTable.

#include <string>

// Turns a stored password back into the clear one. Characters that are not in the table
// become the character with code 31. clear may be the same object as stored.
void UnscramblePassword(const std::string& stored, std::string& clear);

// The stored form of a clear password, for writing into a settings file.
// Throws std::invalid_argument when the password holds a character that is not printable ASCII.
std::string ScramblePassword(const std::string& clear);
