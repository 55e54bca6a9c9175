#include "dbaccess/odbc/OdbcLink.h"

#include "dbaccess/Error.h"

namespace dbaccess {

OdbcLink::OdbcLink(SQLHDBC dbc, ErrorCodes codes, const DriverQuirks& quirks, std::chrono::seconds ioTimeout)
    : dbc_(dbc),
      codes_(codes),
      bindStyle_(quirks.bindStyle),
      cancels_(quirks.cancelsFromAnotherThread),
      queryTimeout_(quirks.queryTimeoutWaitsForAnswer ? ioTimeout : std::chrono::seconds(0)) {}

SQLRETURN OdbcLink::check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const std::string& context) const {
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA || rc == SQL_NEED_DATA) return rc;
    throw errorOf(ReadDiagnostics(type, handle), context);
}

// Some drivers (FreeTDS) report the first call on a connection the server ended as an unknown
// error, and only later ones as a lost link: the driver's own view of the connection decides.
Error OdbcLink::errorOf(const Diagnostics& diagnostics, const std::string& context) const {
    const Error error = ErrorOf(diagnostics, context, codes_);
    if (error.kind() == ErrorKind::Lost || !connectionDead()) return error;
    return Error(error.what(), error.sqlState(), error.nativeCode(), ErrorKind::Lost);
}

// Drivers that cannot tell are taken as connected.
bool OdbcLink::connectionDead() const {
    SQLUINTEGER dead = SQL_CD_FALSE;
    return SQL_SUCCEEDED(SQLGetConnectAttr(dbc_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE;
}

void OdbcLink::setUp(SQLHSTMT stmt) const {
    if (queryTimeout_.count() > 0)
        SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(queryTimeout_.count()), 0);
}

OdbcLink::Running::Running(OdbcLink& link, SQLHSTMT stmt) : link_(link) {
    const std::lock_guard<std::mutex> lock(link_.mutex_);
    link_.running_ = stmt;
}

OdbcLink::Running::~Running() {
    const std::lock_guard<std::mutex> lock(link_.mutex_);
    link_.running_ = nullptr;
}

void OdbcLink::cancel() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (cancels_ && running_ != nullptr) SQLCancel(running_);
}

}  // namespace dbaccess
