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
};

// A PostgreSQL server aborts the whole transaction on a refused statement; SQL Server ends it
// on some errors (a driver that undoes a statement alone says so itself). SQL Server cannot
// compare text columns with "=". SQLite keeps values of any length in any column.
constexpr std::array<KnownServer, 5> kKnownServers{{
    {"sqlite", "SQLite", "\"", false, true, true, " DEFAULT VALUES", ErrorCodes::Sqlite},
    {"mariadb", "MariaDB", "`", true, true, true, " () VALUES ()", ErrorCodes::MariaDb},
    {"mysql", "MySQL", "`", true, true, true, " () VALUES ()", ErrorCodes::MariaDb},
    {"postgresql", "PostgreSQL", "\"", true, false, true, " DEFAULT VALUES", ErrorCodes::PostgreSql},
    {"sql server", "Microsoft SQL Server", "\"", true, false, false, " DEFAULT VALUES", ErrorCodes::SqlServer},
}};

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
        break;
    }
    return traits;
}

}  // namespace dbaccess
