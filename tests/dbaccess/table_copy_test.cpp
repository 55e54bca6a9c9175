// Whole-table copies through TableReader and TableWriter: nulls against column defaults,
// refused rows named by their keys, large values among small ones.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dbaccess/Connection.h"
#include "dbaccess/Query.h"
#include "dbaccess/TableReader.h"
#include "dbaccess/TableWriter.h"
#include "tests/common/ServerSessions.h"
#include "tests/common/TestDatabase.h"
#include "tests/dbaccess/Schema.h"

namespace {

// The destination is the test's database; the source a second one on the same back-end.
class TableCopyTest : public tests::BackendTest {
protected:
    // Runs the base fixture first and stops when it skipped the backend or failed fatally, so a
    // skipped backend never creates a second database or opens either connection.
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The source database is made on the same back-end as the test's own; `source` reads from
        // it and `connection` writes to the test's database.
        sourceDatabase = std::make_unique<tests::TestDatabase>(backend());
        tests::Connect(source, *sourceDatabase);
        tests::Connect(connection, database());
    }

    // Runs `sql` on the destination connection and returns the first column of its first row as
    // text. A null comes back as the string "NULL", so one string comparison covers both nulls and
    // values.
    std::string Scalar(const std::string& sql) {
        dbaccess::Query q(&connection);
        q.setSql(sql);
        q.open();
        return q.field(0).isNull() ? "NULL" : q.field(0).asString();
    }

    // Copies every row of `from` into `to`; returns the refused rows.
    std::vector<dbaccess::RefusedRow> Copy(const std::string& from, const std::string& to,
                                           const std::vector<std::string>& keyColumns = {}) {
        // matchColumns is called once, on the first row, before any write. With an empty source it
        // is never called and finish runs on a writer that has seen no row.
        dbaccess::TableReader reader(source, from);
        dbaccess::TableWriter writer(connection, to);
        reader.openAll();
        // Refused rows are drained after every write and once more after finish, so refusals
        // reported at either point all land here, in the order they were taken.
        std::vector<dbaccess::RefusedRow> refused;
        for (bool first = true; reader.next(); first = false) {
            if (first) writer.matchColumns(reader.columns(), keyColumns);
            writer.write(reader.row());
            for (dbaccess::RefusedRow& row : writer.takeRefusedRows()) refused.push_back(std::move(row));
        }
        writer.finish();
        for (dbaccess::RefusedRow& row : writer.takeRefusedRows()) refused.push_back(std::move(row));
        return refused;
    }

    // Held by pointer because SetUp creates it only for a backend that is not skipped.
    std::unique_ptr<tests::TestDatabase> sourceDatabase;
    dbaccess::Connection source;
    dbaccess::Connection connection;
};

// Row 1 carries nulls into both columns. The nullable width keeps its null, so its default 999 is
// not used. The NOT NULL format column gets its default 'DEFLT' and the row is not refused.
TEST_P(TableCopyTest, NullsAreWrittenWhereAcceptedAndLeaveNotNullColumnsToTheirDefaults) {
    tests::Exec(*sourceDatabase, "create table src (id int primary key, width int, format varchar(8))");
    tests::Exec(*sourceDatabase, "insert into src values (1, null, null)");
    tests::Exec(*sourceDatabase, "insert into src values (2, 640, 'PNG')");
    tests::Exec(
        database(),
        "create table dst (id int primary key, width int default 999, format varchar(8) not null default 'DEFLT')");
    EXPECT_TRUE(Copy("src", "dst").empty());
    // An explicit null is written as null even where the column has a default.
    EXPECT_EQ(Scalar("select width from dst where id = 1"), "NULL");
    EXPECT_EQ(Scalar("select format from dst where id = 1"), "DEFLT");
    EXPECT_EQ(Scalar("select width from dst where id = 2"), "640");
    EXPECT_EQ(Scalar("select format from dst where id = 2"), "PNG");
}

