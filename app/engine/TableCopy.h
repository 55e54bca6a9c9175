#pragma once
// The copy of one table from the source query to the destination query: its message lines,
// the row loop with its counters, rates and labels, row errors and table errors.

#include <atomic>
#include <optional>
#include <string>

#include "engine/CommitBatches.h"
#include "engine/CopyProgress.h"

namespace db {
class Query;
}

namespace converter {

class SourceReader;

class TableCopy {
public:
    // `errors` is the run's error count, raised by each row or table error.
    TableCopy(db::Query& source, db::Query& destination, CopyProgress& progress, const std::atomic<bool>& cancelled,
              long long& errors);

    // Copies one list entry; table errors are reported and counted here, other exceptions
    // propagate. Both queries are closed afterwards.
    void run(const std::string& entry);

private:
    void copyTable(const std::string& entry);
    void deleteDestinationRows(const std::string& table);
    void openDestination(const std::string& table);
    void copyRows(SourceReader& reader, bool batch);
    void copyRow(SourceReader& reader, bool batch);
    void showRates();
    void reportRefusedRows();
    void reportUnkeptRows(const UnkeptRowsError& error);
    void keepPostedRows();
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

    db::Query& source_;
    db::Query& destination_;
    CopyProgress& progress_;
    const std::atomic<bool>& cancelled_;
    long long& errors_;

    std::string destinationSql_;
    std::optional<CommitBatches> batches_;
    long long attempted_ = 0;
    long long posted_ = 0;
    double seekDays_ = 0;
    double postDays_ = 0;
};

}  // namespace converter
