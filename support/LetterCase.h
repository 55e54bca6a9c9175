#pragma once
// Letter case of ASCII text: names, keys and keywords compare and search without it.

#include <string>

namespace support {

// `text` with its ASCII letters in lower case; other bytes (UTF-8 among them) stay as they are.
std::string Lower(std::string text);
// The same in upper case.
std::string Upper(std::string text);

}  // namespace support
