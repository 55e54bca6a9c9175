/*
 * Turns a plain whole-row select of one table into a series of pages read in key order.
 * PlanPagedRead checks the statement against two patterns and asks the connection for the table's
 * primary key. PageSql builds each page's statement from the resulting plan, and NextPageRows
 * sizes the next page from the bytes per row seen so far. A caller plans once, runs the first
 * page, and then runs each following page bound to the last key read.
 */
#include "dbaccess/PagedRead.h"

#include <algorithm>
#include <regex>
#include <vector>

#include "dbaccess/Connection.h"

namespace db {
namespace {

// Group 1 captures the table name and group 2 the optional where condition; a column list, a
// qualified name or any text between the name and "where" makes the match fail.
const std::regex kPlainSelect(R"(^\s*select\s+\*\s+from\s+([A-Za-z_][A-Za-z0-9_$]*)(?:\s+where\s+(.+?))?\s*$)",
                              std::regex::icase);
// Clauses after which ordering and limiting would change what the statement means.
const std::regex kUnpageable(R"(\b(order|group|limit|union|having|join|select|procedure|for|lock|into)\b|[?;`"])",
                             std::regex::icase);

}  // namespace

std::optional<PagePlan> PlanPagedRead(const std::string& sql, Connection& connection) {
    std::smatch match;
    if (!std::regex_match(sql, match, kPlainSelect)) return std::nullopt;
    PagePlan plan{match[1].str(), match[2].str(), {}};
    // The lazy condition group still runs to the end of the statement, so a trailing order by,
    // limit, join, subquery, marker or quote lands in the condition and is refused here.
    if (std::regex_search(plan.condition, kUnpageable)) return std::nullopt;
    const std::vector<std::string> key = connection.primaryKey(plan.table);
    // Only a single-column key can drive the one "K > ?" comparison of a following page, so a
    // composite or absent key refuses paging.
    if (key.size() != 1) return std::nullopt;
    plan.key = key.front();
    return plan;
}

std::string PageSql(const PagePlan& plan, bool first, std::size_t rows, Connection& connection) {
    const std::string key = connection.quoteIdentifier(plan.key);
    std::string where;
    if (!plan.condition.empty()) where = "(" + plan.condition + ")";
    // The condition is parenthesised so that an "or" inside it cannot escape the added "and".
    if (!first) where += (where.empty() ? "" : " and ") + key + " > ?";
    return "select * from " + plan.table + (where.empty() ? "" : " where " + where) + " order by " + key +
           " limit " + std::to_string(rows);
}

std::size_t NextPageRows(std::size_t rowsRead, std::size_t bytesRead) {
    // Example: 5000 rows in 2 MiB give 419 bytes a row, so 16 MiB / 419 = 40041 rows, clamped to
    // 20000. An average below 64 bytes counts as 64, and zero rows read divides by 1.
    const std::size_t perRow = std::max<std::size_t>(bytesRead / std::max<std::size_t>(rowsRead, 1), 64);
    return std::clamp<std::size_t>(kPageBudgetBytes / perRow, 10, 20000);
}

}  // namespace db
