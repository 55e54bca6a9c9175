#pragma once
// The copy of one table from the source connection to the destination connection: its message
// lines, the row loop with its counters, row errors and table errors, and, when asked for,
// resuming an interrupted copy, verifying the copy, writing refused rows to a reject file and
// stopping at the most row errors allowed. The counters stay exact after any error: rows the
// destination did not keep are taken off the posted count, and the table's closing line gives
// both counts whatever ended it.

#include <atomic>
#include <optional>
#include <string>

#include "app/engine/CopyProgress.h"
#include "app/engine/RunOptions.h"
#include "app/engine/RunSummary.h"
#include "dbaccess/TableWriter.h"

namespace app {

class SourceReader;
struct TableComparison;

class TableCopy {
public:
    // `result` is the run's: its error counts are raised by each error of this table.
    TableCopy(dbaccess::Connection& source, dbaccess::Connection& destination, CopyProgress& progress,
              const std::atomic<bool>& cancelled, const RunOptions& options, RunResult& result);

    // Copies one list entry and returns what it did; table errors are reported and counted
    // here, other exceptions propagate.
    TableSummary run(const std::string& entry);

private:
    void copyTable(const std::string& entry);
    void copyRows(SourceReader& reader, bool batch);
    void reportRefusedRows();
    void reportTableError(const std::string& message, long long lostRows);
    void reportComparison(const TableComparison& comparison);
    long long keepWrittenRows();
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

    dbaccess::Connection& source_;
    dbaccess::Connection& destination_;
    CopyProgress& progress_;
    const std::atomic<bool>& cancelled_;
    const RunOptions& options_;
    RunResult& result_;

    std::string table_;
    std::optional<dbaccess::TableWriter> writer_;
    TableCounters counters_;
    TableSummary summary_;
};

}  // namespace app
