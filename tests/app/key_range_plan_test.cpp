// Cutting a batch table into key ranges: every key falls into exactly one range whatever the
// table's keys, counts and bounds, and a range is cut in two only where windows are left.

#include <gmock/gmock.h>

#include <climits>

#include "app/engine/KeyRangePlan.h"
#include "app/engine/TableLists.h"

using dbaccess::KeyRange;

namespace {

// The key ranges of a cut, checked to follow one another from its start to no upper end, with
// the null keys last.
void ExpectKeysCoveredOnce(const std::vector<KeyRange>& ranges, std::optional<std::int64_t> from) {
    ASSERT_GE(ranges.size(), 2u);
    EXPECT_EQ(ranges.back(), KeyRange::NullKeys());
    EXPECT_EQ(ranges.front().from, from);
    for (std::size_t i = 0; i + 1 < ranges.size(); ++i) {
        EXPECT_EQ(ranges[i].kind, KeyRange::Kind::Keys);
        if (i + 2 < ranges.size()) {
            ASSERT_TRUE(ranges[i].to);
            EXPECT_EQ(ranges[i + 1].from, ranges[i].to) << i;
            EXPECT_LT(ranges[i].from.value_or(LLONG_MIN), *ranges[i].to) << i;
        }
    }
    EXPECT_FALSE(ranges[ranges.size() - 2].to);
}

}  // namespace

TEST(KeyRangePlan, EveryKeyFallsIntoOneRangeOfAboutEqualRows) {
    struct Case {
        const char* what;
        std::optional<std::int64_t> from, smallest, largest;
        std::optional<long long> rows;
        int workers;
        std::size_t keyRanges;
    };
    const Case cases[] = {
        {"an empty table", std::nullopt, std::nullopt, std::nullopt, 0, 4, 1},
        {"a small table", std::nullopt, 1, 1200, 1200, 4, 1},
        {"a million rows, one worker: ranges of a commit", std::nullopt, 1, 1000000, 1000000, 1, 20},
        {"a million rows, four workers", std::nullopt, 1, 1000000, 1000000, 4, 20},
        {"100,000 rows, four workers: at least four ranges each", std::nullopt, 1, 100000, 100000, 4, 16},
        {"no count: one range", std::nullopt, 1, 1000000, std::nullopt, 4, 1},
        {"keys narrower than the rows: no range narrower than a window", std::nullopt, 1, 1000, 900000, 4, 2},
        {"the widest keys", std::nullopt, LLONG_MIN, LLONG_MAX, 1000000, 4, 20},
        {"resumed from a key", 600000, 600001, 1000000, 1000000, 1, 20},
        {"resumed above every key", 1000, std::nullopt, std::nullopt, 500, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<KeyRange> ranges = app::CutBatchTable(c.from, c.smallest, c.largest, c.rows, c.workers);
        ExpectKeysCoveredOnce(ranges, c.from);
        EXPECT_EQ(ranges.size() - 1, c.keyRanges);
    }
    // Keys spread evenly: ranges of equal width.
    const auto even = app::CutBatchTable(std::nullopt, 1, 1000000, 1000000, 1);
    EXPECT_EQ(even[1].from, 50001);
    EXPECT_EQ(even[1].to, 100001);
}

TEST(KeyRangePlan, ARangeIsCutHalfwayThroughTheKeysLeftWhileTwoWindowsAreLeft) {
    const std::int64_t window = app::kKeyWindow;
    struct Case {
        KeyRange range;
        std::int64_t next;
        std::optional<std::int64_t> largest;
        std::optional<std::int64_t> cut;
    };
    const Case cases[] = {
        {KeyRange::Between(0, 10000), 2000, 99999, 6000},
        {KeyRange::Between(0, std::nullopt), 2000, 9999, 6000},  // an open end reaches the largest key
        {KeyRange::Between(0, std::nullopt), 2000, std::nullopt, std::nullopt},
        {KeyRange::Between(0, 10000), 10000 - 2 * window, std::nullopt, 10000 - window},
        {KeyRange::Between(0, 10000), 10000 - 2 * window + 1, std::nullopt, std::nullopt},
        {KeyRange::Between(std::nullopt, LLONG_MAX), LLONG_MAX - 4 * window, std::nullopt, LLONG_MAX - 2 * window},
        {KeyRange::NullKeys(), 0, 100, std::nullopt},
        {KeyRange::All(), 0, 100, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::SplitPoint(c.range, c.next, c.largest), c.cut) << c.range.text() << " at " << c.next;
}
