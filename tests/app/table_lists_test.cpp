#include <gtest/gtest.h>

#include "engine/RunTexts.h"
#include "engine/TableLists.h"

TEST(TableNames, QualifiedEntriesAreReducedToTheirSecondField) {
    const std::pair<std::string, std::string> cases[] = {
        {"cards", "cards"}, {"db.cards", "cards"}, {"a.b.c", "b"}, {"a.", ""}, {".x", "x"}, {"x.y.z.w", "y"},
    };
    for (const auto& [entry, reduced] : cases) EXPECT_EQ(converter::ReduceTableName(entry), reduced) << entry;
}

TEST(TableNames, BatchTablesMatchExactlyWithCase) {
    EXPECT_TRUE(converter::IsBatchTable("images"));
    EXPECT_FALSE(converter::IsBatchTable("Images"));
    EXPECT_FALSE(converter::IsBatchTable("cameras"));
    int batchTables = 0;
    for (int type : {0, 1})
        for (auto entry : converter::TableListFor(type)) batchTables += converter::IsBatchTable(entry) ? 1 : 0;
    EXPECT_EQ(batchTables, 5);
}

TEST(RunTexts, RatesHaveTwoDecimals) {
    // 864 rows in a hundredth of a day: one row per second.
    EXPECT_EQ(converter::PostRateLabel(864, 0.01), std::string("Post time: 1") + converter::LocaleDecimalSeparator() + "00 rps");
    EXPECT_EQ(converter::SeekRateLabel(1, 1.0 / 86400 / 3), std::string("Seek time: 3") + converter::LocaleDecimalSeparator() + "00 rps");
}
