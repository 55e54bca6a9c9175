// Destination tables made like the source's (--create-tables, --print-ddl): each source type
// to each destination's own, and the nine Pictera tables of a MariaDB source made in empty
// SQLite, MariaDB, PostgreSQL and SQL Server databases, copied and verified; the printed
// statements run by hand, then the copy; a column no type maps refused before anything changes,
// then mapped by the operator's rule.

#include <gmock/gmock.h>

#include <sstream>

#include "app/cli/PrintDdl.h"
#include "app/engine/DestinationTypes.h"
#include "app/engine/TableLists.h"
#include "dbaccess/ColumnCatalog.h"
#include "dbaccess/Names.h"
#include "tests/app/EngineFixture.h"

namespace {

// The name the mapping expects for SQL Server, used both as a case's source and as the fourth
// destination, so both sides must spell it the same way.
constexpr const char* kSqlServer = "Microsoft SQL Server";
// Stands for "no type": `DestinationType` returns an empty optional when a column has no
// counterpart, and `value_or(kNone)` turns that into this text so one comparison covers mapped and
// refused columns alike.
constexpr const char* kNone = "<none>";

// Builds a catalog column the way a driver would describe it: `type` is the bare type name and
// `declared` the full declaration. Length, precision, scale and fraction digits stay unset unless
// a case gives them.
dbaccess::CatalogColumn Column(std::string type, std::string declared, std::optional<long long> length = {},
                               std::optional<int> precision = {}, std::optional<int> scale = {},
                               std::optional<int> fraction = {}) {
    dbaccess::CatalogColumn column;
    column.type = std::move(type);
    column.declared = std::move(declared);
    // Whether a column is unsigned comes only from the declared text. "bigint(20) unsigned" sets
    // it, while "tinyint(4)" and SQL Server's "tinyint" do not, so a case cannot set it another
    // way.
    column.isUnsigned = column.declared.find("unsigned") != std::string::npos;
    column.length = length;
    column.precision = precision;
    column.scale = scale;
    column.fractionDigits = fraction;
    return column;
}

}  // namespace

