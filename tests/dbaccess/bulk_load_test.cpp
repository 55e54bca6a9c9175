// SQL Server's bulk load through FreeTDS, the fast way rows reach a SQL Server table: values of
// every kind arrive as an INSERT writes them; rows the load cannot take go by INSERT; a load the
// server refuses is written again row by row, each refused row named, every other row kept.
#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "dbaccess/Connection.h"
#include "dbaccess/Query.h"
#include "dbaccess/Session.h"
#include "dbaccess/TableReader.h"
#include "dbaccess/TableWriter.h"
#include "tests/common/TestDatabase.h"

namespace {

using ::testing::HasSubstr;

class BulkLoadTest : public tests::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        sourceDatabase = std::make_unique<tests::TestDatabase>(tests::Backend::SQLite);
        tests::Connect(source, *sourceDatabase);
        tests::Connect(connection, database());
    }

    std::string Scalar(const std::string& sql) {
        dbaccess::Query q(&connection);
        q.setSql(sql);
        q.open();
        return q.field(0).isNull() ? "NULL" : q.field(0).asString();
    }

    // Copies every row of the source's `src` into `dst`; returns the refused rows.
    std::vector<dbaccess::RefusedRow> Copy() {
        dbaccess::TableReader reader(source, "src");
        dbaccess::TableWriter writer(connection, "dst");
        reader.openAll();
        std::vector<dbaccess::RefusedRow> refused;
        for (bool first = true; reader.next(); first = false) {
            if (first) writer.matchColumns(reader.columns(), {"id"});
            writer.write(reader.row());
        }
        writer.finish();
        for (dbaccess::RefusedRow& row : writer.takeRefusedRows()) refused.push_back(std::move(row));
        return refused;
    }

    // `rows` source rows "(id, ...)" in batches of 500 per statement.
    void InsertSource(const std::vector<std::string>& rows) {
        for (std::size_t first = 0; first < rows.size(); first += 500) {
            std::string values;
            for (std::size_t i = first; i < std::min(rows.size(), first + 500); ++i)
                values += (values.empty() ? "" : ", ") + rows[i];
            tests::Exec(*sourceDatabase, "insert into src values " + values);
        }
    }

    std::unique_ptr<tests::TestDatabase> sourceDatabase;
    dbaccess::Connection source;
    dbaccess::Connection connection;
};

// Values of every kind, nulls among them, loaded as an INSERT writes them: a NULL stays NULL
// where the column has a default, a char(n) is padded, 4-byte characters arrive whole.
TEST_P(BulkLoadTest, ValuesOfEveryKindArriveAsAnInsertWritesThem) {
    tests::Exec(*sourceDatabase,
                "create table src (id int, i int, big bigint, small int, flag int, f double, amount text, "
                "code text, name text, data blob, at text)");
    tests::Exec(database(),
                "create table dst (id int primary key, i int default 7, big bigint, small smallint, flag bit, "
                "f float, amount decimal(18,4), code char(6), name nvarchar(40), data varbinary(max), "
                "at datetime2(0))");
    std::vector<std::string> rows;
    for (int id = 1; id <= 1200; ++id) {
        const std::string n = std::to_string(id);
        rows.push_back("(" + n + ", " + (id % 7 == 0 ? "null" : n) + ", " + std::to_string(9000000000000LL + id) +
                       ", -" + std::to_string(id % 30000) + ", " + std::to_string(id % 2) + ", " + n + ".25, '" + n +
                       ".0625', 'c" + std::to_string(id % 100) + "', 'näme " + n + " 🎉', x'00" +
                       std::string(2000, 'a') + "00', '2024-05-06 07:08:" + std::to_string(10 + id % 50) + "')");
    }
    InsertSource(rows);

    EXPECT_TRUE(Copy().empty());
    EXPECT_EQ(Scalar("select count(*) from dst"), "1200");
    EXPECT_EQ(Scalar("select count(*) from dst where i is null"), "171");  // not the default 7
    EXPECT_EQ(Scalar("select big from dst where id = 42"), "9000000000042");
    EXPECT_EQ(Scalar("select small from dst where id = 42"), "-42");
    EXPECT_EQ(Scalar("select sum(cast(flag as int)) from dst"), "600");
    EXPECT_EQ(Scalar("select f from dst where id = 3"), "3.25");
    EXPECT_EQ(Scalar("select amount from dst where id = 3"), "3.0625");
    EXPECT_EQ(Scalar("select code from dst where id = 3"), "c3    ");
    EXPECT_EQ(Scalar("select name from dst where id = 3"), "näme 3 🎉");
    EXPECT_EQ(Scalar("select datalength(data) from dst where id = 3"), "1002");
    EXPECT_EQ(Scalar("select at from dst where id = 3"), "2024-05-06 07:08:13");
}

