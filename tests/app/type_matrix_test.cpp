// Edge values of every type each back-end has, copied along every pair of back-ends and read
// back on both sides through the server's own SQL (each value rendered as text by the server,
// not read by the converter's readers): the destination must render every value as the source
// does. Then values a destination holds with fewer digits, or cannot hold at all: each such
// value is written and counted, or is a row error naming the column, as README's table says.

#include <gmock/gmock.h>

#include <cmath>
#include <cstdlib>
#include <map>

#include "app/engine/TableLists.h"
#include "tests/app/EngineFixture.h"
#include "tests/common/SqlTypes.h"

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using tests::Backend;

// How two renderings of a value are compared.
enum class Compare {
    Text,    // as they are
    Double,  // as the doubles they denote
    Moment,  // as date-times or times: trailing zero digits of a fraction do not count
    NoCase,  // letter case does not count (uuids: SQL Server writes them in capitals)
};

// A column of the matrix: its type on each back-end, its values (one a row; rows past the
// last value hold NULL), how a value is written as a literal (`{}` stands for it; a value in
// quotes has its quotes doubled) and how the server renders the column `{}` as text.
struct TypeCase {
    const char* column;
    tests::TypeNames type;
    std::vector<const char*> values;
    tests::TypeNames render;
    Compare compare = Compare::Text;
    tests::TypeNames literal = {"'{}'", "'{}'", "'{}'", "'{}'"};
};

constexpr tests::TypeNames kAsText{"CAST({} AS TEXT)", "CAST({} AS CHAR)", "CAST({} AS TEXT)",
                                   "CAST({} AS NVARCHAR(100))"};
constexpr tests::TypeNames kUnquoted{"{}", "{}", "{}", "{}"};

// SQL Server's hex text of a binary value of up to `bytes` bytes, a byte at a time: the same on
// every SQL Server release and on the test server.
std::string SqlServerHex(int bytes) {
    std::string sql = "CASE WHEN {} IS NULL THEN NULL ELSE ";
    for (int k = 1; k <= bytes; ++k) {
        const std::string byte = "CAST(SUBSTRING({}, " + std::to_string(k) + ", 1) AS INT)";
        sql += std::string(k > 1 ? " + " : "") + "CASE WHEN DATALENGTH({}) >= " + std::to_string(k) +
               " THEN SUBSTRING('0123456789ABCDEF', " + byte + " / 16 + 1, 1) + SUBSTRING('0123456789ABCDEF', " + byte +
               " % 16 + 1, 1) ELSE '' END";
    }
    return sql + " END";
}
const std::string kSqlServerHex = SqlServerHex(4);