// Both the bare type and the declaration drive the result. tinyint(1) becomes BOOLEAN in SQLite,
// while tinyint(4) becomes INTEGER. Unsigned columns widen where the destination lacks an unsigned
// kind: an int unsigned becomes bigint in PostgreSQL and SQL Server, and a bigint unsigned becomes
// numeric(20).
TEST(DestinationTypes, EachSourceTypeBecomesTheDestinationsOwn) {
    struct Case {
        const char* source;
        dbaccess::CatalogColumn column;
        const char* sqlite;
        const char* mariadb;
        const char* postgresql;
        const char* sqlserver;
    };
    // Every case runs with an empty rule list, so only the built-in mapping decides.
    const Case cases[] = {
        {"MariaDB", Column("datetime", "datetime(6)", {}, {}, {}, 6), "DATETIME", "datetime(6)", "timestamp(6)",
         "datetime2(6)"},
        {"MariaDB", Column("timestamp", "timestamp", {}, {}, {}, 0), "DATETIME", "datetime(0)", "timestamp(0)",
         "datetime2(0)"},
        {"MariaDB", Column("bigint", "bigint(20) unsigned"), "INTEGER", "bigint unsigned", "numeric(20)",
         "numeric(20)"},
        {"MariaDB", Column("int", "int(10) unsigned"), "INTEGER", "int unsigned", "bigint", "bigint"},
        {"MariaDB", Column("tinyint", "tinyint(3) unsigned"), "INTEGER", "tinyint unsigned", "smallint", "tinyint"},
        {"MariaDB", Column("tinyint", "tinyint(4)"), "INTEGER", "tinyint", "smallint", "smallint"},
        {"MariaDB", Column("tinyint", "tinyint(1)"), "BOOLEAN", "tinyint(1)", "boolean", "bit"},
        {"MariaDB", Column("bit", "bit(1)", {}, 1), "BOOLEAN", "tinyint(1)", "boolean", "bit"},
        {"MariaDB", Column("bit", "bit(12)", {}, 12), kNone, "bit(12)", kNone, kNone},
        {"MariaDB", Column("decimal", "decimal(12,2)", {}, 12, 2), "DECIMAL(12,2)", "decimal(12,2)", "numeric(12,2)",
         "decimal(12,2)"},
        // Beyond a double's digits SQLite keeps the digits as text; beyond 38 SQL Server has none.
        {"MariaDB", Column("decimal", "decimal(40,10)", {}, 40, 10), "TEXT", "decimal(40,10)", "numeric(40,10)", kNone},
        {"MariaDB", Column("float", "float"), "REAL", "float", "real", "real"},
        {"MariaDB", Column("double", "double"), "REAL", "double", "double precision", "float"},
        // MariaDB reads a char without its trailing blanks: a padded char would add them.
        {"MariaDB", Column("char", "char(32)", 32), "VARCHAR(32)", "varchar(32)", "varchar(32)", "nvarchar(32)"},
        {"PostgreSQL", Column("bpchar", "character", 32), "CHAR(32)", "char(32)", "char(32)", "nchar(32)"},
        {"MariaDB", Column("varchar", "varchar(40)", 40), "VARCHAR(40)", "varchar(40)", "varchar(40)", "nvarchar(40)"},
        {"MariaDB", Column("varchar", "varchar(5000)", 5000), "VARCHAR(5000)", "varchar(5000)", "varchar(5000)",
         "nvarchar(max)"},
        {"MariaDB", Column("text", "text", 65535), "TEXT", "text", "text", "nvarchar(max)"},
        {"MariaDB", Column("longtext", "longtext"), "TEXT", "longtext", "text", "nvarchar(max)"},
        {"MariaDB", Column("varbinary", "varbinary(16)", 16), "BLOB", "varbinary(16)", "bytea", "varbinary(16)"},
        {"MariaDB", Column("longblob", "longblob"), "BLOB", "longblob", "bytea", "varbinary(max)"},
        {"MariaDB", Column("date", "date"), "DATE", "date", "date", "date"},
        {"MariaDB", Column("time", "time(3)", {}, {}, {}, 3), "TIME", "time(3)", "time(3)", "time(3)"},
        {"MariaDB", Column("uuid", "uuid"), "TEXT", "uuid", "uuid", "uniqueidentifier"},
        {"MariaDB", Column("enum", "enum('a','b')"), kNone, "enum('a','b')", kNone, kNone},
        {"MariaDB", Column("set", "set('a','b')"), kNone, "set('a','b')", kNone, kNone},
        {"MySQL", Column("json", "json"), "TEXT", "json", "json", "nvarchar(max)"},
        {"PostgreSQL", Column("timestamp", "timestamp without time zone", {}, {}, {}, 6), "DATETIME", "datetime(6)",
         "timestamp(6)", "datetime2(6)"},
        {"PostgreSQL", Column("timestamptz", "timestamp with time zone", {}, {}, {}, 6), kNone, kNone, "timestamptz(6)",
         "datetimeoffset(6)"},
        {"PostgreSQL", Column("numeric", "numeric"), "NUMERIC", kNone, "numeric", kNone},
        {"PostgreSQL", Column("varchar", "character varying"), "TEXT", "longtext", "text", "nvarchar(max)"},
        {"PostgreSQL", Column("bool", "boolean"), "BOOLEAN", "tinyint(1)", "boolean", "bit"},
        {"PostgreSQL", Column("jsonb", "jsonb"), "TEXT", "json", "json", "nvarchar(max)"},
        {kSqlServer, Column("tinyint", "tinyint"), "INTEGER", "tinyint unsigned", "smallint", "tinyint"},
        {kSqlServer, Column("nvarchar", "nvarchar"), "TEXT", "longtext", "text", "nvarchar(max)"},
        {kSqlServer, Column("datetime2", "datetime2", {}, {}, {}, 7), "DATETIME", kNone, kNone, "datetime2(7)"},
        {kSqlServer, Column("datetime", "datetime", {}, {}, {}, 3), "DATETIME", "datetime(3)", "timestamp(3)",
         "datetime2(3)"},
        {kSqlServer, Column("money", "money", {}, 19, 4), "TEXT", "decimal(19,4)", "numeric(19,4)", "decimal(19,4)"},
        {kSqlServer, Column("uniqueidentifier", "uniqueidentifier"), "TEXT", "uuid", "uuid", "uniqueidentifier"},
        {kSqlServer, Column("xml", "xml"), kNone, kNone, kNone, kNone},
        {"SQLite", Column("integer", "integer"), "INTEGER", "bigint", "bigint", "bigint"},
        {"SQLite", Column("datetime", "datetime", {}, {}, {}, {}), "DATETIME", "datetime(6)", "timestamp(6)",
         "datetime2(6)"},
    };
    // Each case expands into four checks, one per destination, against the expected type for that
    // destination.
    for (const Case& c : cases) {
        const std::pair<const char*, const char*> expected[] = {
            {"SQLite", c.sqlite}, {"MariaDB", c.mariadb}, {"PostgreSQL", c.postgresql}, {kSqlServer, c.sqlserver}};
        // The failure message names the source, the declaration and the destination, so a wrong
        // cell can be found among the forty-odd rows.
        for (const auto& [destination, type] : expected)
            EXPECT_EQ(app::DestinationType(c.source, destination, c.column, {}).value_or(kNone), type)
                << c.source << " " << c.column.declared << " into " << destination;
    }
}

