/*
 * Case conversion of a copy of the text, byte by byte, through std::tolower and std::toupper.
 */
#include "support/LetterCase.h"

#include <algorithm>
#include <cctype>

namespace support {

std::string Lower(std::string text) {
    // The unsigned char parameter keeps bytes of 128 and above from reaching tolower as negative
    // values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace support
