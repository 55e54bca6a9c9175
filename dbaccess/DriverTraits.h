#pragma once
// What a connected driver and its server can do and how they behave, learnt once at connect.
// The layer consults this description instead of testing driver names.

#include <string>

#include "dbaccess/ConnectionString.h"

namespace db {

// What the driver manager and the driver say of themselves.
struct DriverIdentity {
    std::string dbmsName;       // the server product, e.g. "MariaDB", "SQLite"
    std::string driverName;     // the driver library, e.g. "libmaodbc.so"
    std::string driverVersion;  // "##.##.####"
    std::string identifierQuote;
};

struct DriverTraits {
    DriverIdentity identity;
    // Quote character for identifiers; empty when the server has none.
    std::string identifierQuote = "\"";
    // False when the driver holds a whole result set in memory: large reads then go page by page.
    bool streamsResults = true;
    // False when a column keeps values of any length whatever its declared size (SQLite), so
    // declared sizes cannot size a fetch buffer.
    bool enforcesDeclaredSizes = true;
    // The driver hands out blobs fastest as its X'..' hex text, which the layer decodes.
    bool blobsAsHexText = false;
    // Each statement is a network round trip and the driver sends a parameter array as one:
    // appended rows are worth writing together.
    bool parameterArraysPayOff = false;
    // Rows written together travel as one INSERT listing them all, not as a parameter array:
    // the server runs an array's rows one statement each, several times slower. A refused
    // INSERT of many rows leaves none of them.
    bool multiRowInserts = false;
    // A refused statement undoes only itself, so rows may be committed in batches inside a
    // transaction without a row error undoing the rows before it.
    bool keepsTransactionOnStatementError = false;
    // Long texts may be compared with "=" to name a row.
    bool comparesLongTexts = true;
    // How an INSERT that assigns no column ends after the table name.
    std::string insertDefaultsClause = " DEFAULT VALUES";
};

DriverTraits DescribeDriver(DriverIdentity identity);

// Attributes a driver needs beside those the data source gives, chosen by the driver library
// that the data source loads: the settings that make it stream results, speak utf8mb4, undo
// a refused statement alone and read bytea as binary.
KeyValues ExtraConnectAttributes(const std::string& driverLibrary, const KeyValues& given);

}  // namespace db