// Rules are parsed from "source=destination" text, and a rule that matches a column replaces the
// built-in mapping. Of two rules for the same source type, the later one is applied.
TEST(DestinationTypes, TheOperatorsRulesComeFirstAndTheLastCounts) {
    // Both enum rules match the column, and the test expects the later nvarchar(20) over
    // varchar(64).
    const std::vector<app::TypeRule> rules = {app::ParseTypeRule("enum=varchar(64)"),
                                              app::ParseTypeRule(" TINYINT(1) = smallint "),
                                              app::ParseTypeRule("enum=nvarchar(20)")};
    // The spaces and capitals in " TINYINT(1) = smallint " still match the declared "tinyint(1)".
    EXPECT_EQ(app::DestinationType("MariaDB", kSqlServer, Column("enum", "enum('a')"), rules), "nvarchar(20)");
    EXPECT_EQ(app::DestinationType("MariaDB", "MariaDB", Column("tinyint", "tinyint(1)"), rules), "smallint");
    // tinyint(4) matches no rule, so the built-in tinyint stands, as does int for int(11) into SQL
    // Server below.
    EXPECT_EQ(app::DestinationType("MariaDB", "MariaDB", Column("tinyint", "tinyint(4)"), rules), "tinyint");
    EXPECT_EQ(app::DestinationType("MariaDB", kSqlServer, Column("int", "int(11)"), rules), "int");
    // Each malformed rule throws: text with no '=', an empty source side, an empty destination
    // side, or an empty string.
    for (const char* wrong : {"enum", "=varchar(4)", "enum=", ""})
        EXPECT_THROW(app::ParseTypeRule(wrong), std::invalid_argument) << wrong;
}