const TypeCase kTypeCases[] = {
    {"whole", {"INTEGER", "BIGINT", "BIGINT", "BIGINT"}, {"-9223372036854775808", "9223372036854775807", "0"}, kAsText},
    {"unsigned_whole",
     {"TEXT", "BIGINT UNSIGNED", "NUMERIC(20)", "DECIMAL(20)"},
     {"18446744073709551615", "9223372036854775808", "0"},
     kAsText},
    {"real_value",
     {"DOUBLE", "DOUBLE", "DOUBLE PRECISION", "FLOAT"},
     {"0.1", "0.30000000000000004", "-1.7976931348623157e308", "2.2250738585072014e-308", "123456789012345680"},
     {"CASE WHEN {} IS NULL THEN NULL ELSE QUOTE({}) END", "CAST({} AS CHAR)", "CAST({} AS TEXT)",
      "CONVERT(VARCHAR(40), {}, 3)"},
     Compare::Double,
     kUnquoted},
    // SQLite's numeric columns keep fifteen digits: exact decimals live there as text.
    {"amount",
     {"TEXT", "DECIMAL(38,10)", "NUMERIC(38,10)", "DECIMAL(38,10)"},
     {"1234567890123456789012345678.0123456789", "-0.0000000001", "0.0000000000"},
     kAsText},
    {"moment",
     {"DATETIME", "DATETIME(6)", "TIMESTAMP(6)", "DATETIME2(6)"},
     {"0001-01-01 00:00:00", "9999-12-31 23:59:59.999999", "2024-02-29 12:34:56.000001", "1970-01-01 00:00:00.5"},
     {"CAST({} AS TEXT)", "DATE_FORMAT({}, '%Y-%m-%d %H:%i:%s.%f')", "TO_CHAR({}, 'YYYY-MM-DD HH24:MI:SS.US')",
      "CONVERT(VARCHAR(30), {}, 121)"},
     Compare::Moment},
    {"day",
     {"DATE", "DATE", "DATE", "DATE"},
     {"0001-01-01", "9999-12-31", "2024-02-29"},
     {"CAST({} AS TEXT)", "DATE_FORMAT({}, '%Y-%m-%d')", "TO_CHAR({}, 'YYYY-MM-DD')", "CONVERT(VARCHAR(10), {}, 23)"}},
    {"clock",
     {"TIME", "TIME(6)", "TIME(6)", "TIME(6)"},
     {"00:00:00", "23:59:59.999999", "12:00:00.5"},
     {"CAST({} AS TEXT)", "TIME_FORMAT({}, '%H:%i:%s.%f')", "TO_CHAR({}, 'HH24:MI:SS.US')", "CAST({} AS VARCHAR(20))"},
     Compare::Moment},
    {"flag",
     {"BOOLEAN", "BIT(1)", "BOOLEAN", "BIT"},
     {"1", "0"},
     {"CAST({} AS TEXT)", "CAST({} + 0 AS CHAR)", "CAST({}::INTEGER AS TEXT)", "CAST({} AS VARCHAR(1))"},
     Compare::Text,
     {"{}", "{}", "'{}'", "{}"}},
    {"bits",
     {"INTEGER", "BIT(16)", "INTEGER", "INT"},
     {"65535", "43981", "0"},
     {"CAST({} AS TEXT)", "CAST({} + 0 AS CHAR)", "CAST({} AS TEXT)", "CAST({} AS VARCHAR(10))"},
     Compare::Text,
     kUnquoted},
    {"words",
     {"TEXT", "VARCHAR(100) CHARACTER SET utf8mb4", "VARCHAR(100)", "NVARCHAR(100)"},
     {"O'Brien \"quoted\" é ñ 中文 😀", "", " spaces around "},
     {"{}", "{}", "{}", "{}"},
     Compare::Text,
     {"'{}'", "'{}'", "'{}'", "N'{}'"}},
    {"choice",
     {"TEXT", "ENUM('small','large')", "VARCHAR(10)", "NVARCHAR(10)"},
     {"large", "small"},
     {"{}", "CAST({} AS CHAR)", "{}", "{}"}},
    {"choices",
     {"TEXT", "SET('red','green','blue')", "VARCHAR(20)", "NVARCHAR(20)"},
     {"red,blue", ""},
     {"{}", "CAST({} AS CHAR)", "{}", "{}"}},
    {"document",
     {"TEXT", "JSON", "JSON", "NVARCHAR(MAX)"},
     {"{\"a\": [1, 2.50, \"x\"], \"b\": null}"},
     {"{}", "{}", "CAST({} AS TEXT)", "{}"},
     Compare::Text,
     {"'{}'", "'{}'", "'{}'", "N'{}'"}},
    {"identity",
     {"TEXT", "UUID", "UUID", "UNIQUEIDENTIFIER"},
     {"a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"},
     {"{}", "CAST({} AS CHAR)", "CAST({} AS TEXT)", "CAST({} AS VARCHAR(36))"},
     Compare::NoCase},
    {"raw",
     {"BLOB", "VARBINARY(8)", "BYTEA", "VARBINARY(8)"},
     {"00FF7F80", "DEADBEEF", ""},
     {"CASE WHEN {} IS NULL THEN NULL ELSE HEX({}) END", "HEX({})", "UPPER(ENCODE({}, 'hex'))", kSqlServerHex.c_str()},
     Compare::Text,
     {"X'{}'", "X'{}'", "DECODE('{}', 'hex')", "0x{}"}},
};

std::string Replace(std::string text, const std::string& with) {
    for (std::size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at + with.size()))
        text.replace(at, 2, with);
    return text;
}

std::string Literal(const TypeCase& column, Backend backend, const std::string& value) {
    const std::string form = column.literal.on(backend);
    if (form.find("'{}'") == std::string::npos) return Replace(form, value);
    std::string quoted;
    for (char c : value) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return Replace(form, quoted);
}

std::size_t RowCount() {
    std::size_t rows = 0;
    for (const TypeCase& column : kTypeCases) rows = std::max(rows, column.values.size());
    return rows + 1;  // and a row of nulls
}

