#include "dbaccess/DriverTraits.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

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
    return extra;
}

std::string DriverOptionFlags(const std::string& driverLibrary, const std::string& flags, bool compressionAsked) {
    constexpr unsigned long kCompressedProtocol = 2048;
    if (!IsMariaDbDriver(driverLibrary) || compressionAsked || flags.empty()) return flags;
    char* end = nullptr;
    const unsigned long value = std::strtoul(flags.c_str(), &end, 10);
    if (*end != '\0') return flags;
    return std::to_string(value & ~kCompressedProtocol);
}

}  // namespace db
