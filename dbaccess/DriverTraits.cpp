#include "dbaccess/DriverTraits.h"

#include <algorithm>
#include <cctype>

#include "dbaccess/Names.h"

namespace db {
namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool Contains(const std::string& text, const char* part) { return Lower(text).find(part) != std::string::npos; }

bool IsSqliteDriver(const std::string& library) { return Contains(library, "sqlite"); }
bool IsMariaDbDriver(const std::string& library) { return Contains(library, "maodbc") || Contains(library, "mariadb"); }
bool IsPsqlOdbcDriver(const std::string& library) { return Contains(library, "psqlodbc"); }

// Rows psqlODBC reads ahead through its server cursor: memory holds this many rows.
constexpr const char* kPsqlOdbcFetchRows = "100";

}  // namespace

DriverTraits DescribeDriver(DriverIdentity identity) {
    DriverTraits traits;
    traits.identifierQuote = identity.identifierQuote == " " ? "" : identity.identifierQuote;
    const std::string& dbms = identity.dbmsName;
    if (Contains(dbms, "sqlite")) {
        traits.enforcesDeclaredSizes = false;
        traits.blobsAsHexText = IsSqliteDriver(identity.driverName);
        traits.keepsTransactionOnStatementError = true;
    } else if (Contains(dbms, "mariadb") || Contains(dbms, "mysql")) {
        // MariaDB Connector/ODBC streams results from 3.1.17 on.
        traits.streamsResults = !IsMariaDbDriver(identity.driverName) || identity.driverVersion >= "03.01.0017";
        traits.parameterArraysPayOff = true;
        traits.keepsTransactionOnStatementError = true;
        traits.insertDefaultsClause = " () VALUES ()";
    } else if (Contains(dbms, "postgresql")) {
        // A refused statement aborts the whole transaction, unless the driver undoes it alone:
        // psqlODBC does, and streams through a server cursor, as ExtraConnectAttributes asks it to.
        const bool psqlOdbc = IsPsqlOdbcDriver(identity.driverName);
        traits.streamsResults = psqlOdbc;
        traits.keepsTransactionOnStatementError = psqlOdbc;
        traits.parameterArraysPayOff = true;
        traits.multiRowInserts = true;
    } else if (Contains(dbms, "sql server")) {
        traits.comparesLongTexts = false;
    }
    traits.identity = std::move(identity);
    return traits;
}

KeyValues ExtraConnectAttributes(const std::string& driverLibrary, const KeyValues& given) {
    KeyValues extra;
    if (IsSqliteDriver(driverLibrary)) extra.emplace_back("StepAPI", "1");
    if (IsMariaDbDriver(driverLibrary)) {
        extra.emplace_back("NO_CACHE", "1");
        if (FindKey(given, "CHARSET").empty()) extra.emplace_back("CHARSET", "utf8mb4");
    }
    if (IsPsqlOdbcDriver(driverLibrary)) {
        // Results through a server cursor, a block of rows at a time, not whole into memory.
        extra.emplace_back("UseDeclareFetch", "1");
        if (FindKey(given, "Fetch").empty()) extra.emplace_back("Fetch", kPsqlOdbcFetchRows);
        // A refused statement is undone alone (the driver wraps each statement in a savepoint
        // of its own), also inside the transaction the driver opens for a cursor.
        extra.emplace_back("Protocol", "7.4-2");
        // bytea is a long binary both ways, never a large object.
        extra.emplace_back("ByteaAsLongVarBinary", "1");
    }
    return extra;
}

}  // namespace db
