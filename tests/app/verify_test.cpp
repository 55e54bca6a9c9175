// Verifying each table after its copy: equal copies pass, and a destination that differs from
// its source (a trigger changed a value, a row too many) fails and counts as an error.

#include <gmock/gmock.h>

#include "app/engine/TableLists.h"
#include "tests/app/EngineFixture.h"

using ::testing::ElementsAre;
using ::testing::StartsWith;

class VerifyTest : public EngineTest {
protected:
    // A destination that changes every camera's name written: a trigger renames it.
    void changeInsertedCameraNames() {
        switch (destination().backend()) {
            case tests::Backend::SQLite:
                tests::Exec(destination(),
                            "CREATE TRIGGER rename_camera AFTER INSERT ON cameras BEGIN "
                            "UPDATE cameras SET name = 'renamed' WHERE id = NEW.id; END");
                break;
            case tests::Backend::MariaDB:
                tests::Exec(
                    destination(),
                    "CREATE TRIGGER rename_camera BEFORE INSERT ON cameras FOR EACH ROW SET NEW.name = 'renamed'");
                break;
            case tests::Backend::PostgreSQL:
                tests::Exec(destination(),
                            "CREATE FUNCTION rename_camera() RETURNS trigger LANGUAGE plpgsql AS "
                            "$$ BEGIN NEW.name := 'renamed'; RETURN NEW; END $$");
                tests::Exec(destination(),
                            "CREATE TRIGGER rename_camera BEFORE INSERT ON cameras FOR EACH ROW "
                            "EXECUTE FUNCTION rename_camera()");
                break;
            case tests::Backend::SQLServer:
                // Rows reach SQL Server by bulk load, which fires triggers on SQL Server (the load
                // asks it to) but not on the test server: a char column, which pads each name
                // with blanks, changes the values there instead.
                tests::Exec(destination(), "DROP TABLE cameras");
                tests::Exec(destination(), "CREATE TABLE cameras (id INTEGER, name CHAR(20))");
                break;
        }
    }
};

TEST_P(VerifyTest, AnIdenticalCopyIsVerifiedTableByTable) {
    createTables(app::kPictera);
    tests::Exec(source(), "INSERT INTO cameras VALUES (1, 'north'), (2, 'south'), (2, 'south'), (3, NULL)");
    insertKeys(source(), "images", {9, std::nullopt, 3, 700, 4});

    const auto result = run(app::RunOptions{.verify = true});

    EXPECT_EQ(result.errors, 0) << ::testing::PrintToString(progress.lines);
    EXPECT_EQ(result.verifyMismatches, 0);
    const auto cameras = tableLines("cameras");
    EXPECT_THAT(std::vector(cameras.end() - 2, cameras.end()),
                ElementsAre("Completed. 4 rows attempted, 4 posted.", "Verified: 4 rows, checksum equal"));
    EXPECT_EQ(tableLines("images").back(), "Verified: 5 rows, checksum equal");
    EXPECT_EQ(tableLines("contracts").back(), "Verified: 0 rows, checksum equal");
    ASSERT_TRUE(progress.finished);
    for (const app::TableSummary& table : progress.finished->tables) EXPECT_EQ(table.verified, true) << table.table;
}

TEST_P(VerifyTest, AValueChangedByADestinationTriggerFailsTheTable) {
    createTables(app::kPictera);
    tests::Exec(source(), "INSERT INTO cameras VALUES (1, 'north'), (2, 'south')");
    changeInsertedCameraNames();

    const auto result = run(app::RunOptions{.verify = true});

    const auto cameras = tableLines("cameras");
    EXPECT_EQ(cameras.end()[-2], "Completed. 2 rows attempted, 2 posted.");
    EXPECT_THAT(cameras.back(), StartsWith("Verify FAILED: 2 rows on both sides, checksums differ (source "));
    EXPECT_EQ(result.verifyMismatches, 1);
    EXPECT_EQ(result.errors, 1);
    EXPECT_EQ(progress.lines.back(), "Exiting loop, 1 errors.");
    EXPECT_EQ(tableLines("camgroups").back(), "Verified: 0 rows, checksum equal");
    ASSERT_TRUE(progress.finished);
    EXPECT_EQ(progress.finished->tables.front().verified, false);
    EXPECT_EQ(progress.finished->tables.front().errors, 1);
}

TEST_P(VerifyTest, ARowTooManyInTheDestinationNamesBothCounts) {
    createTables(app::kPictera);
    tests::Exec(source(), "INSERT INTO cameras VALUES (1, 'north')");
    tests::Exec(destination(), "INSERT INTO cameras VALUES (7, 'left over')");

    const auto result = run(app::RunOptions{.verify = true});

    EXPECT_EQ(tableLines("cameras").back(), "Verify FAILED: 1 rows in the source, 2 in the destination");
    EXPECT_EQ(result.verifyMismatches, 1);
}

// Only the columns both sides have are compared.
TEST_P(VerifyTest, ColumnsOfOneSideOnlyAreLeftOut) {
    createTables(app::kPictera);
    tests::Exec(destination(), "DROP TABLE cameras");
    tests::Exec(destination(), "CREATE TABLE cameras (NAME VARCHAR(40), id INTEGER, added INTEGER DEFAULT 5)");
    tests::Exec(source(), "INSERT INTO cameras VALUES (1, 'north'), (2, NULL)");

    const auto result = run(app::RunOptions{.verify = true});

    EXPECT_EQ(result.verifyMismatches, 0) << ::testing::PrintToString(progress.lines);
    EXPECT_EQ(tableLines("cameras").back(), "Verified: 2 rows, checksum equal");
}

INSTANTIATE_BACKENDS(VerifyTest);
