#pragma once
// Reads one part of a table from the source: every row, the rows whose key is null, or a key
// range of a batch table, read in windows of 500 key values from the range's smallest key (the
// first range of a table: from the table's smallest key, else 0); an empty window skips
// straight to the next key the range holds. Every row of a batch table is read in windows too,
// then its rows whose key is null.

#include <cstdint>
#include <optional>
#include <string>

#include "dbaccess/KeyRange.h"
#include "dbaccess/TableReader.h"

namespace app {

class RunReport;

class SourceReader {
public:
    // `key`: the batch key column of a batch table, else empty.
    SourceReader(dbaccess::Connection& source, std::string table, std::string key, dbaccess::KeyRange range,
                 RunReport& report);

    // Opens the next row set of the part that holds a row and moves to its first row; false
    // when no row is left.
    bool openNext();
    // Moves to the next row of the open row set; false at its end.
    bool nextRow();
    const std::vector<dbaccess::Field>& row() const { return reader_.row(); }
    std::vector<dbaccess::ColumnInfo> columns() const { return reader_.columns(); }

    // The current row's key (batch tables; nothing when it is null).
    std::optional<std::int64_t> currentKey() const;

    // Key ranges: where the next window starts, nothing once no window is left; and the range
    // made to end before `to`, a key at or after that start.
    std::optional<std::int64_t> nextWindow() const;
    void endBefore(std::int64_t to);

private:
    enum class Phase { Start, Windows, NullKeys, Finished };

    bool openWindow();
    void logStatement();

    dbaccess::TableReader reader_;
    std::string key_;
    dbaccess::KeyRange range_;
    RunReport& report_;
    Phase phase_ = Phase::Start;
    std::int64_t windowStart_ = 0;
    int keyColumn_ = -1;
};

}  // namespace app
