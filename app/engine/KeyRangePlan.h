#pragma once
// How a batch table is cut into key ranges that workers copy apart, each committed whole before
// the next is recorded as done: ranges of about equal row counts between the smallest and the
// largest key (the table's row count tells how many; keys are taken to spread evenly), the
// first open below and the last open above so that every key falls into one, then the rows
// whose key is null. Ranges are no longer than one commit of the table writer, and no shorter
// than a few key windows; a range still long when a worker has run out of work is cut in two.

#include <cstdint>
#include <optional>
#include <vector>

#include "dbaccess/KeyRange.h"

namespace app {

// Rows per range: as many ranges as this gives, at least four per worker.
inline constexpr long long kMostRangeRows = 50000;
inline constexpr long long kLeastRangeRows = 5000;

// The ranges of a batch table read from `from` (every key when nothing). `smallest` and
// `largest` are the table's keys at or above `from`, nothing when it has none; `rows` its row
// count where known.
std::vector<dbaccess::KeyRange> CutBatchTable(std::optional<std::int64_t> from, std::optional<std::int64_t> smallest,
                                              std::optional<std::int64_t> largest, std::optional<long long> rows,
                                              int workers);

// Where a key range whose next window starts at `next` is cut in two: halfway through the keys
// left (an open end reaches the table's largest key); nothing when fewer than two windows are left.
std::optional<std::int64_t> SplitPoint(const dbaccess::KeyRange& range, std::int64_t next,
                                       std::optional<std::int64_t> largest);

}  // namespace app
