#pragma once
// The copy of one table from the source connection to the destination connection: its message
// lines, the row loop with its counters, row errors and table errors.

#include <atomic>
#include <optional>
#include <string>

#include "dbaccess/TableWriter.h"
#include "engine/CopyProgress.h"

namespace converter {

class SourceReader;

class TableCopy {
public:
    // `errors` is the run's error count, raised by each row or table error.
    TableCopy(db::Connection& source, db::Connection& destination, CopyProgress& progress,
              const std::atomic<bool>& cancelled, long long& errors);

    // Copies one list entry; table errors are reported and counted here, other exceptions
    // propagate.
    void run(const std::string& entry);

private:
    void copyTable(const std::string& entry);
    void copyRows(SourceReader& reader, bool batch);
    void reportRefusedRows();
    void reportUnkeptRows(const db::UnkeptRowsError& error);
    void keepWrittenRows();
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

    db::Connection& source_;
    db::Connection& destination_;
    CopyProgress& progress_;
    const std::atomic<bool>& cancelled_;
    long long& errors_;

    std::string table_;
    std::optional<db::TableWriter> writer_;
    TableCounters counters_;
};

}  // namespace converter
