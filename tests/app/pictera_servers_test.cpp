// The nine Pictera tables copied between servers of different kinds, each side's tables in its
// own types (PostgreSQL: bytea, timestamp, double precision, numeric, text and varchar; SQL
// Server: varbinary(max), datetime2, float, nvarchar): into SQL Server from MariaDB, out of it
// into SQLite, MariaDB and PostgreSQL, and MariaDB -> PostgreSQL -> SQLite. Every row arrives
// exactly, every table verifies.

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "app/engine/CanonicalValue.h"
#include "app/engine/TableLists.h"
#include "dbaccess/Param.h"
#include "tests/app/EngineFixture.h"
#include "tests/common/SqlTypes.h"

namespace {

// Each kind picks a set of declared types in TypesOf and a generator in SourceValue, so one value
// of a kind is written through a different column type on each back-end.
enum class Kind { Key, Integer, Moment, Real, Amount, ShortText, Code, LongText, Blob };

// Returns one type name per back-end; TypeNames::on picks the name for a database's back-end in
// createTables. Moment, Real, LongText and Blob take their sets from tests::, so those kinds
// differ most between servers.
tests::TypeNames TypesOf(Kind kind) {
    switch (kind) {
        case Kind::Key: return {"BIGINT", "BIGINT", "BIGINT", "BIGINT"};
        case Kind::Integer: return {"INTEGER", "INTEGER", "INTEGER", "INTEGER"};
        case Kind::Moment: return tests::kDateTimeType;
        case Kind::Real: return tests::kDoubleType;
        case Kind::Amount: return {"DECIMAL(12,2)", "DECIMAL(12,2)", "NUMERIC(12,2)", "DECIMAL(12,2)"};
        case Kind::ShortText: return {"VARCHAR(40)", "VARCHAR(40)", "VARCHAR(40)", "NVARCHAR(40)"};
        case Kind::Code: return {"CHAR(32)", "CHAR(32)", "CHAR(32)", "CHAR(32)"};
        case Kind::LongText: return tests::kLongTextType;
        case Kind::Blob: return tests::kBlobType;
    }
    // Reached only if `kind` holds a value outside the enumerators; an empty set would then give
    // an empty type in CREATE TABLE.
    return {};
}

// `name` is used three ways: in CREATE TABLE, to find the field in Rows, and by position for the
// INSERT markers. A table's vector order is therefore the column order on both sides.
struct Column {
    const char* name;
    Kind kind;
};

// images as the capture software writes it; the other tables with a value of each kind.
const std::vector<Column> kImageColumns = {
    {"capture_seq_nbr", Kind::Key}, {"camera_id", Kind::Integer}, {"captured_at", Kind::Moment},
    {"width", Kind::Integer},       {"height", Kind::Integer},    {"format", Kind::ShortText},
    {"file_size", Kind::Integer},   {"checksum", Kind::Code},     {"exposure_ms", Kind::Real},
    {"image_data", Kind::Blob},     {"caption", Kind::LongText}};

// Batch tables key on capture_seq_nbr and the others on id, so the key column matches what
// IsBatchTable reports for the table.
std::vector<Column> OtherColumns(const std::string& table) {
    return {{app::IsBatchTable(table) ? "capture_seq_nbr" : "id", Kind::Key},
            {"note", Kind::ShortText},
            {"amount", Kind::Amount},
            {"noted_at", Kind::Moment},
            {"rate", Kind::Real},
            {"remarks", Kind::LongText},
            {"attachment", Kind::Blob}};
}

// createTables, fillSource and Rows all take their layout from here, so the tables created, the
// values inserted and the columns compared always agree.
std::vector<Column> ColumnsOf(const std::string& table) {
    return table == "images" ? kImageColumns : OtherColumns(table);
}

// Keeps only the low eight bits of each generator output. Blob bytes are the only draws from
// `random`, so the bytes of any one blob depend on how many blobs came before it.
std::string RandomBytes(std::mt19937& random, std::size_t size) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xff);
    return bytes;
}

// The month is 1 + n % 12 and the day is 1 + n % 28, so every date exists in every month. For n =
// 13 this gives month 2, day 14 and time 13:13:31.
std::string Moment(long long n) {
    char text[32];
    std::snprintf(text, sizeof text, "2024-%02lld-%02lld %02lld:%02lld:%02lld", 1 + n % 12, 1 + n % 28, n % 24, n % 60,
                  n * 7 % 60);
    return text;
}