TEST_P(TableCopyTest, RefusedRowsAreNamedByTheirKeysAndTheOthersAreKept) {
    tests::Exec(*sourceDatabase, "create table src (seq int, name varchar(20))");
    tests::Exec(database(), "create table dst (seq int primary key, name varchar(20) not null)");
    // 3,000 rows, of which six repeat a key already written and one has no name.
    const std::vector<int> repeated = {7, 700, 1200, 1201, 2500, 2999};
    std::string values;
    // Builds "(1, 'n'), (2, 'n'), …, (3000, 'n')". The first item has no leading comma; for
    // example, after i = 2 the text is "(1, 'n'), (2, 'n')".
    for (int i = 1; i <= 3000; ++i) values += (values.empty() ? "" : ", ") + ("(" + std::to_string(i) + ", 'n')");
    // The repeats come after all 3000 originals, so each hits a key already written and is refused
    // in this order.
    for (int key : repeated) values += ", (" + std::to_string(key) + ", 'again')";
    // Key 3001 is new, but its null name reaches the NOT NULL column, which has no default.
    values += ", (3001, null)";
    tests::Exec(*sourceDatabase, "insert into src values " + values);

    // Naming "seq" as the key column makes each refused row read "seq=<value>".
    const std::vector<dbaccess::RefusedRow> refused = Copy("src", "dst", {"seq"});
    std::vector<std::string> keys;
    for (const dbaccess::RefusedRow& row : refused) {
        EXPECT_FALSE(row.message.empty());
        keys.push_back(row.key);
    }
    std::vector<std::string> expected;
    for (int key : repeated) expected.push_back("seq=" + std::to_string(key));
    // The row without a name reaches a NOT NULL column without a default.
    expected.push_back("seq=3001");
    // The six repeats come first in source order, then seq=3001, which is read last.
    EXPECT_EQ(keys, expected);
    // A refused row keeps the values it was written with.
    ASSERT_EQ(refused[1].values.size(), 2u);
    EXPECT_EQ(refused[1].values[0].asString(), "700");
    EXPECT_EQ(refused[1].values[1].asString(), "again");
    // All 3000 originals are kept and no 'again' row replaced one.
    EXPECT_EQ(Scalar("select count(*) from dst"), "3000");
    EXPECT_EQ(Scalar("select count(*) from dst where name = 'again'"), "0");
}

// No key columns are passed here, so the row is named by the destination's two-column primary key,
// joined as "a=1, b=2". The second source row (1, 2, 'y') is the one refused.
TEST_P(TableCopyTest, TheDestinationsPrimaryKeyNamesARowByDefault) {
    tests::Exec(*sourceDatabase, "create table src (a int, b int, note varchar(10))");
    tests::Exec(*sourceDatabase, "insert into src values (1, 2, 'x'), (1, 2, 'y')");
    tests::Exec(database(), "create table dst (a int, b int, note varchar(10), primary key (a, b))");
    const std::vector<dbaccess::RefusedRow> refused = Copy("src", "dst");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].key, "a=1, b=2");
}

TEST_P(TableCopyTest, ALargeValueAmongSmallOnesArrivesWhole) {
    const std::string blob = tests::kBlobType.on(backend());
    tests::Exec(*sourceDatabase, "create table src (id int primary key, data " + blob + ")");
    tests::Exec(database(), "create table dst (id int primary key, data " + blob + ")");
    {
        dbaccess::Query insert(&source);
        insert.setSql("insert into src values (?, ?)");
        for (int id = 1; id <= 40; ++id) {
            // Row 20 is 6 MiB and the other 39 rows are 1000 bytes. Row id is filled with 'a' + id
            // % 26: id 1 gives 'b', 20 gives 'u', 40 gives 'o'.
            const std::size_t size = id == 20 ? 6 * 1024 * 1024 : 1000;
            insert.setParams({dbaccess::Param::integer(id),
                              dbaccess::Param::bytes(std::string(size, static_cast<char>('a' + id % 26)))});
            insert.execSql();
        }
    }
    EXPECT_TRUE(Copy("src", "dst").empty());
    EXPECT_EQ(Scalar("select count(*) from dst"), "40");
    // SQL Server's datalength counts bytes of a binary value; the other back-ends use length.
    const char* byteLength = backend() == tests::Backend::SQLServer ? "datalength" : "length";
    // Expected total: 39 × 1000 + 6,291,456 = 6,330,456 bytes.
    EXPECT_EQ(Scalar(std::string("select sum(") + byteLength + "(data)) from dst"),
              std::to_string(39 * 1000 + 6 * 1024 * 1024));
    // Checks the first row, the large row and the last row, so a value cut or shifted around the
    // large one shows up.
    for (int id : {1, 20, 40}) {
        const std::string expected(id == 20 ? 6 * 1024 * 1024 : 1000, static_cast<char>('a' + id % 26));
        // Comparing with == inside EXPECT_TRUE reports only the row on failure, not the
        // megabyte-sized strings.
        EXPECT_TRUE(Scalar("select data from dst where id = " + std::to_string(id)) == expected) << "row " << id;
    }
}

