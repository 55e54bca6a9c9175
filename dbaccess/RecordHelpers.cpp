/*
 * Copies row values between queries by field name, and picks one field out of delimited text.
 */
#include "dbaccess/RecordHelpers.h"

#include "dbaccess/Query.h"

namespace dbaccess {

void CopyMatchingFields(Query& source, Query& destination) {
    const int count = destination.fieldCount();
    for (int i = 0; i < count; ++i) {
        Field& target = destination.field(i);
        const Field* from = source.findField(target.name());
        if (from && !from->isNull()) target.assign(*from);
    }
}

std::string ExtractField(const std::string& text, int number, char delimiter) {
    std::string rest = text;
    for (int i = 1; i <= number; ++i) {
        const size_t p = rest.find(delimiter);
        // Example: for "a,b,c" and number 2, the first pass drops "a," and the second returns "b".
        // For the last field, find gives npos and substr takes the rest.
        if (i == number) return rest.substr(0, p);
        if (p == std::string::npos) return {};
        rest.erase(0, p + 1);
    }
    return {};
}

}  // namespace dbaccess
