#pragma once
// What a connected driver and its server can do and how they behave, learnt once at connect.
// The layer consults this description instead of testing driver names.

#include <cstddef>
#include <string>

#include "dbaccess/ConnectionString.h"
#include "dbaccess/ErrorKinds.h"
#include "dbaccess/Timeouts.h"

namespace dbaccess {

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
    // The catalog functions (tables, columns, keys) are given the session's own database as
    // their catalog: without one some drivers (MariaDB's) answer for every database.
    bool namesCatalogInCatalogCalls = true;
    // How an INSERT that assigns no column ends after the table name.
    std::string insertDefaultsClause = " DEFAULT VALUES";
    // Whose native error codes the driver reports, to tell what an error means.
    ErrorCodes errorCodes = ErrorCodes::Generic;
    // The largest packet the server accepts, which bounds one statement with its values
    // (MariaDB's max_allowed_packet, asked at connect); 0 when there is no such limit.
    std::size_t maxPacketBytes = 0;
    // The driver's SQLCancel may be called from another thread while a statement runs.
    bool cancelsFromAnotherThread = false;
    // The driver's query timeout bounds the wait for the server's answer, on the client side
    // (a server-side statement time limit would end long legitimate reads).
    bool queryTimeoutWaitsForAnswer = false;
};

// The driver families the layer knows, told by the driver library's file name: the SQLite
// driver, MariaDB's and MySQL's Connector/ODBC, psqlODBC.
enum class DriverFamily { Other, Sqlite, MariaDb, PsqlOdbc };
DriverFamily FamilyOfDriver(const std::string& library);

DriverTraits DescribeDriver(DriverIdentity identity);

// Attributes a driver needs beside those the data source gives, chosen by the driver library
// that the data source loads: the settings that make it stream results, speak utf8mb4, undo a
// refused statement alone, read bytea as binary and wait no longer than the timeouts allow.
KeyValues ExtraConnectAttributes(const std::string& driverLibrary, const KeyValues& given, const Timeouts& timeouts);

// The "Option" flags a MariaDB/MySQL driver is given: the compressed protocol (flag 2048) only
// where the data source asks for it with Compress=1, since image data does not compress and
// the compression costs 3.4 times on reads. Other drivers get the flags as they are.
std::string DriverOptionFlags(const std::string& driverLibrary, const std::string& flags, bool compressionAsked);

}  // namespace dbaccess