// On an empty table the row count is 0 and there is no largest key.
TEST_P(TableCopyTest, KeyBoundsRowCountAndDeletingFromAKey) {
    tests::Exec(database(), "create table t (seq int, name varchar(10))");
    dbaccess::TableReader empty(connection, "t");
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_EQ(empty.largestKey("seq"), std::nullopt);

    // The null key is in the table to show that the bounds skip it.
    tests::Exec(database(), "insert into t values (-3, 'a'), (10, 'b'), (null, 'c'), (11, 'd'), (40, 'e')");
    dbaccess::TableReader reader(connection, "t");
    EXPECT_EQ(reader.rowCount(), 5);
    EXPECT_EQ(reader.smallestKey("seq"), -3);
    // With the bound 12, the keys -3, 10 and 11 fall below it, so the answer is 40.
    EXPECT_EQ(reader.smallestKey("seq", 12), 40);
    EXPECT_EQ(reader.largestKey("seq"), 40);

    // Two rows remain and the largest is 10. Of -3, 10, null, 11 and 40, only -3 and 10 are left,
    // so the null-keyed row goes along with 11 and 40.
    dbaccess::DeleteRowsFromKey(connection, "t", "seq", 11);
    EXPECT_EQ(Scalar("select count(*) from t"), "2");
    EXPECT_EQ(Scalar("select max(seq) from t"), "10");
}

// The destination's connection lost while rows are written in the background: every row
// written since the last commit is told as lost, and none is kept.
TEST_P(TableCopyTest, AConnectionLostWhileRowsAreWrittenLosesEveryUncommittedRow) {
    // SQLite is skipped because an SQLite file has no connection to lose.
    if (backend() == tests::Backend::SQLite) GTEST_SKIP() << "an SQLite file has no connection to lose";
    tests::Exec(*sourceDatabase, "create table src (id int primary key, name varchar(20))");
    std::string values;
    for (int i = 1; i <= 1200; ++i) values += (values.empty() ? "(" : ", (") + std::to_string(i) + ", 'n')";
    tests::Exec(*sourceDatabase, "insert into src values " + values);
    tests::Exec(database(), "create table dst (id int primary key, name varchar(20))");
    // The server session id of the destination connection, read through Scalar before any row is
    // written, so that session can be ended from elsewhere.
    const std::string id = Scalar(tests::SessionIdQuery(backend()));

    dbaccess::TableReader reader(source, "src");
    dbaccess::TableWriter writer(connection, "dst");
    reader.openAll();
    // Counts every row handed to the writer, including those written after the session was ended.
    long long written = 0;
    try {
        for (bool first = true; reader.next(); first = false) {
            if (first) writer.matchColumns(reader.columns(), {});
            writer.write(reader.row());
            // Two batches of rows are on their way by now.
            if (++written == 1100) tests::Exec(database(), tests::EndSessionSql(backend(), id));
        }
        // Reached only if neither a later write nor finish threw.
        writer.finish();
        ADD_FAILURE() << "the lost connection went unnoticed";
    } catch (const dbaccess::UnkeptRowsError& e) {
        // Every row handed over is reported lost, whether the error came from a write or from
        // finish.
        EXPECT_EQ(e.lostRows(), written) << e.what();
    }
    // A fresh connection is needed because `connection`'s session was ended.
    dbaccess::Connection check;
    check.setConnectionString(database().connectionString());
    check.open();
    dbaccess::Query count(&check);
    count.setSql("select count(*) from dst");
    count.open();
    EXPECT_EQ(count.field(0).asInteger(), 0);
}

// The threads of this process, by their ids.
std::set<std::string> ThreadIds() {
    // On Linux, /proc/self/task holds one entry per thread of the process, named by its thread id.
    std::set<std::string> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(entry.path().filename().string());
    return ids;
}

// Rows are written from one thread of the writer's own, whatever their number: no thread per
// batch.
TEST_P(TableCopyTest, ATableIsWrittenByOneThreadWhateverItsRowCount) {
    tests::Exec(*sourceDatabase, "create table src (id int primary key, name varchar(20))");
    tests::Exec(database(), "create table dst (id int primary key, name varchar(20))");
    // Fills the source with 20 statements of 1000 rows each, starting at from = 1, 1001, …, 19001,
    // for ids 1 to 20000.
    for (int from = 1; from <= 20000; from += 1000) {
        std::string values;
        for (int i = from; i < from + 1000; ++i)
            values += (values.empty() ? "(" : ", (") + std::to_string(i) + ", 'n')";
        tests::Exec(*sourceDatabase, "insert into src values " + values);
    }
    // Snapshot of the threads taken before the reader and writer exist.
    const std::set<std::string> before = ThreadIds();
    std::set<std::string> seen;
    {
        dbaccess::TableReader reader(source, "src");
        dbaccess::TableWriter writer(connection, "dst");
        reader.openAll();
        for (bool first = true; reader.next(); first = false) {
            if (first) writer.matchColumns(reader.columns(), {});
            writer.write(reader.row());
            // After each write, any thread not in the snapshot is recorded. A per-batch thread is
            // caught only if it is alive at one of these samples.
            for (const std::string& id : ThreadIds())
                if (!before.contains(id)) seen.insert(id);
        }
        writer.finish();
    }
    EXPECT_EQ(Scalar("select count(*) from dst"), "20000");
    // Zero new threads passes too, for a writer that writes on the calling thread.
    EXPECT_LE(seen.size(), 1u) << "threads started by the copy of 40 batches";
}

