#include "dbaccess/mariadb/MariaDbStatement.h"

#include <algorithm>
#include <cctype>

#include "dbaccess/Error.h"

namespace db {
namespace {

// A statement holds at most this many markers.
constexpr size_t kMaxMarkers = 65535;

// "INSERT INTO t (a, b) VALUES (?, ?)" with its value group repeated `rows` times.
std::string MultiRowSql(const std::string& sql, size_t rows) {
    std::string upper = sql;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    const size_t values = upper.rfind(" VALUES ");
    if (values == std::string::npos) throw Error("Cannot write several rows at once with " + sql);
    const std::string head = sql.substr(0, values + 8), group = sql.substr(values + 8);
    std::string text = head;
    for (size_t r = 0; r < rows; ++r) text += (r == 0 ? "" : ", ") + group;
    return text;
}

}  // namespace

MariaDbStatement::MariaDbStatement(MYSQL* mysql, std::string sql, bool bulk)
    : mysql_(mysql), sql_(std::move(sql)), bulk_(bulk), stmt_(PrepareStatement(mysql, sql_)) {}

std::int64_t MariaDbStatement::run(const std::vector<BoundValue>& values) {
    MYSQL_STMT* stmt = stmt_.get();
    binding_.bindInSequence(stmt, {&values});
    if (mysql_stmt_execute(stmt) != 0) RaiseStatementError(stmt, "executing " + sql_);
    const auto affected = static_cast<std::int64_t>(mysql_stmt_affected_rows(stmt));
    mysql_stmt_free_result(stmt);
    return affected;
}

bool MariaDbStatement::runMany(const ValueRows& rows) {
    if (rows.empty()) return true;
    if (!bulk_) return runMultiRow(rows);
    binding_.bindAsArrays(stmt_.get(), rows);
    const bool done = executeRefusable(stmt_.get(), "writing " + std::to_string(rows.size()) + " rows with " + sql_);
    const unsigned int single = 0;
    mysql_stmt_attr_set(stmt_.get(), STMT_ATTR_ARRAY_SIZE, &single);
    return done;
}

bool MariaDbStatement::runMultiRow(const ValueRows& rows) {
    const size_t width = std::max<size_t>(rows.front()->size(), 1);
    const size_t perStatement = std::max<size_t>(kMaxMarkers / width, 1);
    for (size_t first = 0; first < rows.size(); first += perStatement) {
        const ValueRows part(rows.begin() + static_cast<std::ptrdiff_t>(first),
                             rows.begin() + static_cast<std::ptrdiff_t>(std::min(rows.size(), first + perStatement)));
        if (!multiRow_ || multiRowCount_ != part.size()) {
            multiRow_ = PrepareStatement(mysql_, MultiRowSql(sql_, part.size()));
            multiRowCount_ = part.size();
        }
        binding_.bindInSequence(multiRow_.get(), part);
        if (!executeRefusable(multiRow_.get(), "writing " + std::to_string(part.size()) + " rows with " + sql_))
            return false;
    }
    return true;
}

bool MariaDbStatement::executeRefusable(MYSQL_STMT* stmt, const std::string& context) {
    if (mysql_stmt_execute(stmt) == 0) return true;
    try {
        RaiseStatementError(stmt, context);
    } catch (const Error& e) {
        if (e.endsWrites() || e.sqlState().rfind("40", 0) == 0) throw;
    }
    return false;
}

}  // namespace db
