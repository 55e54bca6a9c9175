/*
 * Cuts a batch table's keys into ranges and later cuts a running range in two. All key arithmetic
 * is done in 128 bits so that keys near the ends of the 64-bit range never overflow. CutBatchTable
 * asks RangeCount how many ranges the row count and the key span allow, then places the cuts
 * evenly between the smallest and the largest key.
 */
#include "app/engine/KeyRangePlan.h"

#include <algorithm>

#include "app/engine/TableLists.h"

namespace app {
namespace {

// Keys from `first` to `last`, counted without overflow.
__int128 KeysBetween(std::int64_t first, std::int64_t last) { return static_cast<__int128>(last) - first + 1; }

// Example: 1,000,000 rows and 4 workers give 1,000,000 / 16 = 62,500 rows per range, clamped to
// 50,000, so 20 ranges by rows. The key span can lower that count further. An unknown or
// non-positive row count gives one range.
long long RangeCount(std::optional<long long> rows, __int128 keys, int workers) {
    if (!rows || *rows <= 0) return 1;
    const long long perRange = std::clamp(*rows / (4LL * std::max(workers, 1)), kLeastRangeRows, kMostRangeRows);
    const __int128 byRows = (*rows + perRange - 1) / perRange;
    const __int128 byWindows = (keys + kKeyWindow - 1) / kKeyWindow;  // no range narrower than a window
    return static_cast<long long>(std::max<__int128>(1, std::min(byRows, byWindows)));
}

}  // namespace

std::vector<dbaccess::KeyRange> CutBatchTable(std::optional<std::int64_t> from, std::optional<std::int64_t> smallest,
                                              std::optional<std::int64_t> largest, std::optional<long long> rows,
                                              int workers) {
    std::vector<dbaccess::KeyRange> ranges;
    std::optional<std::int64_t> start = from;
    if (smallest && largest && *largest >= *smallest) {
        const __int128 keys = KeysBetween(*smallest, *largest);
        const long long count = RangeCount(rows, keys, workers);
        for (long long i = 1; i < count; ++i) {
            // The i-th cut sits i/count of the way through the keys: smallest 1, 100 keys and
            // count 4 give cuts at 26, 51 and 76.
            const auto cut = static_cast<std::int64_t>(*smallest + keys * i / count);
            // A cut at or below the start would make an empty or backward range, so it is dropped
            // and the range from the start takes its keys.
            if (start && cut <= *start) continue;
            ranges.push_back(dbaccess::KeyRange::Between(start, cut));
            start = cut;
        }
    }
    // The last key range has no upper bound, so every key at or above the start falls into one.
    // Without smallest and largest it is the only key range.
    ranges.push_back(dbaccess::KeyRange::Between(start, std::nullopt));
    ranges.push_back(dbaccess::KeyRange::NullKeys());
    return ranges;
}

std::optional<std::int64_t> SplitPoint(const dbaccess::KeyRange& range, std::int64_t next,
                                       std::optional<std::int64_t> largest) {
    if (range.kind != dbaccess::KeyRange::Kind::Keys) return std::nullopt;
    if (!range.to && !largest) return std::nullopt;
    // An open range ends at largest + 1, computed in 128 bits so that the largest int64 key does
    // not overflow.
    const __int128 end = range.to ? static_cast<__int128>(*range.to) : static_cast<__int128>(*largest) + 1;
    const __int128 left = end - next;
    if (left < 2 * kKeyWindow) return std::nullopt;
    return static_cast<std::int64_t>(next + left / 2);
}

}  // namespace app