namespace {

// The columns of every Pictera table in the MariaDB source beside its key, a value of each
// type the mapping knows: each column's declaration and its value in row `n` as SQL. No uuid:
// PostgreSQL's and SQL Server's drivers read it back in capitals, which the checksum tells
// apart from MariaDB's small letters.
struct SourceColumn {
    // A column name, a space, then the MariaDB type and any constraint, used verbatim in CREATE
    // TABLE. The name is read back as the text before the first space.
    const char* declaration;
    // Returns an SQL expression for row `n` that is pasted unquoted into the INSERT. Text values
    // therefore carry their own quotes, and REPEAT and UNHEX build long and binary values on the
    // server.
    std::string (*value)(long long n);
};

// Adds quotes but escapes nothing, so callers double any apostrophe themselves, as in O''Brien.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }
// Pads to two digits: Two(7) gives "07" and Two(12) gives "12". In the hex strings this keeps each
// byte two characters long for the row numbers used here.
std::string Two(long long n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Values sit where types differ. `counted` starts at 4000000000, above a signed int's 2147483647,
// so only an unsigned int or a wider type holds it. `amount` for row 1 is -48766.11 (1234 − 50000,
// then 10 + 1). `data` repeats 4 bytes 50·n times, so it runs from 200 bytes in row 1 to 4000 in
// row 20. `note` is the only NOT NULL column.
const SourceColumn kSourceColumns[] = {
    {"flag tinyint(1)", [](long long n) { return std::to_string(n % 2); }},
    {"small smallint", [](long long n) { return std::to_string(-3 * n); }},
    {"counted int unsigned", [](long long n) { return std::to_string(4000000000LL + n); }},
    {"big bigint unsigned", [](long long n) { return std::to_string(9000000000000000000LL + n); }},
    {"amount decimal(12,2)",
     [](long long n) { return std::to_string(n * 1234 - 50000) + "." + std::to_string(10 + n % 90); }},
    {"rate double", [](long long n) { return std::to_string(2.5 + static_cast<double>(n) / 8); }},
    {"ratio float", [](long long n) { return std::to_string(1.5 + static_cast<double>(n) / 4); }},
    {"lit bit(1)", [](long long n) { return std::string(n % 2 ? "b'1'" : "b'0'"); }},
    {"made year", [](long long n) { return std::to_string(2000 + n); }},
    {"clock time", [](long long n) { return Quoted("12:34:" + Two(n % 60)); }},
    {"code char(8)", [](long long n) { return Quoted("c" + std::to_string(n)); }},
    {"note varchar(40) NOT NULL", [](long long n) { return Quoted("O''Brien \xE2\x82\xAC " + std::to_string(n)); }},
    {"remarks text", [](long long n) { return Quoted("caption \xF0\x9F\x93\xB7 " + std::to_string(n)); }},
    {"body longtext", [](long long n) { return "REPEAT('line " + std::to_string(n) + "\\n', 300)"; }},
    {"raw varbinary(16)", [](long long n) { return "UNHEX('00FF" + Two(n) + "7F')"; }},
    {"data longblob",
     [](long long n) { return "UNHEX(REPEAT('00FF7F" + Two(n) + "', " + std::to_string(n * 50) + "))"; }},
    {"born date", [](long long n) { return Quoted("2024-02-" + Two(1 + n % 28)); }},
    {"moment datetime", [](long long n) { return Quoted("2024-05-06 07:08:" + Two(n % 60)); }},
    {"stamp datetime(6)", [](long long n) { return Quoted("2023-12-31 23:59:" + Two(n % 60) + ".123456"); }},
};

// Batch tables are keyed by capture_seq_nbr and the rest by id. The same key name goes into both
// the CREATE TABLE and the INSERT's column list, so they agree.
std::string KeyOf(const std::string& table) { return app::IsBatchTable(table) ? "capture_seq_nbr" : "id"; }

// Row `n`'s values after its key; every seventh row leaves the nullable ones null.
std::string SourceValues(long long n) {
    // The result starts with ", " because the caller writes the key value first.
    std::string values;
    for (const SourceColumn& column : kSourceColumns) {
        // A column counts as nullable unless its declaration contains "NOT NULL".
        const bool nullable = std::string_view(column.declaration).find("NOT NULL") == std::string_view::npos;
        // For n = 3, 10 and 17 among rows 1–20, every nullable column is NULL, while `note` keeps
        // its value.
        values += ", " + (nullable && n % 7 == 3 ? "NULL" : column.value(n));
    }
    return values;
}

// Helpers over the engine fixture's `source()`, `destination()`, `run()` and `progress`. The
// aliases below pair it with one destination backend each, and the suite parameter picks the
// source.
class CreateTablesTest : public EngineTest {
protected:
    // The nine tables in the source only, 20 rows each; `extra` adds a column to cameras.
    void createSourceTables(const std::string& extra = "") {
        // Every Pictera table gets the same key and columns. `extra` goes only to cameras and must
        // begin with ", ", since it is appended straight after the last column.
        for (std::string_view entry : app::TableListFor(app::kPictera)) {
            const std::string table(entry);
            const std::string more = table == "cameras" ? extra : "";
            std::string columns = KeyOf(table) + " bigint NOT NULL PRIMARY KEY";
            std::string names = KeyOf(table);
            for (const SourceColumn& column : kSourceColumns) {
                columns += std::string(", ") + column.declaration;
                // Only the listed columns are named, so the extra column is left to its default
                // and the test then fills it with its own UPDATE.
                names += ", " + std::string(column.declaration).substr(0, std::string(column.declaration).find(' '));
            }
            tests::Exec(source(), "CREATE TABLE " + table + " (" + columns + more + ")");
            std::string rows;
            // One INSERT carries all 20 tuples, keyed 1 to 20, which is the count
            // `verifiedLine(20)` expects.
            for (long long n = 1; n <= 20; ++n)
                rows += (n > 1 ? ", (" : "(") + std::to_string(n) + SourceValues(n) + ")";
            tests::Exec(source(), "INSERT INTO " + table + " (" + names + ") VALUES " + rows);
        }
    }

    // The Pictera tables the destination holds.
    std::vector<std::string> destinationTables() {
        // A fresh connection sees the destination as it is now, including tables made by DDL the
        // test ran by hand.
        dbaccess::Connection connection;
        tests::Connect(connection, destination());
        std::vector<std::string> tables;
        // Names are compared with `SameName`, not ==, so a catalog that reports them in other
        // spelling still matches. Tables outside the Pictera list are ignored.
        for (const std::string& name : connection.tableNames())
            for (std::string_view entry : app::TableListFor(app::kPictera))
                if (dbaccess::SameName(name, entry)) tables.push_back(name);
        return tables;
    }

    void expectEveryTableCopiedAndVerified(const app::RunResult& result) {
        // Stops at the first error count and prints the run's progress lines to show why.
        ASSERT_EQ(result.errors, 0) << ::testing::PrintToString(progress.lines);
        // After a verified copy, the last line of each table's output must be the verified line
        // for its 20 rows.
        for (std::string_view entry : app::TableListFor(app::kPictera))
            EXPECT_EQ(tableLines(std::string(entry)).back(), verifiedLine(20)) << entry;
    }

    // The made table has the source's columns in order, their nullability and its key.
    void expectTheSourcesShape(const std::string& table) {
        // Columns are compared by position, so a made table with the right names in another order
        // fails.
        dbaccess::Connection from, to;
        tests::Connect(from, source());
        tests::Connect(to, destination());
        const auto made = dbaccess::DescribeColumns(to, table);
        const auto model = dbaccess::DescribeColumns(from, table);
        ASSERT_EQ(made.size(), model.size());
        for (std::size_t i = 0; i < made.size(); ++i) {
            // Types are not compared here, only names, nullability and key position, because each
            // destination's own types differ from the source's.
            EXPECT_TRUE(dbaccess::SameName(made[i].name, model[i].name)) << made[i].name;
            EXPECT_EQ(made[i].nullable, model[i].nullable) << made[i].name;
            EXPECT_EQ(made[i].keyPosition, model[i].keyPosition) << made[i].name;
        }
    }

    // `PrintDdl`'s return value goes to the caller through `status`, and its refusal text is
    // collected and discarded. Only the statements written to `out` are returned.
    std::vector<std::string> printedStatements(const std::vector<app::TypeRule>& rules, int& status) {
        dbaccess::Connection from, to;
        tests::Connect(from, source());
        tests::Connect(to, destination());
        std::ostringstream out, refusals;
        status = app::PrintDdl(from, to, app::kPictera, rules, out, refusals);
        std::vector<std::string> statements;
        std::string text = out.str();
        // Splits at ";\n" and erases each consumed statement: "A;\nB;\n" gives {"A", "B"}. Text
        // after the last terminator is dropped.
        for (std::size_t end; (end = text.find(";\n")) != std::string::npos; text.erase(0, end + 2))
            statements.push_back(text.substr(0, end));
        return statements;
    }
};

using CreateTablesInSqlite = DestinationOn<tests::Backend::SQLite, CreateTablesTest>;
using CreateTablesInMariaDb = DestinationOn<tests::Backend::MariaDB, CreateTablesTest>;
using CreateTablesInPostgreSql = DestinationOn<tests::Backend::PostgreSQL, CreateTablesTest>;
using CreateTablesInSqlServer = DestinationOn<tests::Backend::SQLServer, CreateTablesTest>;

}  // namespace

// `Suite`'s cases; `column` is a cameras column no type of the destination holds, filled with
// `fill`, `shown` as the refusal names it, `rule` the operator's mapping of it.
#define CREATE_TABLES_CASES(Suite, column, fill, shown, rule)                                                      \
    TEST_P(Suite, MissingTablesAreMadeLikeTheSourcesAndEveryValueVerifies) {                                       \
        createSourceTables();                                                                                      \
        expectEveryTableCopiedAndVerified(run(app::RunOptions{.verify = true, .createTables = true}));             \
        for (std::string_view entry : app::TableListFor(app::kPictera)) expectTheSourcesShape(std::string(entry)); \
    }                                                                                                              \
    TEST_P(Suite, ThePrintedStatementsMakeTheTablesTheCopyNeeds) {                                                 \
        createSourceTables();                                                                                      \
        int status = -1;                                                                                           \
        const std::vector<std::string> statements = printedStatements({}, status);                                 \
        ASSERT_EQ(status, 0);                                                                                      \
        ASSERT_EQ(statements.size(), 9u);                                                                          \
        EXPECT_TRUE(destinationTables().empty()) << "printing changed the destination";                            \
        for (const std::string& statement : statements) tests::Exec(destination(), statement);                     \
        expectEveryTableCopiedAndVerified(run(app::RunOptions{.verify = true}));                                   \
    }                                                                                                              \
    TEST_P(Suite, AColumnNoTypeHoldsIsRefusedBeforeAnythingChangesUnlessARuleMapsIt) {                             \
        createSourceTables(", " column);                                                                           \
        tests::Exec(source(), fill);                                                                               \
        int status = -1;                                                                                           \
        EXPECT_TRUE(printedStatements({}, status).empty());                                                        \
        EXPECT_EQ(status, 4);                                                                                      \
        const app::RunResult refused = run(app::RunOptions{.verify = true, .createTables = true});                 \
        EXPECT_TRUE(refused.refused);                                                                              \
        EXPECT_THAT(progress.lines, ::testing::Contains(::testing::HasSubstr(shown)));                             \
        EXPECT_TRUE(destinationTables().empty());                                                                  \
        const std::vector<app::TypeRule> rules{app::ParseTypeRule(rule)};                                          \
        expectEveryTableCopiedAndVerified(                                                                         \
            run(app::RunOptions{.verify = true, .createTables = true, .typeRules = rules}));                       \
    }

// MariaDB keeps an enum as it is declared; a point has no counterpart anywhere.
CREATE_TABLES_CASES(CreateTablesInSqlite, "mood enum('calm','storm') NULL", "UPDATE cameras SET mood = 'storm'",
                    "cameras.mood (enum('calm','storm'))", "enum=varchar(64)")
CREATE_TABLES_CASES(CreateTablesInMariaDb, "spot point NULL", "UPDATE cameras SET spot = NULL", "cameras.spot (point)",
                    "point=longblob")
CREATE_TABLES_CASES(CreateTablesInPostgreSql, "mood enum('calm','storm') NULL", "UPDATE cameras SET mood = 'storm'",
                    "cameras.mood (enum('calm','storm'))", "enum=varchar(64)")
CREATE_TABLES_CASES(CreateTablesInSqlServer, "mood enum('calm','storm') NULL", "UPDATE cameras SET mood = 'calm'",
                    "cameras.mood (enum('calm','storm'))", "enum=varchar(64)")

namespace {
// Names each instantiation after its source, as "From" followed by the target's name.
std::string SourceName(const ::testing::TestParamInfo<tests::Target>& info) {
    return "From" + tests::TargetName(info.param);
}
// The MariaDB source is read both through the native engine and through ODBC, so every case runs
// once per engine.
const auto kMariaDbSources = ::testing::Values(tests::Target{tests::Backend::MariaDB, tests::Engine::Native},
                                               tests::Target{tests::Backend::MariaDB, tests::Engine::Odbc});
}  // namespace

// The four destination suites share the same two sources, giving each of the three cases eight
// runs in all.
INSTANTIATE_TEST_SUITE_P(Servers, CreateTablesInSqlite, kMariaDbSources, SourceName);
INSTANTIATE_TEST_SUITE_P(Servers, CreateTablesInMariaDb, kMariaDbSources, SourceName);
INSTANTIATE_TEST_SUITE_P(Servers, CreateTablesInPostgreSql, kMariaDbSources, SourceName);
INSTANTIATE_TEST_SUITE_P(Servers, CreateTablesInSqlServer, kMariaDbSources, SourceName);
