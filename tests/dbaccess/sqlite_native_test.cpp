// What the native SQLite engine brings: doubles to the last bit, any file path, no database
// created by accident, the engine chosen by data source and connection string, values of
// another kind than their column's, read locks released with a result's last row, and
// transactions an error rolled back told apart from refused rows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbaccess/Connection.h"
#include "dbaccess/ConnectionString.h"
#include "dbaccess/Error.h"
#include "dbaccess/ErrorKinds.h"
#include "dbaccess/Query.h"
#include "dbaccess/Session.h"
#include "dbaccess/TableReader.h"
#include "dbaccess/TableWriter.h"
#include "tests/common/TestDatabase.h"

namespace {

namespace fs = std::filesystem;

// Whether the connection is served by the native SQLite engine.
bool ServedNatively(const dbaccess::Connection& connection) {
    return connection.engineName().find("(native)") != std::string::npos;
}

std::string ConnectionStringFor(const std::string& path) { return dbaccess::SystemConnectionString(path); }

fs::path TestFolder() {
    const fs::path folder = fs::temp_directory_path() / "converter-tests";
    fs::create_directories(folder);
    return folder;
}

class SqliteNativeTest : public ::testing::Test {
protected:
    void SetUp() override {
        connection.setConnectionString(database.connectionString());
        connection.open();
    }

