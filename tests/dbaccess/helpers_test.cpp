// Connection-string handling, driver options and the field extractor.
#include <gtest/gtest.h>

#include "dbaccess/ConnectionString.h"
#include "dbaccess/RecordHelpers.h"
#include "dbaccess/SelectedTable.h"
#include "dbaccess/odbc/DriverQuirks.h"

namespace {

TEST(ConnectionString, ParsesPlainBracedAndQuotedValues) {
    const dbaccess::KeyValues pairs = dbaccess::ParseConnectionString(
        "Provider=MSDASQL.1;Persist Security Info=True;Option=149505;Data Source=demo;User ID=abc;"
        "Password={p;w}}d};Extra=\"say \"\"hi\"\"\"");
    // Keys match whatever their letter case: "data source" and "OPTION" find "Data Source" and
    // "Option".
    EXPECT_EQ(dbaccess::FindKey(pairs, "data source"), "demo");
    EXPECT_EQ(dbaccess::FindKey(pairs, "OPTION"), "149505");
    EXPECT_EQ(dbaccess::FindKey(pairs, "User ID"), "abc");
    EXPECT_EQ(dbaccess::FindKey(pairs, "Password"), "p;w}d");
    EXPECT_EQ(dbaccess::FindKey(pairs, "Extra"), "say \"hi\"");
    // A key that is absent gives an empty string, the same as an empty value.
    EXPECT_EQ(dbaccess::FindKey(pairs, "Missing"), "");
}

TEST(ConnectionString, QuotingRoundTrips) {
    // The values cover empty text, separators and lone or doubled braces. Each quoted value must
    // come back unchanged without swallowing the UID pair after it.
    for (const std::string value : {"", "plain", "a;b", "}{", "x}}y", "=;{}"}) {
        const dbaccess::KeyValues parsed =
            dbaccess::ParseConnectionString("PWD=" + dbaccess::QuoteOdbcValue(value) + ";UID=u");
        // There must be exactly two pairs: quoting must stop ; and = inside the value from
        // splitting it.
        ASSERT_EQ(parsed.size(), 2u) << value;
        EXPECT_EQ(parsed[0].second, value);
        EXPECT_EQ(parsed[1].second, "u");
    }
}

TEST(ExtractField, FieldsByNumber) {
    struct Case {
        const char* text;
        int number;
        const char* expected;
    };
    // Field numbers count from 1: in "a.b.c", #2 is "b". Zero, a negative number or a number past
    // the end gives "". Empty pieces still count, so ".x" #2 is "x" and "a." #2 is "".
    for (const Case& c : {Case{"a.b", 2, "b"}, Case{"a.b.c", 2, "b"}, Case{"a", 2, ""}, Case{"a.", 2, ""},
                          Case{".x", 2, "x"}, Case{"a.b", 1, "a"}, Case{"a.b", 0, ""}, Case{"a.b", -1, ""},
                          Case{"db.cards", 2, "cards"}, Case{"a.b.c", 3, "c"}, Case{"a.b.c", 4, ""}}) {
        EXPECT_EQ(dbaccess::ExtractField(c.text, c.number, '.'), c.expected) << c.text << " #" << c.number;
    }
}

// The MariaDB driver's compressed protocol (flag 2048) stays off unless asked for; other
// drivers and flags are left as they are.
TEST(DriverOptionFlags, CompressionOnlyWhereAskedFor) {
    struct Case {
        const char* library;
        const char* flags;
        bool asked;
        const char* expected;
    };
    // 149505 has the 2048 bit set, and when compression is not asked for it is cleared: 149505 -
    // 2048 = 147457. "3" lacks the bit and is unchanged, "fast" is not a number and passes
    // through, and libtdsodbc is not touched.
    for (const Case& c : {Case{"/usr/lib/odbc/libmaodbc.so", "149505", false, "147457"},
                          Case{"/usr/lib/odbc/libmaodbc.so", "149505", true, "149505"},
                          Case{"/usr/lib/odbc/libmaodbc.so", "3", false, "3"},
                          Case{"/usr/lib/odbc/libmaodbc.so", "fast", false, "fast"},
                          Case{"/usr/lib/odbc/libtdsodbc.so", "149505", false, "149505"}})
        EXPECT_EQ(dbaccess::DriverOptionFlags(c.library, c.flags, c.asked), c.expected) << c.library << " " << c.flags;
}

// The table a row set writes to where the driver names none: the one table of its SELECT.
TEST(SelectedTable, TheOneTableOfASelect) {
    // Only a SELECT over a single table gives a name, and bracketed or quoted names keep their
    // quotes. Joins, comma lists, subqueries in FROM, unions, a select without FROM and non-SELECT
    // statements give "". A "from" inside string literals or nested selects is ignored.
    const std::pair<const char*, const char*> cases[] = {
        {"select * from devices where dev_id = 'a'", "devices"},
        {"SELECT dev_id, name FROM dbo.devices WHERE x = ? ORDER BY 1", "dbo.devices"},
        {"select * from [cassette counts] c where c.id = 1", "[cassette counts]"},
        {"select * from \"t\" as x", "\"t\""},
        {"select 'from other' as f, (select max(id) from b) from a where s = 'x from y'", "a"},
        {"select * from bill_counts\nwhere id = (select max(id) from bill_counts)", "bill_counts"},
        {"select * from a, b", ""},
        {"select * from a join b on a.id = b.id", ""},
        {"select * from (select * from a) s", ""},
        {"select * from a union select * from b", ""},
        {"select 1", ""},
        {"delete from a", ""},
    };
    for (const auto& [sql, table] : cases) EXPECT_EQ(dbaccess::SelectedTable(sql), table) << sql;
}

}  // namespace
