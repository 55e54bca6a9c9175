#pragma once
// Which source row sets one table is read from. A plain table is read whole. A batch table is
// read in windows of 500 key values from its smallest key; an empty window skips straight to
// the next key that exists, and the rows whose key is null come last, so every row is read once.

#include <cstdint>
#include <optional>
#include <string>

#include "app/engine/CopyProgress.h"
#include "dbaccess/TableReader.h"

namespace app {

class SourceReader {
public:
    SourceReader(dbaccess::Connection& source, std::string table, bool batch, CopyProgress& progress);

    // Batch tables: reads the smallest non-null key (0 when there is none) as the first
    // window's start and returns it. From a given key: the smallest key at or above it, else
    // that key itself, so no window below it is read.
    long long findMinimum(std::optional<std::int64_t> from = std::nullopt);

    // Opens the next row set that holds a row and moves to its first row; false when no row
    // is left.
    bool openNext();
    // Moves to the next row of the open row set; false at its end.
    bool nextRow();
    const std::vector<dbaccess::Field>& row() const { return reader_.row(); }
    std::vector<dbaccess::ColumnInfo> columns() const { return reader_.columns(); }

    // The current row's key (batch tables; nothing when it is null).
    std::optional<std::int64_t> currentKey() const;

private:
    enum class Phase { Whole, Windows, Finished };

    void logStatement();

    dbaccess::TableReader reader_;
    std::string key_;
    Phase phase_;
    long long windowStart_ = 0;
    CopyProgress& progress_;
    int keyColumn_ = -1;
};

}  // namespace app
