// CopyMatchingFields: values land in the destination column of the same name, whatever the
// order and letter case; null source values leave the destination field as it was.
#include <gtest/gtest.h>

#include "dbaccess/Connection.h"
#include "dbaccess/Error.h"
#include "dbaccess/Query.h"
#include "dbaccess/RecordHelpers.h"
#include "tests/common/TestDatabase.h"

namespace {

// The tables share three columns under different letter case and in a different order, and each
// has one column the other lacks. The source row has a null Qty; the destination row is (5,
// 'kept', 7, 'old').
class RecordCopyTest : public tests::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        tests::Exec(database(), "create table src (Dev_ID int, Label varchar(20), Qty int, only_in_source int)");
        tests::Exec(database(),
                    "create table dst (qty int, only_in_dest varchar(10), dev_id int primary key, label varchar(20))");
        tests::Exec(database(), "insert into src values (7, 'seven', null, 1)");
        tests::Exec(database(), "insert into dst values (5, 'kept', 7, 'old')");
        tests::Connect(connection, database());
    }

    // Runs a statement on the test's own connection (SQLite would make a second one wait for
    // the read lock of the open source query).
    void Exec(const std::string& sql) {
        // The statement runs on the fixture's own connection, so it does not wait behind the open
        // source query.
        dbaccess::Query statement(&connection);
        statement.setSql(sql);
        statement.execSql();
    }

    void OpenSource() {
        source.setSql("select * from src");
        source.open();
    }

    dbaccess::Connection connection;
    // Both queries use the same connection. connection is declared above them, so it is already
    // constructed when these initializers take its address.
    dbaccess::Query source{&connection};
    dbaccess::Query destination{&connection};
};

TEST_P(RecordCopyTest, AppendedRowTakesSameNamedNonNullValues) {
    // dst is emptied first, so the appended row with dev_id 7 does not collide with the existing
    // key 7.
    Exec("delete from dst");
    OpenSource();
    destination.setSql("select * from dst where 1=0");
    destination.open();
    destination.append();
    // After open, the source sits on its only row, (7, 'seven', null, 1), which is the row copied.
    dbaccess::CopyMatchingFields(source, destination);
    EXPECT_EQ(destination.fieldByName("dev_id").asInteger(), 7);
    EXPECT_EQ(destination.fieldByName("label").asString(), "seven");
    // qty is null in the source, so it is not assigned and stays unmodified. only_in_dest has no
    // source column at all.
    EXPECT_FALSE(destination.fieldByName("qty").modified());
    EXPECT_FALSE(destination.fieldByName("only_in_dest").modified());
    destination.post();

    dbaccess::Query check(&connection);
    check.setSql("select * from dst");
    check.open();
    EXPECT_EQ(check.fieldByName("label").asString(), "seven");
    // qty is stored as null because the insert left it unassigned, not because a null was copied
    // into it.
    EXPECT_TRUE(check.fieldByName("qty").isNull());
}

TEST_P(RecordCopyTest, EditedRowKeepsItsValueWhereTheSourceIsNull) {
    OpenSource();
    destination.setSql("select * from dst");
    destination.open();
    destination.edit();
    dbaccess::CopyMatchingFields(source, destination);
    destination.post();
    // qty keeps its 5 because the source Qty is null, while label changes from 'old' to 'seven'.
    EXPECT_EQ(destination.fieldByName("qty").asInteger(), 5);
    EXPECT_EQ(destination.fieldByName("label").asString(), "seven");
    EXPECT_EQ(destination.fieldByName("only_in_dest").asString(), "kept");
}

TEST_P(RecordCopyTest, AValueTheDestinationCannotTakeRaisesNamingTheField) {
    // typed.label is an int, so the source's 'seven' cannot be stored in it, and the error must
    // name the field.
    Exec("create table typed (label int)");
    OpenSource();
    destination.setSql("select * from typed where 1=0");
    destination.open();
    destination.append();
    try {
        dbaccess::CopyMatchingFields(source, destination);
        ADD_FAILURE();
    } catch (const dbaccess::Error& e) {
        EXPECT_NE(std::string(e.what()).find("label"), std::string::npos) << e.what();
    }
}

INSTANTIATE_BACKENDS(RecordCopyTest);

}  // namespace
