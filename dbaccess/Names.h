#pragma once
// Names of fields, keys and connection-string keywords compare without regard to letter case.

#include <algorithm>
#include <cctype>
#include <string_view>

namespace dbaccess {

inline bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

}  // namespace dbaccess
