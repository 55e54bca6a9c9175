// Every kind of value a table can hold arrives in the destination exactly, and verifies as
// equal, between the same back-end and across back-ends.

#include <gtest/gtest.h>

#include <random>

#include "app/engine/TableLists.h"
#include "dbaccess/Param.h"
#include "tests/app/EngineFixture.h"
#include "tests/common/SqlTypes.h"

namespace {

// One column of the test table and its type on each back-end.
struct ColumnKind {
    const char* name;
    tests::TypeNames type;
};

// The order matters. insertRow pairs the i-th parameter with the i-th column, and the checks after
// the copy pick columns by position: 1 is big, 5 is short_text and 8 is blob_value.
const ColumnKind kColumns[] = {
    {"id", {"INTEGER", "INTEGER", "INTEGER", "INTEGER"}},
    {"big", {"BIGINT", "BIGINT", "BIGINT", "BIGINT"}},
    {"small", {"SMALLINT", "SMALLINT", "SMALLINT", "SMALLINT"}},
    {"real_value", {"DOUBLE", "DOUBLE", "DOUBLE PRECISION", "FLOAT"}},
    {"amount", {"DECIMAL(18,4)", "DECIMAL(18,4)", "NUMERIC(18,4)", "DECIMAL(18,4)"}},
    {"short_text", {"VARCHAR(40)", "VARCHAR(40)", "VARCHAR(40)", "NVARCHAR(40)"}},
    {"long_text", {"TEXT", "LONGTEXT", "TEXT", "NVARCHAR(MAX)"}},
    {"raw", {"VARBINARY(16)", "VARBINARY(16)", "BYTEA", "VARBINARY(16)"}},
    {"blob_value", {"BLOB", "LONGBLOB", "BYTEA", "VARBINARY(MAX)"}},
    {"day", {"DATE", "DATE", "DATE", "DATE"}},
    {"moment", {"DATETIME", "DATETIME", "TIMESTAMP", "DATETIME2"}},
};

// The fixed seed makes every call of the same size return the same bytes. That lets the check
// after the copy rebuild the expected blob instead of keeping the inserted one. Masking with 0xff
// keeps every byte value possible, zero bytes included.
std::string RandomBytes(std::size_t size) {
    std::mt19937 generator(42);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xff);
    return bytes;
}

std::string CreateCameras(tests::Backend backend) {
    std::string sql = "CREATE TABLE cameras (";
    for (const auto& column : kColumns) sql += std::string(column.name) + " " + column.type.on(backend) + ",";
    // Each column adds a trailing comma, and the last one is overwritten with the closing
    // parenthesis, giving for example "...,day DATE,moment DATETIME)".
    sql.back() = ')';
    return sql;
}

std::vector<dbaccess::Param> FullRow() {
    // Two thousand lines of quotes, semicolons and a non-ASCII letter make a long text that
    // ordinary statement quoting or a short buffer would not carry whole.
    std::string longText;
    for (int i = 0; i < 2000; ++i) longText += "line " + std::to_string(i) + ": O'Brien said \"é\";\n";
    return {dbaccess::Param::integer(1),
            dbaccess::Param::integer(9007199254740993),  // not representable as a double
            dbaccess::Param::integer(-32768),
            dbaccess::Param::floating(0.1),
            dbaccess::Param::text("-1234.5678"),
            dbaccess::Param::text("O'Brien; \"quoted\" é"),
            dbaccess::Param::text(longText),
            dbaccess::Param::bytes(std::string("\x00\x01\xff\x7f", 4)),
            dbaccess::Param::bytes(RandomBytes(300000)),
            dbaccess::Param::text("2024-02-29"),
            dbaccess::Param::text("2024-03-05 14:07:09")};
}

}  // namespace