    tests::TestDatabase database{tests::Backend::SQLite, tests::Engine::Native};
    dbaccess::Connection connection;
};

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

TEST_F(SqliteNativeTest, DoublesReadBackAndCopyToTheLastBit) {
    const std::vector<double> values = {
        0.14285714285714285, DBL_MIN, DBL_MAX, -DBL_MAX, std::numeric_limits<double>::denorm_min(), 0.1, 1.0 / 3, -0.0};
    // f has REAL affinity, which stores -0.0 as the integer 0 (SQLite's own rule); g, without
    // a declared type, keeps every double as it is.
    tests::Exec(database, "create table src (id int primary key, f double precision, g)");
    dbaccess::Query insert(&connection);
    insert.setSql("insert into src values (?, ?, ?)");
    for (std::size_t i = 0; i < values.size(); ++i) {
        insert.setParams({dbaccess::Param::integer(static_cast<std::int64_t>(i)), dbaccess::Param::floating(values[i]),
                          dbaccess::Param::floating(values[i])});
        insert.execSql();
    }

    tests::TestDatabase copyDatabase(tests::Backend::SQLite, tests::Engine::Native);
    tests::Exec(copyDatabase, "create table dst (id int primary key, f double precision)");
    dbaccess::Connection destination;
    destination.setConnectionString(copyDatabase.connectionString());
    destination.open();
    {
        dbaccess::TableReader reader(connection, "src");
        dbaccess::TableWriter writer(destination, "dst");
        reader.openAll();
        for (bool first = true; reader.next(); first = false) {
            if (first) writer.matchColumns(reader.columns(), {});
            writer.write(reader.row());
        }
        writer.finish();
        EXPECT_TRUE(writer.takeRefusedRows().empty());
    }

    for (dbaccess::Connection* from : {&connection, &destination}) {
        dbaccess::Query read(from);
        read.setSql(from == &connection ? "select id, f, g from src order by id" : "select id, f from dst order by id");
        std::size_t i = 0;
        for (read.open(); !read.eof(); read.next(), ++i) {
            ASSERT_LT(i, values.size());
            const double expected = values[i];
            const bool negativeZero = expected == 0 && std::signbit(expected);
            if (!negativeZero) {
                EXPECT_EQ(Bits(read.fieldByName("f").asFloat()), Bits(expected)) << "row " << i;
            }
            if (from == &connection) {
                EXPECT_EQ(Bits(read.fieldByName("g").asFloat()), Bits(expected)) << "row " << i;
            }
        }
        EXPECT_EQ(i, values.size());
    }
}

// A conflict clause of ROLLBACK makes SQLite undo the whole open transaction, not just the
// refused row: the rows written since the last commit, and the row itself, are reported lost,
// not as posted.
TEST_F(SqliteNativeTest, AnErrorThatRollsTheTransactionBackLosesThePendingRowsLoudly) {
    tests::Exec(database, "create table src (id int, n int)");
    tests::Exec(database, "insert into src values (1, 10), (2, 20), (3, 30), (2, 99)");
    tests::Exec(database, "create table dst (id int primary key on conflict rollback, n int)");
    dbaccess::TableReader reader(connection, "src");
    reader.openAll();
    dbaccess::Connection destination;
    destination.setConnectionString(database.connectionString());
    destination.open();
    dbaccess::TableWriter writer(destination, "dst");
    long long lost = -1;
    try {
        for (bool first = true; reader.next(); first = false) {
            if (first) writer.matchColumns(reader.columns(), {});
            writer.write(reader.row());
        }
        writer.finish();
    } catch (const dbaccess::UnkeptRowsError& e) {
        lost = e.lostRows();
    }
    EXPECT_EQ(lost, 4);
    EXPECT_FALSE(destination.inTransaction());
    dbaccess::Query count(&destination);
    count.setSql("select count(*) from dst");
    count.open();
    EXPECT_EQ(count.field(0).asInteger(), 0);
}

TEST(SqliteNativePathTest, FilePathsWithOdbcPunctuationOpen) {
    for (const std::string name : {"a,b;c=d{e}f@g!h.db", "spaced } name; x=y.db"}) {
        const fs::path path = TestFolder() / name;
        std::ofstream(path).close();
        {
            dbaccess::Connection connection;
            connection.setConnectionString(ConnectionStringFor(path.string()));
            ASSERT_NO_THROW(connection.open()) << name;
            EXPECT_TRUE(ServedNatively(connection)) << connection.engineName();
            dbaccess::Query query(&connection);
            query.setSql("create table t (n int)");
            query.execSql();
            query.setSql("insert into t values (42)");
            query.execSql();
            query.setSql("select n from t");
            query.open();
            EXPECT_EQ(query.field(0).asInteger(), 42) << name;
        }
        fs::remove(path);
    }
}

// The ODBC configuration of this test process, with data sources of its own; the previous
// one comes back at the end. Each gets a file name of its own: the driver manager caches
// what it read by file name.
class OdbcIniOverride {
public:
    explicit OdbcIniOverride(const std::string& content)
        : path_(TestFolder() / ("odbc-" + std::to_string(getpid()) + "-" + std::to_string(count_++) + ".ini")) {
        if (const char* old = std::getenv("ODBCINI")) previous_ = old;
        std::ofstream(path_) << content;
        setenv("ODBCINI", path_.c_str(), 1);
    }
    ~OdbcIniOverride() {
        previous_ ? setenv("ODBCINI", previous_->c_str(), 1) : unsetenv("ODBCINI");
        fs::remove(path_);
    }

private:
    static inline int count_ = 0;
    fs::path path_;
    std::optional<std::string> previous_;
};

TEST(SqliteNativePathTest, MissingFilesAreNotCreatedAndOtherFilesFailAtOpen) {
    const fs::path missing = TestFolder() / ("missing-" + std::to_string(getpid()) + ".db");
    const fs::path text = TestFolder() / ("text-" + std::to_string(getpid()) + ".db");
    std::ofstream(text) << "This is a text file, not an SQLite database.\n";
    const OdbcIniOverride ini("[missing_sqlite]\nDriver=SQLite3\nDatabase=" + missing.string() + "\n");
    for (const std::string& connectionString :
         {ConnectionStringFor(missing.string()), dbaccess::SystemConnectionString("missing_sqlite"),
          ConnectionStringFor(text.string())}) {
        dbaccess::Connection connection;
        connection.setConnectionString(connectionString);
        EXPECT_THROW(connection.open(), dbaccess::Error) << connectionString;
        EXPECT_FALSE(connection.connected());
        EXPECT_FALSE(fs::exists(missing)) << connectionString;
    }
    fs::remove(text);
}

TEST_F(SqliteNativeTest, DataSourcesAndEngineSettingChooseTheEngine) {
    const std::string file = database.location();
    const OdbcIniOverride ini("[native_sqlite]\nDriver=SQLite3\nDatabase=" + file +
                              "\n\n[odbc_sqlite]\nDriver=SQLite3\nDatabase=" + file + "\nEngine=ODBC\n");
    struct Case {
        std::string connectionString;
        bool native;
    };
    for (const Case& c :
         {Case{ConnectionStringFor(file), true}, Case{ConnectionStringFor(file) + ";Engine=ODBC", false},
          Case{dbaccess::SystemConnectionString("native_sqlite"), true},
          Case{dbaccess::SystemConnectionString("native_sqlite", {{"Engine", "ODBC"}}), false},
          Case{dbaccess::SystemConnectionString("odbc_sqlite"), false}}) {
        dbaccess::Connection other;
        other.setConnectionString(c.connectionString);
        ASSERT_NO_THROW(other.open()) << c.connectionString;
        EXPECT_EQ(ServedNatively(other), c.native) << c.connectionString;
        EXPECT_EQ(other.traits().product, "SQLite") << c.connectionString;
    }
}

// SQLite keeps any value in any column: a value of another kind converts where the field's
// type allows it, and fails loudly, naming the field, where it does not. Date columns read as
// the text they hold, whatever it is, and a number in them as the date-time of that Julian day.
TEST_F(SqliteNativeTest, ValuesOfAnotherKindThanTheirColumnConvertOrFailLoudly) {
    tests::Exec(database, "create table odd (i integer, r real, d datetime, t time, a decimal(12,2))");
    struct Case {
        const char* column;
        const char* literal;              // as stored by SQLite
        std::optional<std::string> text;  // asString of the field; nothing: reading fails
    };
    for (const Case& c : {Case{"i", "7.6", "8"}, Case{"i", "'12abc'", std::nullopt}, Case{"r", "'x1'", std::nullopt},
                          Case{"r", "5", "5"}, Case{"d", "2460000.25", "2023-02-24 18:00:00"},
                          Case{"d", "'2024-03-05T14:07:09.250Z'", "2024-03-05T14:07:09.250Z"},
                          Case{"d", "'2024-02-30 10:00:00'", "2024-02-30 10:00:00"}, Case{"d", "'soon'", "soon"},
                          Case{"t", "'08:30'", "08:30"}, Case{"a", "1234567890.15", "1234567890.15"},
                          Case{"a", "-0.000001", "-0.000001"}}) {
        tests::Exec(database, "delete from odd");
        tests::Exec(database, std::string("insert into odd (") + c.column + ") values (" + c.literal + ")");
        dbaccess::Query query(&connection);
        query.setSql(std::string("select ") + c.column + " from odd");
        if (!c.text) {
            try {
                query.open();
                ADD_FAILURE() << c.literal << " read as " << query.field(0).asString();
            } catch (const dbaccess::Error& e) {
                EXPECT_NE(std::string(e.what()).find(std::string("field '") + c.column + "'"), std::string::npos)
                    << e.what();
            }
            continue;
        }
        query.open();
        EXPECT_EQ(query.field(0).asString(), *c.text) << c.column << " = " << c.literal;
    }
}

TEST_F(SqliteNativeTest, ExpressionColumnsAreTypedByTheirFirstValue) {
    dbaccess::Query query(&connection);
    query.setSql("select 1 + 1, 0.5, 'x', x'00ff', null");
    query.open();
    const std::vector<dbaccess::FieldType> expected = {dbaccess::FieldType::Integer, dbaccess::FieldType::Float,
                                                       dbaccess::FieldType::LongText, dbaccess::FieldType::LongBytes,
                                                       dbaccess::FieldType::LongText};
    ASSERT_EQ(query.fieldCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < query.fieldCount(); ++i)
        EXPECT_EQ(query.field(i).type(), expected[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(query.field(3).asString(), std::string("\x00\xff", 2));
}

// A query whose last row has been read holds no lock: another connection writes at once
// instead of waiting for the busy timeout and failing.
TEST_F(SqliteNativeTest, AQueryAtItsLastRowLeavesTheDatabaseToOtherWriters) {
    tests::Exec(database, "create table t (id int primary key, n int)");
    tests::Exec(database, "insert into t values (1, 10)");
    dbaccess::Query query(&connection);
    query.setSql("select n from t where id = 1");
    query.open();
    ASSERT_FALSE(query.eof());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(tests::Exec(database, "insert into t values (2, 20)"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// A write that waits for another connection's lock gives up at the I/O timeout, as a timeout.
TEST_F(SqliteNativeTest, AWriteHeldUpByAnotherWriterEndsAtTheTimeout) {
    tests::Exec(database, "create table t (id int primary key)");
    dbaccess::Connection holder;
    tests::Connect(holder, database);
    holder.beginTransaction();
    holder.session().execute("insert into t values (1)", {});
    dbaccess::Connection waiter;
    waiter.setTimeouts({std::chrono::seconds(15), std::chrono::seconds(1)});
    tests::Connect(waiter, database);
    const auto start = std::chrono::steady_clock::now();
    try {
        waiter.session().execute("insert into t values (2)", {});
        ADD_FAILURE() << "the write did not wait for the lock";
    } catch (const dbaccess::Error& e) {
        EXPECT_EQ(e.kind(), dbaccess::ErrorKind::Timeout) << e.what();
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::seconds(10));  // not the 15 s it once was whatever the timeout
    holder.rollback();
}

TEST_F(SqliteNativeTest, RefusedKeysCarryTheConstraintState) {
    tests::Exec(database, "create table t (id int primary key)");
    tests::Exec(database, "insert into t values (1)");
    dbaccess::Query query(&connection);
    query.setSql("insert into t values (1)");
    try {
        query.execSql();
        ADD_FAILURE() << "a duplicate key went in";
    } catch (const dbaccess::Error& e) {
        EXPECT_EQ(e.sqlState(), "23000") << e.what();
    }
}

}  // namespace
