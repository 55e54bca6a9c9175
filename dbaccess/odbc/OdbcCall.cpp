/*
 * Wraps the raw ODBC C calls: a process-wide environment built once and set to ODBC 3, handle
 * allocation, and the reading of a handle's diagnostic records into one text. Every checked call
 * hands its return code and handle to Check, which reads diagnostics only on failure and raises
 * them through ErrorOf as a dbaccess::Error whose kind comes from the first record.
 */
#include "dbaccess/odbc/OdbcCall.h"

#include "dbaccess/Error.h"

namespace dbaccess {

void OdbcHandle::reset() {
    if (handle_ != nullptr) SQLFreeHandle(type_, handle_);
    handle_ = nullptr;
}

SQLHENV Environment() {
    // A static local is built once; if the lambda throws, the next call tries again.
    static OdbcHandle env = [] {
        SQLHANDLE handle = SQL_NULL_HANDLE;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle)))
            throw Error("Cannot allocate the ODBC environment");
        // Owned before the version is set, so a throwing Check still frees the handle.
        OdbcHandle owned(SQL_HANDLE_ENV, handle);
        Check(SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              SQL_HANDLE_ENV, handle, "setting the ODBC version");
        return owned;
    }();
    return env.get();
}

OdbcHandle AllocHandle(SQLSMALLINT type, SQLHANDLE parent) {
    SQLHANDLE handle = SQL_NULL_HANDLE;
    // A failed allocation's diagnostics sit on the parent: the environment for a connection,
    // otherwise taken to be a connection.
    const SQLSMALLINT parentType = type == SQL_HANDLE_DBC ? SQL_HANDLE_ENV : SQL_HANDLE_DBC;
    Check(SQLAllocHandle(type, parent, &handle), parentType, parent, "allocating an ODBC handle");
    return OdbcHandle(type, handle);
}

Diagnostics ReadDiagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    Diagnostics result;
    if (handle == SQL_NULL_HANDLE) return result;
    // Records are numbered from 1; the loop stops at the first one SQLGetDiagRec cannot give.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR message[4096] = {0};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRec(type, handle, record, state, &native, message, sizeof message, &length);
        if (!SQL_SUCCEEDED(rc)) break;
        const std::string stateText(reinterpret_cast<char*>(state));
        if (record == 1) {
            result.firstState = stateText;
            result.firstNative = static_cast<long>(native);
        }
        result.valueCut = result.valueCut || stateText == "01004";
        if (!result.text.empty()) result.text += "; ";
        result.text += "[" + stateText + "] " + reinterpret_cast<char*>(message);
        if (record >= 20) break;  // some drivers repeat records endlessly
    }
    return result;
}

Error ErrorOf(const Diagnostics& diagnostics, const std::string& context, ErrorCodes codes) {
    const std::string text = diagnostics.text.empty() ? std::string("ODBC call failed") : diagnostics.text;
    return Error(text + " (" + context + ")", diagnostics.firstState, diagnostics.firstNative,
                 KindOf(codes, diagnostics.firstState, diagnostics.firstNative));
}

SQLRETURN Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const std::string& context, ErrorCodes codes) {
    // SQL_NO_DATA and SQL_NEED_DATA are returned for the caller to act on, not raised.
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA || rc == SQL_NEED_DATA) return rc;
    Diagnostics diag = ReadDiagnostics(type, handle);
    // An invalid handle can carry no records of its own.
    if (diag.text.empty() && rc == SQL_INVALID_HANDLE) diag.text = "invalid ODBC handle";
    throw ErrorOf(diag, context, codes);
}

}  // namespace dbaccess
