#pragma once
// The native MariaDB/MySQL engine's view of MariaDB Connector/C: errors of a connection or a
// statement raised as dbaccess::Error with the server's SQLSTATE, a lost connection as class 08.

#include <mysql.h>

#include <memory>
#include <string>

namespace dbaccess {

[[noreturn]] void RaiseConnectionError(MYSQL* mysql, const std::string& context);
[[noreturn]] void RaiseStatementError(MYSQL_STMT* stmt, const std::string& context);

struct StatementCloser {
    void operator()(MYSQL_STMT* stmt) const { mysql_stmt_close(stmt); }
};
using StatementHandle = std::unique_ptr<MYSQL_STMT, StatementCloser>;

struct ResultFreer {
    void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};
using ResultHandle = std::unique_ptr<MYSQL_RES, ResultFreer>;

// Prepares `sql` on the connection.
StatementHandle PrepareStatement(MYSQL* mysql, const std::string& sql);

}  // namespace dbaccess
