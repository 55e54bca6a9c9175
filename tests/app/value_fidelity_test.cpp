// Values at the edges of their types on every pair of back-ends: a fraction of a second, a bit
// and a double arrive whole and verify as equal, and a destination value one microsecond, one
// bit or one unit in the last place away fails the comparison (where a reader cannot get a
// column exactly, the comparison says so instead). Zero dates into a server that keeps none are
// row errors naming the column, or NULL on request, counted; a value held with fewer digits is
// written and counted for a warning line.

#include <gmock/gmock.h>

#include "app/engine/TableChecksum.h"
#include "app/engine/TableLists.h"
#include "tests/app/EngineFixture.h"
#include "tests/common/SqlTypes.h"

using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

constexpr tests::TypeNames kMomentType{"DATETIME", "DATETIME(6)", "TIMESTAMP(6)", "DATETIME2(6)"};
constexpr tests::TypeNames kFlagType{"INTEGER", "BIT(1)", "SMALLINT", "BIT"};

std::string CreateSamples(tests::Backend backend) {
    return "CREATE TABLE cameras (id INTEGER, moment " + kMomentType.on(backend) + ", flag " + kFlagType.on(backend) +
           ", ratio " + tests::kDoubleType.on(backend) + ")";
}

// One destination value changed, and the column it is in.
struct Alteration {
    const char* what;
    const char* column;
    const char* assignment;
};
const Alteration kAlterations[] = {
    {"one microsecond", "moment", "moment = '2024-05-06 07:08:09.123457'"},
    {"one bit", "flag", "flag = 0"},
    {"one unit in the last place", "ratio", "ratio = 0.30000000000000004"},
};

}  // namespace

class AlteredValueTest : public EngineTest {
protected:
    void checkAlterations() {
        createTablesWithCameras(app::kPictera, CreateSamples);
        tests::Exec(source(), "INSERT INTO cameras VALUES (1, '2024-05-06 07:08:09.123456', 1, 0.3)");

        const auto result = run(app::RunOptions{.verify = true});
        ASSERT_EQ(result.errors, 0) << ::testing::PrintToString(progress.lines);
        const std::string inexact = inexactReason();
        if (inexact.empty())
            EXPECT_EQ(tableLines("cameras").back(), "Verified: 1 rows, checksum equal");
        else
            EXPECT_THAT(tableLines("cameras"), Contains("Verify: ratio cannot be verified exactly: " + inexact));

        for (const Alteration& alteration : kAlterations) {
            tests::Exec(destination(), "DELETE FROM cameras");
            tests::Exec(destination(), "INSERT INTO cameras VALUES (1, '2024-05-06 07:08:09.123456', 1, 0.3)");
            EXPECT_TRUE(compare().equal()) << "before: " << alteration.what;
            tests::Exec(destination(), std::string("UPDATE cameras SET ") + alteration.assignment);
            const app::TableComparison comparison = compare();
            if (!inexact.empty() && std::string(alteration.column) == "ratio") {
                ASSERT_EQ(comparison.inexact.size(), 1u) << alteration.what;
                EXPECT_EQ(comparison.inexact[0].column, "ratio");
                continue;
            }
            EXPECT_FALSE(comparison.equal()) << alteration.what;
        }
    }

private:
    // The SQLite ODBC driver hands doubles over as 15-digit text.
    std::string inexactReason() const {
        const bool sqliteByOdbc = engine() == tests::Engine::Odbc && (backend() == tests::Backend::SQLite ||
                                                                      destinationBackend() == tests::Backend::SQLite);
        return sqliteByOdbc ? "the SQLite ODBC driver hands doubles over as text of 15 significant digits" : "";
    }

    app::TableComparison compare() {
        dbaccess::Connection from, to;
        tests::Connect(from, source());
        tests::Connect(to, destination());
        return app::CompareTables(from, to, "cameras");
    }
};

// One fixture per destination; the sources are the cases.
template <tests::Backend Destination>
class AlteredValueInto : public AlteredValueTest {
protected:
    tests::Backend destinationBackend() const override { return Destination; }
};
class AlteredValueIntoSqlite : public AlteredValueInto<tests::Backend::SQLite> {};
class AlteredValueIntoMariaDb : public AlteredValueInto<tests::Backend::MariaDB> {};
class AlteredValueIntoPostgreSql : public AlteredValueInto<tests::Backend::PostgreSQL> {};
class AlteredValueIntoSqlServer : public AlteredValueInto<tests::Backend::SQLServer> {};

TEST_P(AlteredValueIntoSqlite, EachAlterationFailsTheComparison) { checkAlterations(); }
TEST_P(AlteredValueIntoMariaDb, EachAlterationFailsTheComparison) { checkAlterations(); }
TEST_P(AlteredValueIntoPostgreSql, EachAlterationFailsTheComparison) { checkAlterations(); }
TEST_P(AlteredValueIntoSqlServer, EachAlterationFailsTheComparison) { checkAlterations(); }
INSTANTIATE_BACKENDS(AlteredValueIntoSqlite);
INSTANTIATE_BACKENDS(AlteredValueIntoMariaDb);
INSTANTIATE_BACKENDS(AlteredValueIntoPostgreSql);
INSTANTIATE_BACKENDS(AlteredValueIntoSqlServer);

// MariaDB, where its sql_mode allows zero dates, into PostgreSQL, which keeps none; the
// destination column keeps whole seconds.
class ZeroDateTest : public EngineTest {
protected:
    std::string notApplicable() const override {
        return backend() == tests::Backend::MariaDB ? "" : "only MariaDB keeps zero dates";
    }
    tests::Backend destinationBackend() const override { return tests::Backend::PostgreSQL; }

    void createCameras() {
        createTables(app::kPictera);
        tests::Exec(source(), "DROP TABLE cameras");
        tests::Exec(source(), "CREATE TABLE cameras (id INTEGER, taken DATETIME(6))");
        tests::Exec(source(),
                    "SET STATEMENT sql_mode = '' FOR INSERT INTO cameras VALUES "
                    "(1, '2024-05-06 07:08:09'), (2, '0000-00-00 00:00:00'), (3, '2024-05-06 07:08:09.5')");
        tests::Exec(destination(), "DROP TABLE cameras");
        tests::Exec(destination(), "CREATE TABLE cameras (id INTEGER, taken TIMESTAMP(0))");
    }
};

TEST_P(ZeroDateTest, AZeroDateIsARowErrorNamingTheColumn) {
    createCameras();
    const auto result = run(RowByRow());
    EXPECT_EQ(result.errors, 1) << ::testing::PrintToString(progress.lines);
    const auto lines = tableLines("cameras");
    EXPECT_THAT(lines, Contains(HasSubstr("The zero date '0000-00-00 00:00:00' cannot be stored in field 'taken'")));
    EXPECT_THAT(lines, Contains("Warning: cameras.taken: 1 values rounded to the destination's precision (seconds)"));
    EXPECT_EQ(countRows(destination(), "cameras"), 2);
}

TEST_P(ZeroDateTest, OnRequestAZeroDateArrivesAsNullAndIsCounted) {
    createCameras();
    app::RunOptions options = RowByRow();
    options.zeroDatesToNull = true;
    const auto result = run(options);
    EXPECT_EQ(result.errors, 0) << ::testing::PrintToString(progress.lines);
    EXPECT_THAT(tableLines("cameras"), Contains("cameras.taken: 1 zero dates written as NULL"));
    EXPECT_EQ(countRows(destination(), "cameras", "id = 2 AND taken IS NULL"), 1);
}

INSTANTIATE_BACKENDS(ZeroDateTest);
