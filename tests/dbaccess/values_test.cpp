// Every value kind makes the round trip through append/post and open exactly.
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "dbaccess/Connection.h"
#include "dbaccess/Query.h"
#include "dbaccess/Session.h"
#include "tests/common/TestDatabase.h"
#include "tests/dbaccess/Schema.h"

namespace {

using tests::BackendTest;

// Adds nothing; BackendTest supplies database() and backend().
class ValuesTest : public BackendTest {};

// Every third byte comes from a generator with a fixed seed and the rest stay zero, so zeros run
// through the whole value and it is the same on every run. For size 7, bytes 0, 3 and 6 are set;
// static_cast<char> keeps the generator's low byte.
std::string BinaryWithZeros(size_t size) {
    std::string data(size, '\0');
    std::mt19937 random(42);
    for (size_t i = 0; i < size; i += 3) data[i] = static_cast<char>(random());
    return data;
}

TEST_P(ValuesTest, EveryKindRoundTripsExactly) {
    tests::Exec(database(), tests::ValuesTable(backend()));
    dbaccess::Connection connection;
    tests::Connect(connection, database());

    // Quotes, a backslash and a semicolon test escaping; é and € are 2- and 3-byte UTF-8. The 4500
    // x's make the text long.
    const std::string text =
        std::string("quote ' double \" backslash \\ semicolon ; UTF-8 \xC3\xA9\xE2\x82\xAC ") + std::string(4500, 'x');
    // 3 MiB of binary data with zeros throughout.
    const std::string blob = BinaryWithZeros(3 * 1024 * 1024);
    const support::TDateTime stamp = support::EncodeDateTime({2024, 3, 5, 14, 7, 9, 0});

    dbaccess::Query dest(&connection);
    // The always-false filter opens an empty result that still has the table's columns, so append
    // can fill a new row.
    dest.setSql("select * from vals where 1=0");
    dest.open();
    EXPECT_TRUE(dest.eof());
    dest.append();
    dest.fieldByName("id").setInteger(1);
    dest.fieldByName("i").setInteger(-2147483647);
    dest.fieldByName("big").setInteger(9007199254740993LL);  // not representable as a double
    // Given as text. It is read back below as Currency units 12345678901500, which is the value
    // times 10,000.
    dest.fieldByName("amount").setString("1234567890.15");
    dest.fieldByName("f").setFloat(0.1);
    dest.fieldByName("s").setString("O'Brien");
    dest.fieldByName("t").setString(text);
    dest.fieldByName("b").setString(blob);
    dest.fieldByName("dt").setDateTime(stamp);
    dest.post();
    dest.append();
    dest.fieldByName("id").setInteger(2);  // everything else stays null
    dest.post();
    dest.close();

    dbaccess::Query source(&connection);
    source.setSql("select * from vals order by id");
    source.open();
    ASSERT_FALSE(source.eof());
    // Looks up "I" for the column created as i: the test expects fieldByName to match without
    // regard to case.
    EXPECT_EQ(source.fieldByName("I").asInteger(), -2147483647);
    EXPECT_EQ(source.fieldByName("big").asInt64(), 9007199254740993LL);
    EXPECT_EQ(source.fieldByName("amount").asCurrency(), support::Currency::fromUnits(12345678901500LL));
    EXPECT_EQ(source.fieldByName("f").asFloat(), 0.1);
    EXPECT_EQ(source.fieldByName("s").asString(), "O'Brien");
    EXPECT_EQ(source.fieldByName("t").asString(), text);
    EXPECT_EQ(source.fieldByName("b").asString(), blob);
    // Compared as formatted text, to the second.
    EXPECT_EQ(support::FormatDbDateTime(source.fieldByName("dt").asDateTime()), "2024-03-05 14:07:09");
    source.next();
    ASSERT_FALSE(source.eof());
    for (const char* name : {"i", "big", "amount", "f", "s", "t", "b", "dt"}) {
        EXPECT_TRUE(source.fieldByName(name).isNull()) << name;
    }
    // Null fields read as the empty string, 0 and 0.0.
    EXPECT_EQ(source.fieldByName("s").asString(), "");
    EXPECT_EQ(source.fieldByName("i").asInteger(), 0);
    EXPECT_EQ(source.fieldByName("f").asFloat(), 0.0);
    source.next();
    EXPECT_TRUE(source.eof());
}

// Short and empty binary values too (SQLite's are read through the driver's hex text form).
TEST_P(ValuesTest, ShortAndEmptyBlobsRoundTrip) {
    tests::Exec(database(), "create table blobs (id int primary key, b " + tests::kBlobType.on(backend()) + ")");
    dbaccess::Connection connection;
    tests::Connect(connection, database());
    // An empty value, the two bytes 0x00 and 0xff, plain text, and 70,000 bytes.
    const std::vector<std::string> values = {"", std::string("\0\xff", 2), "plain", std::string(70000, '\x5a')};
    dbaccess::Query dest(&connection);
    dest.setSql("select * from blobs where 1=0");
    dest.open();
    for (size_t i = 0; i < values.size(); ++i) {
        dest.append();
        dest.fieldByName("id").setInteger(static_cast<std::int64_t>(i));
        dest.fieldByName("b").setString(values[i]);
        dest.post();
    }
    dbaccess::Query source(&connection);
    source.setSql("select b from blobs order by id");
    size_t i = 0;
    for (source.open(); !source.eof(); source.next(), ++i) {
        ASSERT_LT(i, values.size());
        // The empty value must come back as an empty value, not as null.
        EXPECT_FALSE(source.field(0).isNull()) << i;
        EXPECT_EQ(source.field(0).asString(), values[i]) << i;
    }
    EXPECT_EQ(i, values.size());
}

// Values at the edges of their kinds: the largest integers and decimals, the largest and
// smallest normal doubles, the first and last moments every server keeps, 4,000-character
// texts of 1- to 4-byte characters, binary values of zero bytes only.
TEST_P(ValuesTest, ValuesAtTheEdgesOfTheirKindsRoundTrip) {
    // SQLite keeps decimals as 8-byte floating point, and its ODBC driver passes doubles as
    // text: both keep 15 significant digits.
    const bool exactNumbers = backend() != tests::Backend::SQLite;
    // Exact back-ends get decimal(38,10). SQLite gets decimal(15,4), 15 digits, matching what it
    // keeps.
    tests::Exec(database(), "create table edges (id int primary key, big bigint, wide decimal(" +
                                std::string(exactNumbers ? "38,10" : "15,4") + "), f double precision, t " +
                                // SQL Server's varchar holds its code page only, and its nvarchar(4000) 4000
                                // UTF-16 units, half as many four-byte characters
                                (backend() == tests::Backend::SQLServer ? "nvarchar(max)" : "varchar(4000)") + ", b " +
                                tests::kBlobType.on(backend()) + ", dt " + tests::kDateTimeType.on(backend()) + ")");
    std::string faces, mixed;
    for (int i = 0; i < 4000; ++i) faces += "\xF0\x9F\x98\x80";                       // U+1F600, four bytes
    for (int i = 0; i < 1000; ++i) mixed += "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // 1 to 4 bytes
    // The integer and fraction digits together fill the precision: 28 + 10 = 38, or 11 + 4 = 15.
    const std::string widest = exactNumbers ? "9999999999999999999999999999.9999999999" : "99999999999.9999";
    const std::string finest = exactNumbers ? "0.0000000001" : "0.0001";
    // For SQLite, 15-digit values just inside the double range, which survive the trip through
    // text.
    const double largest = exactNumbers ? std::numeric_limits<double>::max() : 1.79769313486231e308;
    const double smallest = exactNumbers ? std::numeric_limits<double>::min() : 2.22507385850720e-308;
    struct Row {
        std::int64_t big;
        std::string wide;
        double f;
        std::string text;
        std::string bytes;
        support::DateTimeParts stamp;
    };
    // Row 0 holds each kind's largest value, row 1 its smallest, and row 2 small values and a leap
    // day.
    const std::vector<Row> rows = {
        {std::numeric_limits<std::int64_t>::max(),
         widest,
         largest,
         faces,
         std::string(1000, '\0'),
         {9999, 12, 31, 23, 59, 59, 0}},
        {std::numeric_limits<std::int64_t>::min(),
         "-" + widest,
         -largest,
         mixed,
         std::string(1, '\0'),
         {1000, 1, 1, 0, 0, 0, 0}},
        {-1, finest, smallest, "", std::string(3, '\0'), {2024, 2, 29, 12, 34, 56, 0}},
    };

    dbaccess::Connection connection;
    connection.setConnectionString(database().connectionString());
    connection.open();
    dbaccess::Query dest(&connection);
    dest.setSql("select * from edges where 1=0");
    dest.open();
    for (size_t i = 0; i < rows.size(); ++i) {
        dest.append();
        dest.fieldByName("id").setInteger(static_cast<std::int64_t>(i));
        dest.fieldByName("big").setInteger(rows[i].big);
        dest.fieldByName("wide").setString(rows[i].wide);
        dest.fieldByName("f").setFloat(rows[i].f);
        dest.fieldByName("t").setString(rows[i].text);
        dest.fieldByName("b").setString(rows[i].bytes);
        dest.fieldByName("dt").setDateTime(support::EncodeDateTime(rows[i].stamp));
        dest.post();
    }

    dbaccess::Query source(&connection);
    source.setSql("select * from edges order by id");
    size_t i = 0;
    for (source.open(); !source.eof(); source.next(), ++i) {
        ASSERT_LT(i, rows.size());
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(source.fieldByName("big").asInt64(), rows[i].big);
        EXPECT_EQ(source.fieldByName("wide").asString(), rows[i].wide);
        EXPECT_EQ(source.fieldByName("f").asFloat(), rows[i].f);
        // Compared with ==, so a mismatch prints only the returned length, not 16,000 bytes of
        // text.
        EXPECT_TRUE(source.fieldByName("t").asString() == rows[i].text) << source.fieldByName("t").asString().size();
        EXPECT_FALSE(source.fieldByName("b").isNull());
        EXPECT_EQ(source.fieldByName("b").asString(), rows[i].bytes);
        // Both sides are formatted the same way, so any difference is in the stored moment.
        EXPECT_EQ(support::FormatDbDateTime(source.fieldByName("dt").asDateTime()),
                  support::FormatDbDateTime(support::EncodeDateTime(rows[i].stamp)));
    }
    EXPECT_EQ(i, rows.size());
}

// A decimal of the widest precision, bound as the text it travels as: the text (sign and point
// included) is longer than the precision, which still goes to the driver as it is.
TEST_P(ValuesTest, AWideDecimalIsBoundWithItsOwnPrecision) {
    if (backend() == tests::Backend::SQLite) GTEST_SKIP() << "SQLite keeps decimals as 8-byte floating point";
    tests::Exec(database(), "create table wide (d decimal(38,10))");
    dbaccess::Connection connection;
    tests::Connect(connection, database());
    const std::string widest = "-9999999999999999999999999999.9999999999";
    // widest is 40 characters (sign, 28 digits, point, 10 digits) against precision 38, which is
    // passed unchanged.
    dbaccess::BoundValue value{{dbaccess::FieldType::Decimal, 0, 38, 10}, {}, false};
    value.storage.bytes = widest;

    // Executes through the session directly, with the one bound value, bypassing Query.
    connection.session().execute("insert into wide values (?)", {value});

    dbaccess::Query read(&connection);
    read.setSql("select d from wide");
    read.open();
    EXPECT_EQ(read.field(0).asString(), widest);
}

// A table larger than one fetch block reads every row once, in order.
TEST_P(ValuesTest, ReadsAcrossFetchBlocks) {
    tests::Exec(database(), "create table seq (n int primary key, label varchar(20))");
    dbaccess::Connection connection;
    tests::Connect(connection, database());
    dbaccess::Query dest(&connection);
    dest.setSql("select * from seq where 1=0");
    dest.open();
    // All 2500 inserts go in one transaction, committed below.
    connection.beginTransaction();
    const int rows = 2500;
    for (int n = 0; n < rows; ++n) {
        dest.append();
        dest.fieldByName("n").setInteger(n);
        dest.fieldByName("label").setString("row " + std::to_string(n));
        dest.post();
    }
    connection.commit();

    dbaccess::Query source(&connection);
    source.setSql("select n, label from seq order by n");
    int expected = 0;
    for (source.open(); !source.eof(); source.next(), ++expected) {
        // ASSERT stops at the first row out of order, instead of reporting thousands of failures.
        ASSERT_EQ(source.field(0).asInteger(), expected);
        ASSERT_EQ(source.field(1).asString(), "row " + std::to_string(expected));
    }
    EXPECT_EQ(expected, rows);

    // Whole-table reads (read page by page where the driver cannot stream) see every row once.
    struct Case {
        std::string sql;
        int count;
        long long sum;
    };
    // Sum of 0..2499 = 3,123,750. For the second case: count 1500 + 10 = 1510, and sum 3,123,750 −
    // 499,500 + 45 = 2,624,295.
    for (const Case& c : {Case{"select * from seq", rows, 1LL * rows * (rows - 1) / 2},
                          Case{"select * from seq where n >= 1000 or n < 10", rows - 1000 + 10,
                               1LL * rows * (rows - 1) / 2 - 1000LL * 999 / 2 + 45}}) {
        int count = 0;
        long long sum = 0;
        // The comma operator sets the SQL and then reopens the same Query for each case.
        for (source.setSql(c.sql), source.open(); !source.eof(); source.next(), ++count) {
            sum += source.fieldByName("n").asInteger();
            // Each label must match its own row's n, so rows mixed between blocks fail here.
            ASSERT_EQ(source.fieldByName("label").asString(), "row " + source.fieldByName("n").asString());
        }
        EXPECT_EQ(count, c.count) << c.sql;
        EXPECT_EQ(sum, c.sum) << c.sql;
    }
}

INSTANTIATE_BACKENDS(ValuesTest);

}  // namespace
