#pragma once
// Which source row sets one table is read from. A plain table is one "select * from" of the
// whole table. A batch table is read in windows of 500 key values from its smallest key; an
// empty window skips straight to the next key that exists, and the rows whose key is null
// come last, so every row is read once.

#include <string>

#include "engine/CopyProgress.h"

namespace db {
class Field;
class Query;
}  // namespace db

namespace converter {

class SourceReader {
public:
    SourceReader(db::Query& source, std::string table, bool batch, CopyProgress& progress);

    // Batch tables: reads the smallest non-null key (0 when there is none) as the first
    // window's start and returns it.
    long long findMinimum();

    // Opens the next row set into the (closed) source query; false when none is left.
    // The first row is current, or the query is at end of data.
    bool openNext();

    // The current row's key as text (batch tables).
    std::string currentKey() const;

private:
    enum class Phase { Whole, Windows, Finished };

    void open(const std::string& sql);
    // The smallest key at or above `from`, false when there is none.
    bool nextKeyFrom(long long from, long long& key);
    std::string windowStatement(long long start) const;

    db::Query& source_;
    std::string table_;
    std::string key_;
    Phase phase_;
    long long windowStart_ = 0;
    CopyProgress& progress_;
    db::Field* keyField_ = nullptr;
};

}  // namespace converter