// The destination is on the same back-end as the source unless a subclass overrides
// destinationBackend.
class ValueCopyTest : public EngineTest {
protected:
    void checkEveryValueKind() {
        createTablesWithCameras(app::kPictera, CreateCameras);
        insertRow(FullRow());
        // A single parameter names only the id column, so every other column of the second row is
        // left null.
        insertRow({dbaccess::Param::integer(2)});  // every other column null

        // Verified too: the same values read from either server have the same checksum.
        const auto result = run(app::RunOptions{.verify = true});
        // Progress lines are printed on failure because they are the only record of why a row
        // failed.
        ASSERT_EQ(result.errors, 0) << ::testing::PrintToString(progress.lines);
        // The SQLite ODBC driver reads doubles (and the decimals SQLite keeps as doubles) as
        // 15-digit text: those columns are named instead of compared.
        const bool sqliteByOdbc = engine() == tests::Engine::Odbc && (backend() == tests::Backend::SQLite ||
                                                                      destinationBackend() == tests::Backend::SQLite);
        // The verify result is expected as the last line the run gives for the table.
        EXPECT_EQ(tableLines("cameras").back(), sqliteByOdbc ? "Verified: 2 rows, the other columns' checksums match"
                                                             : "Verified: 2 rows, checksum equal");

        // Values from the source and the destination are read back the same way, so each side
        // renders a value through the same reader.
        const auto expected = readAll(source());
        const auto copied = readAll(destination());
        ASSERT_EQ(copied.size(), 2u);
        for (std::size_t row = 0; row < expected.size(); ++row)
            for (std::size_t column = 0; column < std::size(kColumns); ++column)
                EXPECT_EQ(copied[row][column], expected[row][column])
                    << "row " << row << " column " << kColumns[column].name;
        // If the big value were read through a double on both sides, both would give the same
        // wrong text and the loop above would still pass. This checks the exact digits instead.
        EXPECT_EQ(copied[0][1], "9007199254740993");
        EXPECT_EQ(copied[0][8], RandomBytes(300000));
        // Row 1, column 5 is short_text of the id-only row, so the null must survive the copy as a
        // null.
        EXPECT_EQ(copied[1][5], "<null>");
    }

private:
    // The parameters fill the first params.size() columns of kColumns in order, so a shorter list
    // leaves the remaining columns out of the statement.
    void insertRow(std::vector<dbaccess::Param> params) {
        dbaccess::Connection connection;
        tests::Connect(connection, source());
        dbaccess::Query query(&connection);
        std::string names, markers;
        for (std::size_t i = 0; i < params.size(); ++i) {
            // For two parameters this builds "id,big" and "?,?".
            names += std::string(i ? "," : "") + kColumns[i].name;
            markers += i ? ",?" : "?";
        }
        query.setSql("INSERT INTO cameras (" + names + ") VALUES (" + markers + ")");
        query.setParams(std::move(params));
        query.execSql();
    }

    // Every value as text, nulls as "<null>", rows in id order.
    static std::vector<std::vector<std::string>> readAll(tests::TestDatabase& database) {
        // Each read opens its own connection to the given database.
        dbaccess::Connection connection;
        tests::Connect(connection, database);
        dbaccess::Query query(&connection);
        query.setSql("SELECT * FROM cameras ORDER BY id");
        std::vector<std::vector<std::string>> rows;
        for (query.open(); !query.eof(); query.next()) {
            auto& row = rows.emplace_back();
            for (const auto& column : kColumns) {
                const dbaccess::Field& field = query.fieldByName(column.name);
                row.push_back(field.isNull() ? "<null>" : field.asString());
            }
        }
        return rows;
    }
};

TEST_P(ValueCopyTest, EveryValueKindArrivesExactly) { checkEveryValueKind(); }
INSTANTIATE_BACKENDS(ValueCopyTest);

// The destination on another back-end: SQLite -> MariaDB, MariaDB -> SQLite, PostgreSQL -> MariaDB.
class ValueCopyAcrossTest : public ValueCopyTest {
protected:
    // MariaDB copies into SQLite, and every other back-end, SQL Server included, copies into
    // MariaDB, so the destination is always on a different back-end from the source.
    tests::Backend destinationBackend() const override {
        return backend() == tests::Backend::MariaDB ? tests::Backend::SQLite : tests::Backend::MariaDB;
    }
};

TEST_P(ValueCopyAcrossTest, EveryValueKindArrivesExactly) { checkEveryValueKind(); }
INSTANTIATE_BACKENDS(ValueCopyAcrossTest);
