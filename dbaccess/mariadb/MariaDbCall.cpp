#include "dbaccess/mariadb/MariaDbCall.h"

#include <errmsg.h>

#include <cerrno>

#include "dbaccess/Error.h"
#include "dbaccess/ErrorKinds.h"

namespace dbaccess {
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

// `systemError` is errno as the failed call left it: the client gives up a server that does not
// answer within the read or write timeout with the same code as a broken connection, and
// ETIMEDOUT tells the two apart.
[[noreturn]] void Raise(const char* message, unsigned int code, const char* state, const std::string& context,
                        int systemError) {
    const std::string sqlState = StateOf(code, state);
    const bool timedOut = sqlState == "08S01" && systemError == ETIMEDOUT;
    throw Error(std::string(message) + (timedOut ? ": the server did not answer in time" : "") + " (" +
                    Shortened(context) + ")",
                sqlState, static_cast<long>(code), KindOf(ErrorCodes::MariaDb, sqlState, static_cast<long>(code)));
}

}  // namespace

void RaiseConnectionError(MYSQL* mysql, const std::string& context) {
    const int systemError = errno;
    Raise(mysql_error(mysql), mysql_errno(mysql), mysql_sqlstate(mysql), context, systemError);
}

void RaiseStatementError(MYSQL_STMT* stmt, const std::string& context) {
    const int systemError = errno;
    Raise(mysql_stmt_error(stmt), mysql_stmt_errno(stmt), mysql_stmt_sqlstate(stmt), context, systemError);
}

StatementHandle PrepareStatement(MYSQL* mysql, const std::string& sql) {
    StatementHandle stmt(mysql_stmt_init(mysql));
    if (!stmt) RaiseConnectionError(mysql, "preparing " + sql);
    if (mysql_stmt_prepare(stmt.get(), sql.data(), sql.size()) != 0)
        RaiseStatementError(stmt.get(), "preparing " + sql);
    return stmt;
}

}  // namespace dbaccess