std::string CreateMatrix(Backend backend) {
    std::string sql = "CREATE TABLE cameras (id INTEGER";
    for (const TypeCase& column : kTypeCases) sql += std::string(", ") + column.column + " " + column.type.on(backend);
    return sql + ")";
}

// A rendering as the value it stands for, so that equal values compare equal.
std::string Normalized(std::string text, Compare compare) {
    switch (compare) {
        case Compare::Text: return text;
        case Compare::Double: {
            if (text == "<null>") return text;
            char buffer[40];
            std::snprintf(buffer, sizeof buffer, "%.17g", std::strtod(text.c_str(), nullptr));
            return buffer;
        }
        case Compare::Moment: {
            const std::size_t point = text.find('.');
            if (point == std::string::npos) return text;
            const std::size_t last = text.find_last_not_of('0');
            return text.substr(0, last == point ? point : last + 1);
        }
        case Compare::NoCase:
            for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return text;
    }
    return text;
}

// Every column of the matrix as its server renders it, rows in id order, nulls as "<null>".
std::vector<std::vector<std::string>> Rendered(tests::TestDatabase& database) {
    std::string select = "SELECT id";
    for (const TypeCase& column : kTypeCases)
        select += ", " + Replace(column.render.on(database.backend()), column.column) + " AS " + column.column;
    dbaccess::Connection connection;
    tests::Connect(connection, database);
    dbaccess::Query query(&connection);
    query.setSql(select + " FROM cameras ORDER BY id");
    std::vector<std::vector<std::string>> rows;
    for (query.open(); !query.eof(); query.next()) {
        auto& row = rows.emplace_back();
        for (const TypeCase& column : kTypeCases) {
            const dbaccess::Field& field = query.fieldByName(column.column);
            row.push_back(Normalized(field.isNull() ? "<null>" : field.asString(), column.compare));
        }
    }
    return rows;
}

}  // namespace

// One fixture per destination; the sources are the cases.
class TypeMatrixTest : public EngineTest {
protected:
    void checkTheMatrix() {
        createTablesWithCameras(app::kPictera, CreateMatrix);
        fillTheSource();
        const auto source = Rendered(this->source());
        ASSERT_EQ(source.size(), RowCount());
        for (std::size_t c = 0; c < std::size(kTypeCases); ++c)
            for (std::size_t row = 0; row < RowCount(); ++row)
                ASSERT_EQ(source[row][c], expected(kTypeCases[c], row)) << "source " << kTypeCases[c].column;

        const auto result = run(RowByRow());
        ASSERT_EQ(result.errors, 0) << ::testing::PrintToString(progress.lines);
        for (const std::string& line : tableLines("cameras")) EXPECT_THAT(line, Not(HasSubstr("Warning"))) << line;
        const auto copied = Rendered(destination());
        ASSERT_EQ(copied.size(), RowCount());
        for (std::size_t c = 0; c < std::size(kTypeCases); ++c)
            for (std::size_t row = 0; row < RowCount(); ++row)
                EXPECT_EQ(readable(kTypeCases[c], copied[row][c]), readable(kTypeCases[c], source[row][c]))
                    << kTypeCases[c].column << ", row " << row;
    }

private:
    void fillTheSource() {
        for (std::size_t row = 0; row < RowCount(); ++row) {
            std::string sql = "INSERT INTO cameras VALUES (" + std::to_string(row);
            for (const TypeCase& column : kTypeCases)
                sql += ", " + (row < column.values.size() ? Literal(column, backend(), column.values[row]) : "NULL");
            tests::Exec(source(), sql + ")");
        }
    }

    // A value as exactly as the source's reader can get it: the SQLite ODBC driver hands doubles
    // over as text of 15 significant digits.
    std::string readable(const TypeCase& column, const std::string& rendered) const {
        const bool sqliteByOdbc = backend() == Backend::SQLite && engine() == tests::Engine::Odbc;
        if (!sqliteByOdbc || column.compare != Compare::Double || rendered == "<null>") return rendered;
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.15g", std::strtod(rendered.c_str(), nullptr));
        return buffer;
    }

    static std::string expected(const TypeCase& column, std::size_t row) {
        return Normalized(row < column.values.size() ? column.values[row] : "<null>", column.compare);
    }
};

