#pragma once
// What the server behind a session does, as the layer above the engines needs to know it.
// Each engine fills it from what it knows of its server (and of its driver, where a driver
// changes what the server seems to do); the layer consults it instead of testing names.

#include <cstddef>
#include <string>
#include <vector>

#include "dbaccess/ErrorKinds.h"
#include "dbaccess/Field.h"

namespace dbaccess {

// A date-time type that holds a narrower range of dates than 0001-01-01 to 9999-12-31.
struct DateRange {
    std::string typeName;  // in lower case
    Timestamp earliest;
    Timestamp latest;
};

struct ServerTraits {
    // The server product as the session names it: "SQLite", "MariaDB", "MySQL", "PostgreSQL",
    // "Microsoft SQL Server", or what an unknown driver says.
    std::string product;
    // Quote character for identifiers; empty when the server has none.
    std::string identifierQuote = "\"";
    // False when the session holds a whole result set in memory: large reads then go page by page.
    bool streamsResults = true;
    // False when a column keeps values of any length whatever its declared size (SQLite), so
    // declared sizes cannot size a fetch buffer.
    bool enforcesDeclaredSizes = true;
    // A refused statement undoes only itself, so rows may be committed in batches inside a
    // transaction without a row error undoing the rows before it.
    bool keepsTransactionOnStatementError = false;
    // Long texts may be compared with "=" to name a row.
    bool comparesLongTexts = true;
    // How an INSERT that assigns no column ends after the table name.
    std::string insertDefaultsClause = " DEFAULT VALUES";
    // The statements that set a savepoint, roll back to it and release it, before its name; no
    // release statement where the server has none.
    struct SavepointSql {
        std::string set = "SAVEPOINT ";
        std::string rollBack = "ROLLBACK TO SAVEPOINT ";
        std::string release = "RELEASE SAVEPOINT ";
    } savepoint;
    // A date of month or day 0 ("0000-00-00") can be stored.
    bool keepsZeroDates = false;
    // A double column holds infinities, and NaN.
    bool keepsInfinities = true;
    bool keepsNaN = true;
    // The significant digits its decimal columns keep where it keeps decimals as doubles
    // (SQLite: fifteen); 0 where they keep their declared digits.
    int decimalDigitsKept = 0;
    // A time column holds a time of day (to 24:00:00), not a longer or negative duration.
    bool timesOfOneDay = false;
    std::vector<DateRange> narrowDateTypes;
    // Whose native error codes the session reports, to tell what an error means.
    ErrorCodes errorCodes = ErrorCodes::Generic;
    // The largest packet the server accepts, which bounds one statement with its values
    // (MariaDB's max_allowed_packet, asked at connect); 0 when there is no such limit.
    std::size_t maxPacketBytes = 0;
};

}  // namespace dbaccess