// The reading side fails with an error that is no database error while a batch is being written
// (a slow trigger holds it for about a second): the writer lets that batch end before it rolls
// back, so nothing of the table is kept and the connection serves the next statement.
TEST_P(TableCopyTest, AFailureOfTheReadingSideRollsBackAfterTheBatchInFlight) {
    tests::Exec(*sourceDatabase, "create table src (id int primary key, name varchar(20))");
    tests::Exec(database(), "create table dst (id int primary key, name varchar(20))");
    // Each back-end gets a trigger that makes the insert of id 1, the first row of the first
    // batch, take about a second.
    switch (backend()) {
        case tests::Backend::SQLite:
            // 5000 rows, so the trigger's cross join counts 25,000,000 pairs.
            tests::Exec(database(), "create table spin (n int)");
            tests::Exec(
                database(),
                "insert into spin with recursive c(x) as (select 1 union all select x + 1 from c where x < 5000) "
                "select x from c");
            tests::Exec(database(),
                        "create trigger slow before insert on dst when new.id = 1 begin "
                        "select count(*) from spin a, spin b; end");
            break;
        case tests::Backend::MariaDB:
            // The log is not transactional: it keeps the batch's end through the rollback.
            tests::Exec(database(), "create table batch_log (what varchar(10)) engine=Aria transactional=0");
            // Sleeps one second at id 1 and logs at id 500, the last row of the first batch.
            tests::Exec(database(),
                        "create trigger slow before insert on dst for each row begin "
                        "if new.id = 1 then do sleep(1); end if; "
                        "if new.id = 500 then insert into batch_log values ('ended'); end if; end");
            break;
        case tests::Backend::PostgreSQL:
            // A PL/pgSQL trigger function that sleeps one second at id 1.
            tests::Exec(database(),
                        "create function slow() returns trigger as $$ begin if new.id = 1 then perform pg_sleep(1); "
                        "end if; return new; end $$ language plpgsql");
            tests::Exec(database(), "create trigger slow before insert on dst for each row execute function slow()");
            break;
        case tests::Backend::SQLServer:  // (a loop: the test server has no WAITFOR)
            // Busy-loops 300,000 times when id 1 is among the inserted rows.
            tests::Exec(database(),
                        "create trigger slow on dst after insert as begin if exists (select 1 from inserted "
                        "where id = 1) begin declare @i int = 0; while @i < 300000 set @i = @i + 1; end end");
            break;
    }
    std::string values;
    // 600 rows: one batch of 500 and part of a second.
    for (int i = 1; i <= 600; ++i) values += (values.empty() ? "(" : ", (") + std::to_string(i) + ", 'n')";
    tests::Exec(*sourceDatabase, "insert into src values " + values);

    try {
        dbaccess::TableReader reader(source, "src");
        dbaccess::TableWriter writer(connection, "dst");
        reader.openAll();
        for (int row = 1; reader.next(); ++row) {
            if (row == 1) writer.matchColumns(reader.columns(), {});
            writer.write(reader.row());
            // The first 500 rows went to the writer's thread with the 501st; it is writing them
            // a moment later.
            if (row == 501) std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // Throwing unwinds the try block and destroys the writer, then the reader, without
            // finish having been called. The checks after the catch show what that destruction
            // must leave.
            if (row == 510) throw std::runtime_error("the source's rows cannot be decoded");
        }
        // Reached only if the reader yields fewer than 510 rows.
        ADD_FAILURE() << "the reading side did not fail";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the source's rows cannot be decoded");
    }
    // Nothing was kept. Running this on the same connection also shows it still serves a
    // statement.
    EXPECT_EQ(Scalar("select count(*) from dst"), "0");
    if (backend() == tests::Backend::MariaDB) {
        // The log entry, kept through the rollback, proves the batch ending at id 500 ran to its
        // end.
        EXPECT_EQ(Scalar("select what from batch_log"), "ended");
    }
}

INSTANTIATE_BACKENDS(TableCopyTest);

}  // namespace