// Rows with known keys refused inside a load: the load is written again row by row, so each is
// named by the server's message and every other row is kept. The load spent the connection's
// bulk copies: the session is replaced before its next use, and the new one loads again.
TEST_P(BulkLoadTest, RefusedRowsInsideALoadAreNamedAndTheOthersKept) {
    tests::Exec(*sourceDatabase, "create table src (id int, name text)");
    tests::Exec(database(), "create table dst (id int primary key, name nvarchar(20))");
    tests::Exec(database(), "insert into dst values (17, 'there'), (230, 'there')");
    std::vector<std::string> rows;
    for (int id = 1; id <= 700; ++id) rows.push_back("(" + std::to_string(id) + ", 'new')");
    InsertSource(rows);

    std::vector<std::string> keys;
    for (const dbaccess::RefusedRow& row : Copy()) {
        EXPECT_EQ(row.sqlState, "23000") << row.message;
        keys.push_back(row.key);
    }
    EXPECT_THAT(keys, ::testing::ElementsAre("id=17", "id=230"));
    EXPECT_EQ(Scalar("select count(*) from dst where name = 'new'"), "698");
    EXPECT_EQ(Scalar("select count(*) from dst"), "700");

    EXPECT_TRUE(connection.session().lost());
    connection.ensureConnected();
    tests::Exec(database(), "delete from dst");
    EXPECT_TRUE(Copy().empty());
    EXPECT_FALSE(connection.session().lost());
    EXPECT_EQ(Scalar("select count(*) from dst"), "700");
}

// Values the load cannot take go by INSERT in the same batch: one longer than the driver's 4 KB
// buffer is written, and values the column cannot hold are refused by the server in its own
// words, never cut or stored as the load would. (A varbinary value too long for its column goes
// by INSERT too; the test server, unlike SQL Server, ends the transaction on it.)
TEST_P(BulkLoadTest, RowsTheLoadCannotTakeGoByInsert) {
    tests::Exec(*sourceDatabase, "create table src (id int, small int, name text, data blob)");
    tests::Exec(
        database(),
        "create table dst (id int primary key, small smallint, name nvarchar(8) not null, data varbinary(max))");
    std::vector<std::string> rows;
    for (int id = 1; id <= 300; ++id) rows.push_back("(" + std::to_string(id) + ", 1, 'ok', x'0102')");
    rows[9] = "(10, 70000, 'ok', x'0102')";                         // out of a smallint's range
    rows[19] = "(20, 1, 'far too long', x'0102')";                  // longer than nvarchar(8)
    rows[29] = "(30, 1, null, x'0102')";                            // NULL into NOT NULL
    rows[39] = "(40, 1, 'ok', x'" + std::string(9000, 'f') + "')";  // longer than the driver's buffer
    InsertSource(rows);

    std::vector<std::string> keys;
    for (const dbaccess::RefusedRow& row : Copy()) keys.push_back(row.key);
    EXPECT_THAT(keys, ::testing::ElementsAre("id=10", "id=20", "id=30"));
    EXPECT_EQ(Scalar("select count(*) from dst"), "297");
    EXPECT_EQ(Scalar("select datalength(data) from dst where id = 40"), "4500");
    EXPECT_EQ(Scalar("select datalength(data) from dst where id = 41"), "2");
}

INSTANTIATE_TEST_SUITE_P(SqlServer, BulkLoadTest,
                         ::testing::Values(tests::Target{tests::Backend::SQLServer, tests::Engine::Odbc}),
                         [](const ::testing::TestParamInfo<tests::Target>& info) {
                             return tests::TargetName(info.param);
                         });

}  // namespace
