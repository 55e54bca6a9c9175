#include "dbaccess/odbc/OdbcLink.h"

#include "dbaccess/Error.h"

namespace dbaccess {

OdbcLink::OdbcLink(ErrorCodes codes, const DriverQuirks& quirks, std::chrono::seconds ioTimeout)
    : codes_(codes),
      cancels_(quirks.cancelsFromAnotherThread),
      queryTimeout_(quirks.queryTimeoutWaitsForAnswer ? ioTimeout : std::chrono::seconds(0)) {}

SQLRETURN OdbcLink::check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const std::string& context) const {
    return Check(rc, type, handle, context, codes_);
}

Error OdbcLink::errorOf(const Diagnostics& diagnostics, const std::string& context) const {
    return ErrorOf(diagnostics, context, codes_);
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
