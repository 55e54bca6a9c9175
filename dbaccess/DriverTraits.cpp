#include "dbaccess/DriverTraits.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "dbaccess/Names.h"

namespace dbaccess {
namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool Contains(const std::string& text, const char* part) { return Lower(text).find(part) != std::string::npos; }

// Rows psqlODBC reads ahead through its server cursor: memory holds this many rows.
constexpr const char* kPsqlOdbcFetchRows = "100";

}  // namespace

DriverFamily FamilyOfDriver(const std::string& library) {
    if (Contains(library, "sqlite")) return DriverFamily::Sqlite;
    for (const char* name : {"maodbc", "mariadb", "myodbc", "mysql"})
        if (Contains(library, name)) return DriverFamily::MariaDb;
    if (Contains(library, "psqlodbc")) return DriverFamily::PsqlOdbc;
    return DriverFamily::Other;
}

DriverTraits DescribeDriver(DriverIdentity identity) {
    DriverTraits traits;
    traits.identifierQuote = identity.identifierQuote == " " ? "" : identity.identifierQuote;
    const std::string& dbms = identity.dbmsName;
    if (Contains(dbms, "sqlite")) {
        traits.enforcesDeclaredSizes = false;
        traits.blobsAsHexText = FamilyOfDriver(identity.driverName) == DriverFamily::Sqlite;
        traits.keepsTransactionOnStatementError = true;
        traits.errorCodes = ErrorCodes::Sqlite;
        // The SQLite driver frees the statement it is asked to cancel, even while it runs.
    } else if (Contains(dbms, "mariadb") || Contains(dbms, "mysql")) {
        // MariaDB Connector/ODBC streams results from 3.1.17 on.
        traits.streamsResults =
            FamilyOfDriver(identity.driverName) != DriverFamily::MariaDb || identity.driverVersion >= "03.01.0017";
        traits.parameterArraysPayOff = true;
        traits.keepsTransactionOnStatementError = true;
        traits.insertDefaultsClause = " () VALUES ()";
        traits.errorCodes = ErrorCodes::MariaDb;
        // Its SQLCancel kills the query over a connection of its own, which waits without end
        // for a frozen server: the I/O timeout ends a blocked call instead.
    } else if (Contains(dbms, "postgresql")) {
        // A refused statement aborts the whole transaction, unless the driver undoes it alone:
        // psqlODBC does, and streams through a server cursor, as ExtraConnectAttributes asks it to.
        const bool psqlOdbc = FamilyOfDriver(identity.driverName) == DriverFamily::PsqlOdbc;
        traits.streamsResults = psqlOdbc;
        traits.keepsTransactionOnStatementError = psqlOdbc;
        traits.parameterArraysPayOff = true;
        traits.multiRowInserts = true;
        traits.errorCodes = ErrorCodes::PostgreSql;
    } else if (Contains(dbms, "sql server")) {
        traits.comparesLongTexts = false;
        // Its catalog procedures answer for the connection's own database. A catalog named makes
        // FreeTDS call them as <database>.dbo.sp_tables, which servers that only speak its
        // protocol may not resolve.
        traits.namesCatalogInCatalogCalls = false;
        // A cancel is an attention packet on the statement's own connection.
        traits.cancelsFromAnotherThread = true;
        traits.queryTimeoutWaitsForAnswer = true;
    }
    traits.identity = std::move(identity);
    return traits;
}

KeyValues ExtraConnectAttributes(const std::string& driverLibrary, const KeyValues& given, const Timeouts& timeouts) {
    KeyValues extra;
    const auto add = [&](const char* key, std::string value) {
        if (FindKey(given, key).empty()) extra.emplace_back(key, std::move(value));
    };
    switch (FamilyOfDriver(driverLibrary)) {
        case DriverFamily::Sqlite:
            extra.emplace_back("StepAPI", "1");
            // How long a statement waits for a lock another connection holds, in milliseconds.
            add("Timeout", std::to_string(std::chrono::milliseconds(timeouts.io).count()));
            break;
        case DriverFamily::MariaDb:
            extra.emplace_back("NO_CACHE", "1");
            add("CHARSET", "utf8mb4");
            // The driver waits for the server's greeting without end unless told (the login
            // timeout does not reach it).
            add("CONN_TIMEOUT", std::to_string(timeouts.connect.count()));
            add("READ_TIMEOUT", std::to_string(timeouts.io.count()));
            add("WRITE_TIMEOUT", std::to_string(timeouts.io.count()));
            break;
        case DriverFamily::PsqlOdbc:
            // Results through a server cursor, a block of rows at a time, not whole into memory.
            extra.emplace_back("UseDeclareFetch", "1");
            add("Fetch", kPsqlOdbcFetchRows);
            // A refused statement is undone alone (the driver wraps each statement in a savepoint
            // of its own), also inside the transaction the driver opens for a cursor.
            extra.emplace_back("Protocol", "7.4-2");
            // bytea is a long binary both ways, never a large object.
            extra.emplace_back("ByteaAsLongVarBinary", "1");
            break;
        case DriverFamily::Other: break;
    }
    return extra;
}

std::string DriverOptionFlags(const std::string& driverLibrary, const std::string& flags, bool compressionAsked) {
    constexpr unsigned long kCompressedProtocol = 2048;
    if (FamilyOfDriver(driverLibrary) != DriverFamily::MariaDb || compressionAsked || flags.empty()) return flags;
    char* end = nullptr;
    const unsigned long value = std::strtoul(flags.c_str(), &end, 10);
    if (*end != '\0') return flags;
    return std::to_string(value & ~kCompressedProtocol);
}

}  // namespace dbaccess