// A value for each kind of column in row `n`; every seventh row leaves its values null.
dbaccess::Param SourceValue(const Column& column, long long n, std::mt19937& random) {
    // Rows 3, 10, 17 and so on null every column but the key. The key keeps n so rows stay
    // distinct; only fillSource's two extra rows lose it.
    if (column.kind != Kind::Key && n % 7 == 3) return dbaccess::Param::null();
    switch (column.kind) {
        case Kind::Key: return dbaccess::Param::integer(n);
        // Stays between 0 and 4095.
        case Kind::Integer: return dbaccess::Param::integer(n * 37 % 4096);
        case Kind::Moment: return dbaccess::Param::text(Moment(n));
        // Always a whole number of eighths, which a double holds exactly, so the value survives a
        // float column on every side without rounding.
        case Kind::Real: return dbaccess::Param::floating(2.5 + static_cast<double>(n) / 8);
        case Kind::Amount:
            // Sent as text, so no binary rounding reaches DECIMAL(12,2). For n = 1 it gives
            // "-48766.11". The fraction is always 10 to 99, so there are two digits and no loss at
            // scale 2.
            return dbaccess::Param::text(std::to_string(n * 1234 - 50000) + "." + std::to_string(10 + n % 90));
        // Odd rows get an apostrophe and a multi-byte UTF-8 sequence; even rows get plain ASCII.
        case Kind::ShortText: return dbaccess::Param::text(n % 2 ? "O'Brien \xE2\x82\xAC" : "JPEG");
        // Exactly the column's 32 characters, so CHAR padding never changes the value. The letter
        // cycles with n % 26.
        case Kind::Code: return dbaccess::Param::text(std::string(32, static_cast<char>('a' + n % 26)));
        case Kind::LongText: {
            std::string text;
            // Two hundred lines, each with a four-byte UTF-8 sequence, double quotes and a
            // newline. That is several kilobytes, the same in every row.
            for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + " \xF0\x9F\x93\xB7 \"caption\";\n";
            return dbaccess::Param::text(text);
        }
        // Blobs fall through to the size choice below the switch.
        case Kind::Blob: break;
    }
    // One large image among small ones; a blob of zero bytes only.
    if (n == 250) return dbaccess::Param::bytes(RandomBytes(random, 2 * 1024 * 1024));
    if (n == 251) return dbaccess::Param::bytes(std::string(1000, '\0'));
    // Every other blob is 1024 random bytes.
    return dbaccess::Param::bytes(RandomBytes(random, 1024));
}

}  // namespace

// The source's back-end is the test parameter; the destination is the fixture's.
class PicteraAcrossServersTest : public EngineTest {
protected:
    // Both databases get every table, each declared in its own back-end's types, which is what
    // makes every copy cross types.
    void createTables() {
        for (std::string_view entry : app::TableListFor(app::kPictera)) {
            const std::string table(entry);
            for (tests::TestDatabase* database : {&source(), &destination()}) {
                std::string sql = "CREATE TABLE " + table + " (";
                for (const Column& column : ColumnsOf(table))
                    sql += std::string(column.name) + " " + TypesOf(column.kind).on(database->backend()) + ",";
                // Overwrites the comma after the last column; this relies on every table having at
                // least one column.
                sql.back() = ')';
                tests::Exec(*database, sql);
            }
        }
    }

    // images holds `imageRows` rows over three key windows and two rows with a null key; the
    // other tables 20 rows each.
    void fillSource(long long imageRows) {
        // A single connection to the source. The generator is seeded with 7, so each run writes
        // the same bytes.
        dbaccess::Connection connection;
        connection.setConnectionString(source().connectionString());
        connection.open();
        std::mt19937 random(7);
        for (std::string_view entry : app::TableListFor(app::kPictera)) {
            const std::string table(entry);
            const std::vector<Column> columns = ColumnsOf(table);
            std::string markers;
            // One marker per column, e.g. "?,?,?,?,?,?,?" for the seven columns of a non-image
            // table.
            for (std::size_t i = 0; i < columns.size(); ++i) markers += i ? ",?" : "?";
            dbaccess::Query insert(&connection);
            insert.setSql("INSERT INTO " + table + " VALUES (" + markers + ")");
            const long long rows = table == "images" ? imageRows : 20;
            // One transaction per table, committed after its last row.
            connection.beginTransaction();
            // Runs to rows + 2: images gets 1202 rows and the others 22. The two extra rows fall
            // on n % 7 of 4 and 5 for images (1201, 1202) and 0 and 1 for the others (21, 22), so
            // they keep their values but have no key.
            for (long long n = 1; n <= rows + 2; ++n) {
                std::vector<dbaccess::Param> values;
                for (const Column& column : columns) values.push_back(SourceValue(column, n, random));
                if (n > rows) values[0] = dbaccess::Param::null();
                insert.setParams(std::move(values));
                insert.execSql();
            }
            connection.commit();
        }
    }

