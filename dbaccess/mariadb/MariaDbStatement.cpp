/*
 * Runs one prepared statement again and again, with one row of values per call or with many rows
 * at once. Many rows go as one bulk array execution where the session allows it. Otherwise they go
 * as multi-row statements over parts of the rows, each prepared for its part size and kept while
 * part sizes repeat. A failed batch write becomes a false result unless the error ends the batch.
 */
#include "dbaccess/mariadb/MariaDbStatement.h"

#include "dbaccess/Error.h"
#include "dbaccess/ErrorKinds.h"
#include "dbaccess/MultiRowInsert.h"

namespace dbaccess {

MariaDbStatement::MariaDbStatement(MYSQL* mysql, std::string sql, bool bulk)
    : mysql_(mysql), sql_(std::move(sql)), bulk_(bulk), stmt_(PrepareStatement(mysql, sql_)) {}

std::int64_t MariaDbStatement::run(const std::vector<BoundValue>& values) {
    MYSQL_STMT* stmt = stmt_.get();
    binding_.bindInSequence(stmt, {&values});
    if (mysql_stmt_execute(stmt) != 0) RaiseStatementError(stmt, StatementContext("executing", sql_));
    const auto affected = static_cast<std::int64_t>(mysql_stmt_affected_rows(stmt));
    mysql_stmt_free_result(stmt);
    return affected;
}

bool MariaDbStatement::runMany(const ValueRows& rows) {
    if (rows.empty()) return true;
    if (!bulk_) return runMultiRow(rows);
    binding_.bindAsArrays(stmt_.get(), rows);
    const bool done =
        executeRefusable(stmt_.get(), StatementContext("writing " + std::to_string(rows.size()) + " rows with", sql_));
    const unsigned int single = 0;
    // The array size goes back to 0 so that a later run executes once; its result is not checked.
    mysql_stmt_attr_set(stmt_.get(), STMT_ATTR_ARRAY_SIZE, &single);
    return done;
}

bool MariaDbStatement::runMultiRow(const ValueRows& rows) {
    return WriteInStatementParts(rows, [this](const ValueRows& part) {
        // Re-prepared only when the part size changes, since the statement's count of markers
        // depends on it.
        if (!multiRow_ || multiRowCount_ != part.size()) {
            multiRow_ = PrepareStatement(mysql_, MultiRowSql(sql_, part.size()));
            multiRowCount_ = part.size();
        }
        binding_.bindInSequence(multiRow_.get(), part);
        return executeRefusable(multiRow_.get(),
                                StatementContext("writing " + std::to_string(part.size()) + " rows with", sql_));
    });
}

bool MariaDbStatement::executeRefusable(MYSQL_STMT* stmt, const std::string& context) {
    if (mysql_stmt_execute(stmt) == 0) return true;
    try {
        RaiseStatementError(stmt, context);
    } catch (const Error& e) {
        // Errors that end the batch are rethrown; any other becomes a false result.
        if (EndsBatch(e)) throw;
    }
    return false;
}

}  // namespace dbaccess
