// The copy inside the server (two SQLite files, two databases of one MariaDB server): made where
// it gives exactly what the row path gives, and left to the row path for a range the server
// refuses or holding a value the row path would write otherwise. A run with it and a run without
// it give the same lines and the same destination.

#include <gmock/gmock.h>

#include "app/engine/TableLists.h"
#include "tests/app/EngineFixture.h"

using ::testing::Contains;
using ::testing::Not;
using ::testing::StartsWith;
using tests::SortedRows;

class InEngineCopyTest : public EngineTest {
protected:
    std::string notApplicable() const override {
        const bool sameEngine =
            GetParam().engine == tests::Engine::Native && GetParam().backend != tests::Backend::PostgreSQL;
        return sameEngine ? "" : "the copy inside the server is the native engines' own";
    }
    // The destination's own rows before a run: a row the run's copy of invtags collides with.
    void prepareDestination() {
        for (std::string_view entry : app::TableListFor(app::kPictera))
            tests::Exec(destination(), "DELETE FROM " + std::string(entry));
        insertKeys(destination(), "invtags", {5});
    }
};

TEST_P(InEngineCopyTest, GivesWhatTheRowPathGivesAndLeavesItTheRangesItCannotCopyAlike) {
    createTables(app::kPictera);
    tests::Exec(destination(), "CREATE UNIQUE INDEX invtags_key ON invtags (capture_seq_nbr)");
    // contracts holds a value the row path writes otherwise than it is kept: a text in an integer
    // column (SQLite), a date-time's fraction of a second (MariaDB).
    for (tests::TestDatabase* database : {&source(), &destination()}) {
        tests::Exec(*database, "DROP TABLE contracts");
        tests::Exec(*database, backend() == tests::Backend::SQLite
                                   ? "CREATE TABLE contracts (id INTEGER, stamp DATETIME)"
                                   : "CREATE TABLE contracts (id INTEGER, stamp DATETIME(6))");
    }
    tests::Exec(source(), backend() == tests::Backend::SQLite
                              ? "INSERT INTO contracts VALUES (1, '2024-01-01 10:00:00'), ('x', '2024-01-01 10:00:01')"
                              : "INSERT INTO contracts VALUES (1, '2024-01-01 10:00:00.250000')");
    insertKeys(source(), "images", KeyRange(1, 3000));
    insertKeys(source(), "invtags", KeyRange(1, 20));
    insertKeys(source(), "cameras", KeyRange(1, 30));
    prepareDestination();

    run();
    const std::vector<std::string> inEngineLines = progress.lines;
    const std::vector<std::string> statements = progress.statements;
    std::vector<tests::Rows> inEngineRows;
    for (std::string_view entry : app::TableListFor(app::kPictera))
        inEngineRows.push_back(SortedRows(destination(), std::string(entry)));
    prepareDestination();
    run(RowByRow());

    EXPECT_EQ(inEngineLines, progress.lines);
    std::size_t table = 0;
    for (std::string_view entry : app::TableListFor(app::kPictera))
        EXPECT_EQ(inEngineRows[table++], SortedRows(destination(), std::string(entry))) << entry;
    // images and cameras were copied inside the server; contracts and the invtags range the
    // server refused went row by row.
    EXPECT_THAT(statements, Not(Contains(StartsWith("select * from images"))));
    EXPECT_THAT(statements, Not(Contains(StartsWith("select * from cameras"))));
    EXPECT_THAT(statements, Contains(StartsWith("select * from contracts")));
    EXPECT_THAT(statements, Contains(StartsWith("select * from invtags")));
    EXPECT_THAT(inEngineLines, Contains(::testing::HasSubstr("(invtags capture_seq_nbr=5)")));
}

INSTANTIATE_BACKENDS(InEngineCopyTest);
