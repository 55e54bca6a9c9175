#include "dbaccess/odbc/DriverQuirks.h"

#include <cstdlib>

#include "dbaccess/servers/ServerDescriptions.h"
#include "support/LetterCase.h"

namespace dbaccess {
namespace {

bool Contains(const std::string& text, const char* part) {
    return support::Lower(text).find(part) != std::string::npos;
}

// Rows psqlODBC reads ahead through its server cursor: memory holds this many rows.
constexpr const char* kPsqlOdbcFetchRows = "100";

}  // namespace

DriverFamily FamilyOfDriver(const std::string& library) {
    if (Contains(library, "sqlite")) return DriverFamily::Sqlite;
    for (const char* name : {"maodbc", "mariadb", "myodbc", "mysql"})
        if (Contains(library, name)) return DriverFamily::MariaDb;
    if (Contains(library, "psqlodbc")) return DriverFamily::PsqlOdbc;
    if (Contains(library, "tdsodbc")) return DriverFamily::FreeTds;
    return DriverFamily::Other;
}

DescribedDriver DescribeDriver(const DriverInfo& info) {
    DescribedDriver described{DescribeServer(info.dbmsName), {}};
    ServerTraits& server = described.server;
    DriverQuirks& quirks = described.quirks;
    // A driver whose server quotes no identifiers answers with a blank.
    server.identifierQuote = info.identifierQuote == " " ? "" : info.identifierQuote;
    const DriverFamily family = FamilyOfDriver(info.driverName);
    switch (server.errorCodes) {
        case ErrorCodes::Sqlite:
            // The SQLite driver frees the statement it is asked to cancel, even while it runs.
            quirks.blobsAsHexText = family == DriverFamily::Sqlite;
            quirks.dateTimesAreTexts = true;
            quirks.bindStyle.dateTimes = DateTimeForm::PlainText;
            if (family == DriverFamily::Sqlite)
                quirks.inexactDoubles = "the SQLite ODBC driver hands doubles over as text of 15 significant digits";
            break;
        case ErrorCodes::MariaDb:
            // MariaDB Connector/ODBC streams results from 3.1.17 on, and sends a parameter array
            // in one round trip. Its SQLCancel kills the query over a connection of its own,
            // which waits without end for a frozen server: the I/O timeout ends a blocked call.
            server.streamsResults = family != DriverFamily::MariaDb || info.driverVersion >= "03.01.0017";
            quirks.manyRows = ManyRows::Array;
            quirks.dateTimesAsText = true;
            // Connector/ODBC keeps a copy of each date-time structure of a parameter array and
            // never frees it (40 bytes a value): date-times go as their text, taken as it is.
            if (family == DriverFamily::MariaDb) quirks.bindStyle.dateTimes = DateTimeForm::PlainText;
            break;
        case ErrorCodes::PostgreSql:
            // psqlODBC streams through a server cursor and undoes a refused statement alone, as
            // ExtraConnectAttributes asks it to; it runs a parameter array row by row.
            server.streamsResults = family == DriverFamily::PsqlOdbc;
            server.keepsTransactionOnStatementError = family == DriverFamily::PsqlOdbc;
            quirks.manyRows = ManyRows::MultiRowInsert;
            break;
        case ErrorCodes::SqlServer:
            // Its catalog procedures answer for the connection's own database. A catalog named
            // makes FreeTDS call them as <database>.dbo.sp_tables, which servers that only speak
            // its protocol may not resolve.
            quirks.namesCatalogInCatalogCalls = false;
            // A cancel is an attention packet on the statement's own connection.
            quirks.cancelsFromAnotherThread = true;
            quirks.queryTimeoutWaitsForAnswer = true;
            // FreeTDS sends a parameter array in one round trip and names a refused row in it.
            quirks.manyRows = ManyRows::Array;
            if (family == DriverFamily::FreeTds) {
                quirks.bindStyle = {true, DateTimeForm::IsoText};
                quirks.bulkCopy = CONVERTER_FREETDS_BULK;
            }
            break;
        case ErrorCodes::Generic: break;
    }
    return described;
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
            // Booleans as SQL's bit (0 and 1), not as the text "1" or "0"; json, xml and other
            // types the driver does not know as long texts, not texts of 255 characters.
            extra.emplace_back("BoolsAsChar", "0");
            extra.emplace_back("UnknownsAsLongVarchar", "1");
            break;
        case DriverFamily::FreeTds:
            // The driver's waits outside a statement (a transaction begun or ended, a bulk load
            // sent) know no timeout but this one: without it a hung server holds them for ever.
            add("Timeout", std::to_string(timeouts.io.count()));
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
