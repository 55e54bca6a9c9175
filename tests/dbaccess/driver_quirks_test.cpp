// What the ODBC engine makes of a driver at connect: the server each driver presents and what
// the driver does of its own, and the attributes it adds to the connection for each library.
#include <gtest/gtest.h>

#include "dbaccess/odbc/DriverQuirks.h"

namespace {

using dbaccess::ManyRows;

struct DescriptionCase {
    dbaccess::DriverInfo driver;
    std::string product;
    bool streamsResults;
    bool keepsTransactionOnStatementError;
    ManyRows manyRows;
    std::string identifierQuote;
    std::string insertDefaultsClause;
};

TEST(DriverDescription, EachKnownServerAndDriver) {
    const DescriptionCase cases[] = {
        {{"SQLite", "sqlite3odbc.so", "0.9998", "\""},
         "SQLite",
         true,
         true,
         ManyRows::OneByOne,
         "\"",
         " DEFAULT VALUES"},
        // Connector/ODBC holds whole results in memory before 3.1.17.
        {{"MariaDB", "libmaodbc.so", "03.01.0015", "`"}, "MariaDB", false, true, ManyRows::Array, "`", " () VALUES ()"},
        {{"MariaDB", "libmaodbc.so", "03.01.0017", "`"}, "MariaDB", true, true, ManyRows::Array, "`", " () VALUES ()"},
        {{"MySQL", "libmyodbc8a.so", "08.00.0033", "`"}, "MySQL", true, true, ManyRows::Array, "`", " () VALUES ()"},
        // psqlODBC streams and undoes a refused statement alone in the modes the layer connects
        // it with; with another driver a refused statement aborts the whole transaction.
        {{"PostgreSQL", "psqlodbca.so", "13.02.0000", "\""},
         "PostgreSQL",
         true,
         true,
         ManyRows::MultiRowInsert,
         "\"",
         " DEFAULT VALUES"},
        {{"PostgreSQL", "psqlodbcw.so", "13.02.0000", "\""},
         "PostgreSQL",
         true,
         true,
         ManyRows::MultiRowInsert,
         "\"",
         " DEFAULT VALUES"},
        {{"PostgreSQL", "otherpg.so", "01.00.0000", "\""},
         "PostgreSQL",
         false,
         false,
         ManyRows::MultiRowInsert,
         "\"",
         " DEFAULT VALUES"},
        // SQL Server keeps its transaction after most refused statements (the session asks it after
        // each); FreeTDS sends a parameter array in one round trip.
        {{"Microsoft SQL Server", "libtdsodbc.so", "01.03.0017", "\""},
         "Microsoft SQL Server",
         true,
         true,
         ManyRows::Array,
         "\"",
         " DEFAULT VALUES"},
        // A driver whose server quotes no identifiers answers with a blank.
        {{"Other", "other.so", "01.00.0000", " "}, "Other", true, false, ManyRows::OneByOne, "", " DEFAULT VALUES"},
    };
    for (const DescriptionCase& c : cases) {
        SCOPED_TRACE(c.driver.dbmsName + " / " + c.driver.driverName + " " + c.driver.driverVersion);
        const dbaccess::DescribedDriver described = dbaccess::DescribeDriver(c.driver);
        EXPECT_EQ(described.server.product, c.product);
        EXPECT_EQ(described.server.streamsResults, c.streamsResults);
        EXPECT_EQ(described.server.keepsTransactionOnStatementError, c.keepsTransactionOnStatementError);
        EXPECT_EQ(described.quirks.manyRows, c.manyRows);
        EXPECT_EQ(described.server.identifierQuote, c.identifierQuote);
        EXPECT_EQ(described.server.insertDefaultsClause, c.insertDefaultsClause);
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
         {{"UseDeclareFetch", "1"},
          {"Fetch", "100"},
          {"Protocol", "7.4-2"},
          {"ByteaAsLongVarBinary", "1"},
          {"BoolsAsChar", "0"},
          {"UnknownsAsLongVarchar", "1"}}},
        // A fetch size the connection names is kept.
        {odbc + "psqlodbcw.so",
         {{"Fetch", "500"}},
         {{"UseDeclareFetch", "1"},
          {"Protocol", "7.4-2"},
          {"ByteaAsLongVarBinary", "1"},
          {"BoolsAsChar", "0"},
          {"UnknownsAsLongVarchar", "1"}}},
        {odbc + "libtdsodbc.so", {}, {{"Timeout", "60"}}},
    };
    // Default timeouts: 15 s to connect, 60 s for an answer.
    for (const Case& c : cases)
        EXPECT_EQ(dbaccess::ExtraConnectAttributes(c.library, c.given, dbaccess::Timeouts{}), c.added) << c.library;
}

}  // namespace
