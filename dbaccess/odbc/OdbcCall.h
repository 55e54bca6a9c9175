#pragma once
// The layer's own view of the ODBC C API: the environment, handle allocation and the one
// checked-call helper through which every ODBC call goes. Only the layer's sources include it.

#include <sql.h>
#include <sqlext.h>

#include <string>

#include "dbaccess/Error.h"
#include "dbaccess/ErrorKinds.h"
#include "dbaccess/odbc/OdbcHandle.h"

namespace dbaccess {

// The process-wide ODBC environment (ODBC 3).
SQLHENV Environment();
OdbcHandle AllocHandle(SQLSMALLINT type, SQLHANDLE parent);

// All diagnostic records of a handle, "[SQLSTATE] message" joined by "; ", with the first
// record's SQLSTATE and native code, and whether any record tells of a value cut to fit (01004).
struct Diagnostics {
    std::string text;
    std::string firstState;
    long firstNative = 0;
    bool valueCut = false;
};
Diagnostics ReadDiagnostics(SQLSMALLINT type, SQLHANDLE handle);

// The error "<diagnostics> (<context>)", its kind read with the driver's error codes.
Error ErrorOf(const Diagnostics& diagnostics, const std::string& context, ErrorCodes codes);

// Raises dbaccess::Error when rc is not a success: "<diagnostics> (<context>)". Returns rc otherwise
// (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_NO_DATA, SQL_NEED_DATA).
SQLRETURN Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const std::string& context,
                ErrorCodes codes = ErrorCodes::Generic);

}  // namespace dbaccess
