#include "dbaccess/mariadb/MariaDbCall.h"

#include <errmsg.h>

#include "dbaccess/Error.h"

namespace db {
namespace {

// The client reports a lost server with its own codes and a generic SQLSTATE; the layer
// knows a lost connection by class 08.
std::string StateOf(unsigned int code, const char* state) {
    if (code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST || code == CR_CONNECTION_ERROR ||
        code == CR_CONN_HOST_ERROR || code == CR_SERVER_LOST_EXTENDED)
        return "08S01";
    return state ? state : "HY000";
}

std::string Shortened(const std::string& text) { return text.size() > 300 ? text.substr(0, 300) + "..." : text; }

}  // namespace

void RaiseConnectionError(MYSQL* mysql, const std::string& context) {
    throw Error(std::string(mysql_error(mysql)) + " (" + Shortened(context) + ")",
                StateOf(mysql_errno(mysql), mysql_sqlstate(mysql)));
}

void RaiseStatementError(MYSQL_STMT* stmt, const std::string& context) {
    throw Error(std::string(mysql_stmt_error(stmt)) + " (" + Shortened(context) + ")",
                StateOf(mysql_stmt_errno(stmt), mysql_stmt_sqlstate(stmt)));
}

StatementHandle PrepareStatement(MYSQL* mysql, const std::string& sql) {
    StatementHandle stmt(mysql_stmt_init(mysql));
    if (!stmt) RaiseConnectionError(mysql, "preparing " + sql);
    if (mysql_stmt_prepare(stmt.get(), sql.data(), sql.size()) != 0) RaiseStatementError(stmt.get(), "preparing " + sql);
    return stmt;
}

}  // namespace db
