/*
 * Expands a single-row INSERT into one statement listing many rows.
 */
#include "dbaccess/MultiRowInsert.h"

#include "dbaccess/Error.h"
#include "support/LetterCase.h"

namespace dbaccess {

std::string MultiRowSql(const std::string& insertSql, std::size_t rows) {
    const std::size_t values = support::Upper(insertSql).rfind(" VALUES ");
    if (values == std::string::npos) throw Error("Cannot write several rows at once with " + insertSql);
    // The head keeps " VALUES "; the group after it repeats with ", " between copies, giving "(?,
    // ?), (?, ?)" for two rows.
    const std::string head = insertSql.substr(0, values + 8), group = insertSql.substr(values + 8);
    std::string text = head;
    for (std::size_t r = 0; r < rows; ++r) text += (r == 0 ? "" : ", ") + group;
    return text;
}

}  // namespace dbaccess
