/*
 * Checks three helpers used for a run's table lists and texts. Qualified table entries are cut
 * down to their second dot-separated field. Batch-table matching is exact and case-sensitive, with
 * a fixed total over both table lists. Rate labels are printed with two decimals and the locale's
 * decimal separator.
 */
#include <gtest/gtest.h>

#include "app/engine/RunTexts.h"
#include "app/engine/TableLists.h"

TEST(TableNames, QualifiedEntriesAreReducedToTheirSecondField) {
    // An entry with no dot stays whole, "a." reduces to an empty name, and any fields after the
    // second are dropped.
    const std::pair<std::string, std::string> cases[] = {
        {"cards", "cards"}, {"db.cards", "cards"}, {"a.b.c", "b"}, {"a.", ""}, {".x", "x"}, {"x.y.z.w", "y"},
    };
    for (const auto& [entry, reduced] : cases) EXPECT_EQ(app::ReduceTableName(entry), reduced) << entry;
}

TEST(TableNames, BatchTablesMatchExactlyWithCase) {
    EXPECT_TRUE(app::IsBatchTable("images"));
    EXPECT_FALSE(app::IsBatchTable("Images"));
    EXPECT_FALSE(app::IsBatchTable("cameras"));
    int batchTables = 0;
    for (int type : {0, 1})
        for (auto entry : app::TableListFor(type)) batchTables += app::IsBatchTable(entry) ? 1 : 0;
    // The count is summed over the lists of types 0 and 1, so a batch table listed under both
    // would count twice toward the five.
    EXPECT_EQ(batchTables, 5);
}

TEST(RunTexts, RatesHaveTwoDecimals) {
    // 864 rows in a hundredth of a day: one row per second.
    EXPECT_EQ(app::PostRateLabel(864, 0.01), std::string("Post time: 1") + app::LocaleDecimalSeparator() + "00 rps");
    // One row in a third of 1/86400 of a day, which is one third of a second, is three rows per
    // second.
    EXPECT_EQ(app::SeekRateLabel(1, 1.0 / 86400 / 3),
              std::string("Seek time: 3") + app::LocaleDecimalSeparator() + "00 rps");
}
