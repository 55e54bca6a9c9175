// What the layer makes of a driver at connect: the description of each driver and server it
// knows, and the attributes it adds to the connection for each driver library.
#include <gtest/gtest.h>

#include "dbaccess/DriverTraits.h"

namespace {

struct DescriptionCase {
    dbaccess::DriverIdentity identity;
    bool streamsResults;
    bool keepsTransactionOnStatementError;
    bool parameterArraysPayOff;
    bool multiRowInserts;
    std::string identifierQuote;
    std::string insertDefaultsClause;
};

TEST(DriverDescription, EachKnownServerAndDriver) {
    const DescriptionCase cases[] = {
        {{"SQLite", "sqlite3odbc.so", "0.9998", "\""}, true, true, false, false, "\"", " DEFAULT VALUES"},
        // Connector/ODBC holds whole results in memory before 3.1.17.
        {{"MariaDB", "libmaodbc.so", "03.01.0015", "`"}, false, true, true, false, "`", " () VALUES ()"},
        {{"MariaDB", "libmaodbc.so", "03.01.0017", "`"}, true, true, true, false, "`", " () VALUES ()"},
        // psqlODBC streams and undoes a refused statement alone in the modes the layer connects
        // it with; with another driver a refused statement aborts the whole transaction.
        {{"PostgreSQL", "psqlodbca.so", "13.02.0000", "\""}, true, true, true, true, "\"", " DEFAULT VALUES"},
        {{"PostgreSQL", "psqlodbcw.so", "13.02.0000", "\""}, true, true, true, true, "\"", " DEFAULT VALUES"},
        {{"PostgreSQL", "otherpg.so", "01.00.0000", "\""}, false, false, true, true, "\"", " DEFAULT VALUES"},
        {{"Microsoft SQL Server", "libtdsodbc.so", "01.03.0017", "\""},
         true,
         false,
         false,
         false,
         "\"",
         " DEFAULT VALUES"},
        // A driver whose server quotes no identifiers answers with a blank.
        {{"Other", "other.so", "01.00.0000", " "}, true, false, false, false, "", " DEFAULT VALUES"},
    };
    for (const DescriptionCase& c : cases) {
        SCOPED_TRACE(c.identity.dbmsName + " / " + c.identity.driverName + " " + c.identity.driverVersion);
        const dbaccess::DriverTraits traits = dbaccess::DescribeDriver(c.identity);
        EXPECT_EQ(traits.streamsResults, c.streamsResults);
        EXPECT_EQ(traits.keepsTransactionOnStatementError, c.keepsTransactionOnStatementError);
        EXPECT_EQ(traits.parameterArraysPayOff, c.parameterArraysPayOff);
        EXPECT_EQ(traits.multiRowInserts, c.multiRowInserts);
        EXPECT_EQ(traits.identifierQuote, c.identifierQuote);
        EXPECT_EQ(traits.insertDefaultsClause, c.insertDefaultsClause);
        EXPECT_EQ(traits.identity.driverName, c.identity.driverName);
    }
}

TEST(DriverDescription, AttributesAddedForEachDriverLibrary) {
    const std::string odbc = "/usr/lib/x86_64-linux-gnu/odbc/";
    struct Case {
        std::string library;
        dbaccess::KeyValues given;
        dbaccess::KeyValues added;
    };
    const Case cases[] = {
        {odbc + "libsqlite3odbc.so", {}, {{"StepAPI", "1"}, {"Timeout", "60000"}}},
        {odbc + "libmaodbc.so",
         {},
         {{"NO_CACHE", "1"},
          {"CHARSET", "utf8mb4"},
          {"CONN_TIMEOUT", "15"},
          {"READ_TIMEOUT", "60"},
          {"WRITE_TIMEOUT", "60"}}},
        {odbc + "libmaodbc.so",
         {{"charset", "latin1"}},
         {{"NO_CACHE", "1"}, {"CONN_TIMEOUT", "15"}, {"READ_TIMEOUT", "60"}, {"WRITE_TIMEOUT", "60"}}},
        {odbc + "psqlodbca.so",
         {},
         {{"UseDeclareFetch", "1"}, {"Fetch", "100"}, {"Protocol", "7.4-2"}, {"ByteaAsLongVarBinary", "1"}}},
        // A fetch size the connection names is kept.
        {odbc + "psqlodbcw.so",
         {{"Fetch", "500"}},
         {{"UseDeclareFetch", "1"}, {"Protocol", "7.4-2"}, {"ByteaAsLongVarBinary", "1"}}},
        {odbc + "libtdsodbc.so", {}, {}},
    };
    // Default timeouts: 15 s to connect, 60 s for an answer.
    for (const Case& c : cases)
        EXPECT_EQ(dbaccess::ExtraConnectAttributes(c.library, c.given, dbaccess::Timeouts{}), c.added) << c.library;
}

}  // namespace
