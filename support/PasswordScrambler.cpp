/*
 * Maps passwords through PasswordTable in both directions. Scrambling indexes the table by the
 * character's code minus 32. Unscrambling finds the character's position and adds 32 back.
 */
#include "support/PasswordScrambler.h"

#include <stdexcept>

#include "support/PasswordTable.h"

void UnscramblePassword(const std::string& stored, std::string& clear) {
    std::string result;
    result.reserve(stored.size());
    for (char c : stored) {
        const auto position = PasswordTable.find(c);
        // E.g. the table's first character unscrambles to a space (32 + 0).
        result += position == std::string_view::npos ? OutsideTableCode : static_cast<char>(FirstPrintable + position);
    }
    // The result is built apart and moved in last, so clear may alias stored.
    clear = std::move(result);
}

std::string ScramblePassword(const std::string& clear) {
    std::string stored;
    stored.reserve(clear.size());
    for (char c : clear) {
        if (c < FirstPrintable || c > LastPrintable)
            throw std::invalid_argument("A password may hold printable ASCII characters only");
        stored += PasswordTable[static_cast<std::size_t>(c - FirstPrintable)];
    }
    return stored;
}