class TypeMatrixIntoSqlite : public DestinationOn<Backend::SQLite, TypeMatrixTest> {};
class TypeMatrixIntoMariaDb : public DestinationOn<Backend::MariaDB, TypeMatrixTest> {};
class TypeMatrixIntoPostgreSql : public DestinationOn<Backend::PostgreSQL, TypeMatrixTest> {};
class TypeMatrixIntoSqlServer : public DestinationOn<Backend::SQLServer, TypeMatrixTest> {};

TEST_P(TypeMatrixIntoSqlite, EveryEdgeValueArrivesAsTheSourceHoldsIt) { checkTheMatrix(); }
TEST_P(TypeMatrixIntoMariaDb, EveryEdgeValueArrivesAsTheSourceHoldsIt) { checkTheMatrix(); }
TEST_P(TypeMatrixIntoPostgreSql, EveryEdgeValueArrivesAsTheSourceHoldsIt) { checkTheMatrix(); }
TEST_P(TypeMatrixIntoSqlServer, EveryEdgeValueArrivesAsTheSourceHoldsIt) { checkTheMatrix(); }
INSTANTIATE_BACKENDS(TypeMatrixIntoSqlite);
INSTANTIATE_BACKENDS(TypeMatrixIntoMariaDb);
INSTANTIATE_BACKENDS(TypeMatrixIntoPostgreSql);
INSTANTIATE_BACKENDS(TypeMatrixIntoSqlServer);

namespace {

// A value a destination holds with fewer digits, or not at all: the line the copy gives for it
// (a warning, or the start of a row error), and, for a value written, a condition the
// destination's row then meets.
struct EdgeCase {
    Backend source;
    const char* column;
    const char* sourceType;
    const char* literal;
    Backend destination;
    const char* destinationType;
    const char* line;
    const char* arrivedAs = nullptr;  // nullptr: the row is refused
};

const EdgeCase kEdgeCases[] = {
    {Backend::MariaDB, "zero_date", "DATETIME(6)", "'0000-00-00 00:00:00'", Backend::SQLServer, "DATETIME2(6)",
     "The zero date '0000-00-00 00:00:00' cannot be stored in field 'zero_date'"},
    {Backend::MariaDB, "fraction", "DATETIME(6)", "'2024-05-06 07:08:09.123456'", Backend::SQLServer, "DATETIME",
     "Warning: cameras.fraction: 1 values rounded to the destination's precision (milliseconds)",
     "fraction = '2024-05-06 07:08:09.123'"},
    {Backend::MariaDB, "wide_bits", "BIT(64)", "18446744073709551615", Backend::SQLServer, "DECIMAL(20)", nullptr,
     "wide_bits = 18446744073709551615"},
    {Backend::MariaDB, "long_time", "TIME", "'100:00:00'", Backend::PostgreSQL, "TIME",
     "The time '100:00:00' cannot be stored in field 'long_time', which holds times of day"},
    {Backend::MariaDB, "long_time", "TIME", "'-100:00:00'", Backend::SQLite, "TIME", nullptr,
     "long_time = '-100:00:00'"},
    {Backend::MariaDB, "long_decimal", "DECIMAL(38,10)", "1234567890123456789012345678.0123456789", Backend::SQLite,
     "DECIMAL(38,10)",
     "Warning: cameras.long_decimal: 1 values rounded to the destination's precision (15 significant "
     "digits)",
     "long_decimal > 1.23456789012345e27"},
    {Backend::MariaDB, "unsigned_max", "BIGINT UNSIGNED", "18446744073709551615", Backend::SQLite, "INTEGER",
     "'18446744073709551615' is not a valid integer value for field 'unsigned_max'"},
    {Backend::PostgreSQL, "nan", "DOUBLE PRECISION", "'NaN'", Backend::MariaDB, "DOUBLE",
     "The value 'NaN' cannot be stored in field 'nan'"},
    {Backend::PostgreSQL, "infinity", "DOUBLE PRECISION", "'Infinity'", Backend::MariaDB, "DOUBLE",
     "The value 'Infinity' cannot be stored in field 'infinity'"},
    {Backend::PostgreSQL, "minus_infinity", "DOUBLE PRECISION", "'-Infinity'", Backend::SQLServer, "FLOAT",
     "The value '-Infinity' cannot be stored in field 'minus_infinity'"},
    {Backend::PostgreSQL, "before_1753", "TIMESTAMP", "'1600-01-01 00:00:00'", Backend::SQLServer, "DATETIME",
     "The value '1600-01-01 00:00:00' cannot be stored in field 'before_1753', a datetime from 1753-01-01 to "
     "9999-12-31"},
    {Backend::PostgreSQL, "nan", "DOUBLE PRECISION", "'NaN'", Backend::SQLite, "REAL",
     "The value 'NaN' cannot be stored in field 'nan'"},
    {Backend::PostgreSQL, "infinity", "DOUBLE PRECISION", "'Infinity'", Backend::SQLite, "REAL", nullptr,
     "infinity > 1e308"},
};

}  // namespace

