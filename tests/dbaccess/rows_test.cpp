// Appending, editing, posting and cancelling rows; reconnecting a closed connection.
#include <gtest/gtest.h>

#include "dbaccess/Connection.h"
#include "dbaccess/Error.h"
#include "dbaccess/Query.h"
#include "tests/common/TestDatabase.h"

namespace {

// keyed has a primary key. loose has none and holds two identical ('b', 2) rows, which give the
// ambiguous edit something to refuse.
class RowsTest : public tests::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        tests::Exec(database(), "create table keyed (id int primary key, name varchar(20), qty int)");
        tests::Exec(database(), "create table loose (name varchar(20), qty int)");
        tests::Exec(database(), "insert into keyed values (1, 'one', 10)");
        tests::Exec(database(), "insert into keyed values (2, 'two', 20)");
        tests::Exec(database(), "insert into loose values ('a', 1)");
        tests::Exec(database(), "insert into loose values ('b', 2)");
        tests::Exec(database(), "insert into loose values ('b', 2)");
        tests::Connect(connection, database());
        query.setConnection(&connection);
    }

    // Returns the first column of the first row as text, read over the same connection as query.
    std::string Scalar(const std::string& sql) {
        dbaccess::Query q(&connection);
        q.setSql(sql);
        q.open();
        return q.field(0).asString();
    }

    dbaccess::Connection connection;
    dbaccess::Query query;
};

TEST_P(RowsTest, EditPostsByPrimaryKeyAndKeepsUnassignedColumns) {
    query.setSql("select * from keyed where id = 2");
    query.open();
    // With a primary key, the update finds its row by id and changes only the assigned column,
    // qty.
    query.edit();
    query.fieldByName("qty").setInteger(25);
    query.post();
    EXPECT_EQ(query.fieldByName("qty").asInteger(), 25);
    EXPECT_EQ(Scalar("select qty from keyed where id = 2"), "25");
    EXPECT_EQ(Scalar("select name from keyed where id = 2"), "two");
    EXPECT_EQ(Scalar("select qty from keyed where id = 1"), "10");
}

// Without a key, the row is found by its old values. 'a' matches a single row, so the update
// succeeds.
TEST_P(RowsTest, EditWithoutKeyNamesRowByValuesAndRefusesAmbiguity) {
    query.setSql("select * from loose where name = 'a'");
    query.open();
    query.edit();
    query.fieldByName("qty").setInteger(7);
    query.post();
    EXPECT_EQ(Scalar("select qty from loose where name = 'a'"), "7");

    query.setSql("select * from loose where name = 'b'");
    query.open();
    query.edit();
    query.fieldByName("qty").setInteger(9);
    // Both 'b' rows match the old values, so post refuses instead of changing two rows, and the
    // query stays in Edit.
    EXPECT_THROW(query.post(), dbaccess::Error);
    EXPECT_EQ(query.state(), dbaccess::QueryState::Edit);
    query.cancel();
    // cancel restores the value read from the table, 2.
    EXPECT_EQ(query.fieldByName("qty").asInteger(), 2);
    EXPECT_EQ(Scalar("select count(*) from loose where qty = 9"), "0");
}

TEST_P(RowsTest, EditOfARowDeletedMeanwhileFailsLoudly) {
    query.setSql("select * from keyed where id = 1");
    query.open();
    dbaccess::Query other(&connection);
    other.setSql("delete from keyed where id = 1");
    // The row is deleted through another query on the same connection after query read it.
    other.execSql();
    query.edit();
    query.fieldByName("qty").setInteger(11);
    // The update finds no row, and post reports this as an error.
    EXPECT_THROW(query.post(), dbaccess::Error);
}

TEST_P(RowsTest, CancelDropsAnAppendedRow) {
    query.setSql("select * from keyed where 1=0");
    query.open();
    query.append();
    query.fieldByName("id").setInteger(3);
    // The row with id 3 is discarded before any post, so it never reaches the table.
    query.cancel();
    query.append();
    query.fieldByName("id").setInteger(4);
    query.fieldByName("name").setString("four");
    query.post();
    EXPECT_EQ(Scalar("select count(*) from keyed where id = 3"), "0");
    EXPECT_EQ(Scalar("select name from keyed where id = 4"), "four");
}

TEST_P(RowsTest, ReplacingTheStatementClosesTheQuery) {
    query.setSql("select * from keyed");
    query.open();
    EXPECT_TRUE(query.active());
    // setActive(true) on an open query keeps it where it is: id is still 1, the first row.
    query.setActive(true);  // already open: nothing changes
    EXPECT_EQ(query.fieldByName("id").asInteger(), 1);
    query.clearSql();
    EXPECT_FALSE(query.active());
    // The pieces added by addSql are joined into one statement.
    query.addSql("select *");
    query.addSql("from keyed where id = 2");
    query.open();
    EXPECT_EQ(query.fieldByName("name").asString(), "two");
}

TEST_P(RowsTest, StatementOnAClosedConnectionReconnects) {
    // After close, opening the query reconnects on its own; count is 2 from the setup rows.
    connection.close();
    EXPECT_FALSE(connection.connected());
    query.setSql("select count(*) from keyed");
    query.open();
    EXPECT_TRUE(connection.connected());
    EXPECT_EQ(query.field(0).asInteger(), 2);
}

TEST_P(RowsTest, ClosingTheConnectionClosesItsQueries) {
    query.setSql("select * from keyed");
    query.open();
    // Closing the connection closes the queries bound to it, so their fields are gone and
    // findField returns nullptr.
    connection.close();
    EXPECT_FALSE(query.active());
    EXPECT_EQ(query.findField("id"), nullptr);
}

TEST_P(RowsTest, ParametersAreBoundNotSpliced) {
    // Spliced into the SQL, this text would match every row. Bound as a parameter, it is an
    // ordinary name that matches none, so the count is 0.
    const std::string crafted = "x' or '1'='1";
    query.setSql("select count(*) from keyed where name = ?");
    query.setParams({dbaccess::Param::text(crafted)});
    query.open();
    EXPECT_EQ(query.field(0).asInteger(), 0);
    query.setSql("insert into keyed (id, name, qty) values (?, ?, ?)");
    // Param::null binds SQL NULL for qty, and execSql returns the number of rows it affected, here
    // 1.
    query.setParams({dbaccess::Param::integer(5), dbaccess::Param::text(crafted), dbaccess::Param::null()});
    EXPECT_EQ(query.execSql(), 1);
    EXPECT_EQ(Scalar("select name from keyed where id = 5"), crafted);
    // The setup rows all have a qty, so the only null is the inserted row.
    EXPECT_EQ(Scalar("select count(*) from keyed where qty is null"), "1");
}

TEST_P(RowsTest, TransactionsCommitAndRollBack) {
    connection.beginTransaction();
    query.setSql("insert into keyed values (6, 'six', 6)");
    query.execSql();
    connection.rollback();
    EXPECT_EQ(Scalar("select count(*) from keyed where id = 6"), "0");
    connection.beginTransaction();
    // The query still holds the insert, so this runs it again. The rollback removed the first id
    // 6, so this one does not collide.
    query.execSql();
    connection.commit();
    EXPECT_EQ(Scalar("select count(*) from keyed where id = 6"), "1");
}

INSTANTIATE_BACKENDS(RowsTest);

}  // namespace
