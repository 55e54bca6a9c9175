#include "dbaccess/servers/ServerDescriptions.h"

#include <array>

#include "support/LetterCase.h"

namespace dbaccess {
namespace {

struct KnownServer {
    const char* namePart;  // in the lower-case product name
    const char* product;
    const char* identifierQuote;
    bool enforcesDeclaredSizes;
    bool keepsTransactionOnStatementError;
    bool comparesLongTexts;
    const char* insertDefaultsClause;
    ErrorCodes errorCodes;
    bool transactSqlSavepoints;  // SAVE TRANSACTION and ROLLBACK TRANSACTION, nothing to release
    bool keepsZeroDates;
    bool keepsInfinities;
    bool keepsNaN;
    bool timesOfOneDay;
};

// A PostgreSQL server aborts the whole transaction on a refused statement (a driver that undoes
// a statement alone says so itself). SQL Server keeps it after most refused statements and ends
// it on a deadlock and some severe errors, which the session asks it after each error. SQL
// Server cannot compare text columns with "=". SQLite keeps values of any length in any column.
// MariaDB and MySQL keep zero dates where their sql_mode allows them, SQLite as any other text.
// PostgreSQL's doubles hold infinities and NaN; SQLite's hold infinities and make NaN a NULL;
// MariaDB's, MySQL's and SQL Server's hold neither. PostgreSQL's and SQL Server's times are
// times of day; MariaDB and MySQL keep durations of -838:59:59 to 838:59:59, SQLite any text.
constexpr std::array<KnownServer, 5> kKnownServers{{
    {"sqlite", "SQLite", "\"", false, true, true, " DEFAULT VALUES", ErrorCodes::Sqlite, false, true, true, false,
     false},
    {"mariadb", "MariaDB", "`", true, true, true, " () VALUES ()", ErrorCodes::MariaDb, false, true, false, false,
     false},
    {"mysql", "MySQL", "`", true, true, true, " () VALUES ()", ErrorCodes::MariaDb, false, true, false, false, false},
    {"postgresql", "PostgreSQL", "\"", true, false, true, " DEFAULT VALUES", ErrorCodes::PostgreSql, false, false, true,
     true, true},
    {"sql server", "Microsoft SQL Server", "\"", true, true, false, " DEFAULT VALUES", ErrorCodes::SqlServer, true,
     false, false, false, true},
}};

// SQLite's numeric columns turn a decimal text into a double, which keeps fifteen significant
// digits for certain (whole numbers within 64 bits stay integers).
constexpr int kDoubleDigits = 15;

// SQL Server's older date-time types: datetime from 1753 (to 1/300 s, so its last moment is
// .997), smalldatetime from 1900 to 2079-06-06, to the minute.
const std::vector<DateRange> kSqlServerNarrowDates{
    {"datetime", {1753, 1, 1, 0, 0, 0, 0}, {9999, 12, 31, 23, 59, 59, 997000000}},
    {"smalldatetime", {1900, 1, 1, 0, 0, 0, 0}, {2079, 6, 6, 23, 59, 0, 0}},
};

}  // namespace

ServerTraits DescribeServer(const std::string& product) {
    ServerTraits traits;
    traits.product = product;
    const std::string name = support::Lower(product);
    for (const KnownServer& known : kKnownServers) {
        if (name.find(known.namePart) == std::string::npos) continue;
        traits.product = known.product;
        traits.identifierQuote = known.identifierQuote;
        traits.enforcesDeclaredSizes = known.enforcesDeclaredSizes;
        traits.keepsTransactionOnStatementError = known.keepsTransactionOnStatementError;
        traits.comparesLongTexts = known.comparesLongTexts;
        traits.insertDefaultsClause = known.insertDefaultsClause;
        traits.errorCodes = known.errorCodes;
        traits.keepsZeroDates = known.keepsZeroDates;
        traits.keepsInfinities = known.keepsInfinities;
        traits.keepsNaN = known.keepsNaN;
        traits.timesOfOneDay = known.timesOfOneDay;
        if (known.errorCodes == ErrorCodes::SqlServer) traits.narrowDateTypes = kSqlServerNarrowDates;
        if (known.errorCodes == ErrorCodes::Sqlite) traits.decimalDigitsKept = kDoubleDigits;
        if (known.transactSqlSavepoints) traits.savepoint = {"SAVE TRANSACTION ", "ROLLBACK TRANSACTION ", ""};
        break;
    }
    return traits;
}

}  // namespace dbaccess