// The cases from the test's source back-end into its destination's, each in its own row.
class EdgeValueTest : public EngineTest {
protected:
    void checkTheEdges() {
        std::vector<EdgeCase> cases;
        for (const EdgeCase& edge : kEdgeCases)
            if (edge.source == backend() && edge.destination == destinationBackend()) cases.push_back(edge);
        if (cases.empty()) {
            GTEST_SKIP() << "no edge case from this back-end into this one";
        }

        createTables(app::kPictera);
        std::string sourceColumns, destinationColumns;
        for (const EdgeCase& edge : cases) {
            sourceColumns += std::string(", ") + edge.column + " " + edge.sourceType;
            destinationColumns += std::string(", ") + edge.column + " " + edge.destinationType;
        }
        for (tests::TestDatabase* database : {&source(), &destination()}) tests::Exec(*database, "DROP TABLE cameras");
        tests::Exec(source(), "CREATE TABLE cameras (id INTEGER" + sourceColumns + ")");
        tests::Exec(destination(), "CREATE TABLE cameras (id INTEGER" + destinationColumns + ")");
        // MariaDB keeps zero dates where its sql_mode allows them.
        const std::string insert = backend() == Backend::MariaDB ? "SET STATEMENT sql_mode = '' FOR INSERT" : "INSERT";
        for (std::size_t i = 0; i < cases.size(); ++i)
            tests::Exec(source(), insert + " INTO cameras (id, " + cases[i].column + ") VALUES (" + std::to_string(i) +
                                      ", " + cases[i].literal + ")");

        const auto result = run(RowByRow());
        const auto lines = tableLines("cameras");
        long long refused = 0;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const EdgeCase& edge = cases[i];
            const std::string row = "id = " + std::to_string(i);
            if (edge.line) {
                EXPECT_THAT(lines, Contains(HasSubstr(edge.line))) << edge.column;
            }
            if (edge.arrivedAs) {
                EXPECT_EQ(countRows(destination(), "cameras", row + " AND " + edge.arrivedAs), 1) << edge.column;
            } else {
                EXPECT_EQ(countRows(destination(), "cameras", row), 0) << edge.column;
                ++refused;
            }
        }
        EXPECT_EQ(result.errors, refused) << ::testing::PrintToString(lines);
    }
};

class EdgeValuesIntoSqlite : public DestinationOn<Backend::SQLite, EdgeValueTest> {};
class EdgeValuesIntoMariaDb : public DestinationOn<Backend::MariaDB, EdgeValueTest> {};
class EdgeValuesIntoPostgreSql : public DestinationOn<Backend::PostgreSQL, EdgeValueTest> {};
class EdgeValuesIntoSqlServer : public DestinationOn<Backend::SQLServer, EdgeValueTest> {};

TEST_P(EdgeValuesIntoSqlite, EachValueIsWrittenAndCountedOrARowError) { checkTheEdges(); }
TEST_P(EdgeValuesIntoMariaDb, EachValueIsWrittenAndCountedOrARowError) { checkTheEdges(); }
TEST_P(EdgeValuesIntoPostgreSql, EachValueIsWrittenAndCountedOrARowError) { checkTheEdges(); }
TEST_P(EdgeValuesIntoSqlServer, EachValueIsWrittenAndCountedOrARowError) { checkTheEdges(); }
INSTANTIATE_BACKENDS(EdgeValuesIntoSqlite);
INSTANTIATE_BACKENDS(EdgeValuesIntoMariaDb);
INSTANTIATE_BACKENDS(EdgeValuesIntoPostgreSql);
INSTANTIATE_BACKENDS(EdgeValuesIntoSqlServer);
