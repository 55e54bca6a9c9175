#pragma once
// Names of fields, keys and connection-string keywords compare without regard to letter case; a
// name is quoted as an identifier by doubling its quote character.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace dbaccess {

inline bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// A name between `quote` characters, one inside it doubled: a name as an identifier of a statement.
inline std::string QuotedName(std::string_view name, char quote) {
    std::string quoted(1, quote);
    for (char c : name) quoted.append(c == quote ? 2 : 1, c);
    return quoted + quote;
}

}  // namespace dbaccess