    // Every row of a table in canonical text, nulls as "<null>", sorted.
    static std::vector<std::vector<std::string>> Rows(tests::TestDatabase& database, const std::string& table) {
        // Opens its own connection, so it works the same for the source and the destination.
        dbaccess::Connection connection;
        connection.setConnectionString(database.connectionString());
        connection.open();
        dbaccess::Query query(&connection);
        query.setSql("SELECT * FROM " + table);
        std::vector<std::vector<std::string>> rows;
        for (query.open(); !query.eof(); query.next()) {
            auto& row = rows.emplace_back();
            for (const Column& column : ColumnsOf(table)) {
                // Looked up by name, so the server's order for SELECT * does not matter.
                const dbaccess::Field& field = query.fieldByName(column.name);
                // Canonical text gives one form per value on every back-end, so source and
                // destination rows compare as plain strings.
                row.push_back(field.isNull() ? "<null>" : app::CanonicalText(field));
            }
        }
        // Sorted because SELECT has no ORDER BY and the null-key rows have no key to order them.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    void expectEveryTableArrivesExactlyAndVerifies() {
        createTables();
        fillSource(1200);

        const auto result = run(app::RunOptions{.verify = true});

        // Stops before the per-table checks when any row failed, and prints the run's lines.
        ASSERT_EQ(result.errors, 0) << ::testing::PrintToString(progress.lines);
        for (std::string_view entry : app::TableListFor(app::kPictera)) {
            const std::string table(entry);
            // The fillSource counts plus the two null-key rows: 1200 + 2 and 20 + 2.
            const long long rows = table == "images" ? 1202 : 22;
            // The last line each table prints must be the verification line for its full count.
            EXPECT_EQ(tableLines(table).back(), verifiedLine(rows));
            const auto copied = Rows(destination(), table);
            EXPECT_EQ(copied.size(), static_cast<std::size_t>(rows)) << table;
            // Equal sorted rows mean each value arrived unchanged through the destination's types.
            EXPECT_TRUE(copied == Rows(source(), table)) << table;
        }
        // The null keys must arrive as nulls, neither dropped nor given a key.
        EXPECT_EQ(countRows(destination(), "images", "capture_seq_nbr IS NULL"), 2);
    }
};

using PicteraIntoSqlite = DestinationOn<tests::Backend::SQLite, PicteraAcrossServersTest>;
using PicteraIntoMariaDb = DestinationOn<tests::Backend::MariaDB, PicteraAcrossServersTest>;
using PicteraIntoPostgreSql = DestinationOn<tests::Backend::PostgreSQL, PicteraAcrossServersTest>;
using PicteraIntoSqlServer = DestinationOn<tests::Backend::SQLServer, PicteraAcrossServersTest>;

TEST_P(PicteraIntoSqlite, EveryTableArrivesExactlyAndVerifies) { expectEveryTableArrivesExactlyAndVerifies(); }
TEST_P(PicteraIntoMariaDb, EveryTableArrivesExactlyAndVerifies) { expectEveryTableArrivesExactlyAndVerifies(); }
TEST_P(PicteraIntoPostgreSql, EveryTableArrivesExactlyAndVerifies) { expectEveryTableArrivesExactlyAndVerifies(); }
TEST_P(PicteraIntoSqlServer, EveryTableArrivesExactlyAndVerifies) { expectEveryTableArrivesExactlyAndVerifies(); }

namespace {

// MariaDB is read with the Native engine, the other two servers through ODBC.
const tests::Target kMariaDb{tests::Backend::MariaDB, tests::Engine::Native};
const tests::Target kPostgreSql{tests::Backend::PostgreSQL, tests::Engine::Odbc};
const tests::Target kSqlServer{tests::Backend::SQLServer, tests::Engine::Odbc};
// Names each instance "From" plus the source target's name.
std::string SourceName(const ::testing::TestParamInfo<tests::Target>& info) {
    return "From" + tests::TargetName(info.param);
}

}  // namespace

// Six pairs in all: into SQLite from PostgreSQL and SQL Server, into MariaDB from SQL Server, into
// PostgreSQL from MariaDB and SQL Server, and into SQL Server from MariaDB.
INSTANTIATE_TEST_SUITE_P(Servers, PicteraIntoSqlite, ::testing::Values(kPostgreSql, kSqlServer), SourceName);
INSTANTIATE_TEST_SUITE_P(Servers, PicteraIntoMariaDb, ::testing::Values(kSqlServer), SourceName);
INSTANTIATE_TEST_SUITE_P(Servers, PicteraIntoPostgreSql, ::testing::Values(kMariaDb, kSqlServer), SourceName);
INSTANTIATE_TEST_SUITE_P(Servers, PicteraIntoSqlServer, ::testing::Values(kMariaDb), SourceName);
