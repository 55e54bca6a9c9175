#pragma once
// What the ODBC engine knows of the drivers it loads: their families, told by the driver
// library's file name; the attributes each needs to connect the way the layer wants; and,
// once connected, how the driver presents its server and what it does of its own.

#include <string>

#include "dbaccess/ConnectionString.h"
#include "dbaccess/ServerTraits.h"
#include "dbaccess/Session.h"
#include "dbaccess/Timeouts.h"
#include "dbaccess/odbc/Binding.h"

namespace dbaccess {

// The driver families the engine knows: the SQLite driver, MariaDB's and MySQL's
// Connector/ODBC, psqlODBC, FreeTDS.
enum class DriverFamily { Other, Sqlite, MariaDb, PsqlOdbc, FreeTds };
DriverFamily FamilyOfDriver(const std::string& library);

// What a connected driver says of itself and its server (SQLGetInfo).
struct DriverInfo {
    std::string dbmsName;       // the server product, e.g. "MariaDB", "SQLite"
    std::string driverName;     // the driver library, e.g. "libmaodbc.so"
    std::string driverVersion;  // "##.##.####"
    std::string identifierQuote;
};

// What a driver does of its own, beyond what its server does.
struct DriverQuirks {
    // Hands out blobs fastest as its X'..' hex text, which the engine decodes.
    bool blobsAsHexText = false;
    // Its SQLCancel may be called from another thread while a statement runs.
    bool cancelsFromAnotherThread = false;
    // Its query timeout bounds the wait for the server's answer, on the client side (a
    // server-side statement time limit would end long legitimate reads).
    bool queryTimeoutWaitsForAnswer = false;
    // The catalog functions (tables, columns, keys) are given the session's own database as
    // their catalog: without one some drivers (MariaDB's) answer for every database.
    bool namesCatalogInCatalogCalls = true;
    // How it wants parameters described.
    BindStyle bindStyle;
    // Its date and timestamp structures lose values its server keeps (MariaDB's driver makes a
    // zero date NULL): dates and date-times are read as its text.
    bool dateTimesAsText = false;
    // Its server keeps date-times as text, and any other text in a date column (SQLite's driver
    // makes such a text NULL in its structures): date columns are read as the text they hold,
    // as the SQLite engine reads them.
    bool dateTimesAreTexts = false;
    // Why it cannot hand doubles over exactly; empty when it can.
    std::string inexactDoubles;
    // It loads rows in bulk (FreeTDS's bulk copy, where the build has it).
    bool bulkCopy = false;
    // How its statements send many rows: as parameter arrays where the driver sends an array in
    // one round trip, as one INSERT listing the rows where it runs an array row by row.
    ManyRows manyRows = ManyRows::OneByOne;
};

struct DescribedDriver {
    ServerTraits server;  // the server, as this driver presents it
    DriverQuirks quirks;
};
DescribedDriver DescribeDriver(const DriverInfo& info);

// Attributes a driver needs beside those the data source gives, chosen by the driver library
// that the data source loads: the settings that make it stream results, speak utf8mb4, undo a
// refused statement alone, read bytea as binary and wait no longer than the timeouts allow.
KeyValues ExtraConnectAttributes(const std::string& driverLibrary, const KeyValues& given, const Timeouts& timeouts);

// The "Option" flags a MariaDB/MySQL driver is given: the compressed protocol (flag 2048) only
// where the data source asks for it with Compress=1, since image data does not compress and
// the compression costs 3.4 times on reads. Other drivers get the flags as they are.
std::string DriverOptionFlags(const std::string& driverLibrary, const std::string& flags, bool compressionAsked);

}  // namespace dbaccess
