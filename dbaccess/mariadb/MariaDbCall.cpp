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

// The cause of a failed call, as the client tells it. A lost or frozen server shows as the
// connection's error, often with no text of its own (a statement reading rows does not copy it),
// and the client gives up a server that does not answer within the read or write timeout with
// the same code as a broken connection: errno's ETIMEDOUT (`systemError`, as the failed call
// left it) tells the two apart.
[[noreturn]] void Raise(MYSQL* mysql, unsigned int code, const char* message, const char* state,
                        const std::string& context, int systemError) {
    if (code == 0 && mysql != nullptr) {
        code = mysql_errno(mysql);
        message = mysql_error(mysql);
        state = mysql_sqlstate(mysql);
    }
    std::string sqlState = StateOf(code, state);
    std::string text = message ? message : "";
    if (code == 0 || mysql == nullptr) {
        // Nothing was told: the connection is gone (the client forgets a lost one's handle).
        sqlState = "08S01";
        code = CR_SERVER_LOST;
        text = "the connection was lost";
    } else if (sqlState == "08S01" && systemError == ETIMEDOUT) {
        unsigned int seconds = 0;
        mysql_get_optionv(mysql, MYSQL_OPT_READ_TIMEOUT, &seconds);
        text += ": the server did not answer within " + std::to_string(seconds) + " s";
    }
    throw Error(text + " (" + context + ")", sqlState, static_cast<long>(code),
                KindOf(ErrorCodes::MariaDb, sqlState, static_cast<long>(code)));
}

}  // namespace

void RaiseConnectionError(MYSQL* mysql, const std::string& context) {
    const int systemError = errno;
    Raise(mysql, mysql_errno(mysql), mysql_error(mysql), mysql_sqlstate(mysql), context, systemError);
}

void RaiseStatementError(MYSQL_STMT* stmt, const std::string& context) {
    const int systemError = errno;
    Raise(stmt->mysql, mysql_stmt_errno(stmt), mysql_stmt_error(stmt), mysql_stmt_sqlstate(stmt), context, systemError);
}

StatementHandle PrepareStatement(MYSQL* mysql, const std::string& sql) {
    StatementHandle stmt(mysql_stmt_init(mysql));
    if (!stmt) RaiseConnectionError(mysql, StatementContext("preparing", sql));
    if (mysql_stmt_prepare(stmt.get(), sql.data(), sql.size()) != 0)
        RaiseStatementError(stmt.get(), StatementContext("preparing", sql));
    return stmt;
}

}  // namespace dbaccess
