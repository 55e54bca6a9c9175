#pragma once
// One table of a run as the workers that copy it share it: what its preparation decided (its
// reduced name, whether it is read in key ranges, how its copy is done inside the server), its
// counters added up over the workers, and why it stopped, if it did. Safe to use from several
// threads once prepared.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/engine/CopyProgress.h"
#include "app/engine/RunSummary.h"
#include "app/engine/TableChecksum.h"
#include "dbaccess/InEngineCopy.h"
#include "dbaccess/ValueFit.h"

namespace app {

// The rows a table holds; nothing when it cannot be counted, which costs the progress figures
// only: the copy reports its own errors.
std::optional<long long> CountOrNothing(dbaccess::Connection& source, const std::string& table);

class TableJob {
public:
    using Clock = std::chrono::steady_clock;

    TableJob(int position, std::string entry) : position_(position), entry_(std::move(entry)) {}

    int position() const { return position_; }           // in the run's list, from 0
    const std::string& entry() const { return entry_; }  // the list entry

    // Decided by the preparation, before any range is handed out.
    std::string table;  // reduced
    bool batch = false;
    std::optional<long long> sourceRows;     // counted before the run when several workers copy
    std::optional<std::int64_t> largestKey;  // batch tables
    std::optional<dbaccess::InEngineCopy> inEngine;
    std::optional<TableComparison> resumeComparison;  // made to decide a resumed table was whole
    Clock::time_point started{};

    // The rows one worker handles, added as they go: attempted (with the time it took to read)
    // before it is written, posted once the writer took it.
    void rowAttempted(double seekSeconds);
    void rowPosted(double postSeconds, std::optional<std::int64_t> key);
    void readingTook(double seekSeconds);
    void rowsCopied(long long rows, double seconds, std::optional<std::int64_t> largestKey);  // inside the server
    // Rows taken back off the counts: never attempted after the row error limit, or posted and
    // then not kept.
    void takeBack(long long attempted, long long posted);
    TableCounters counters() const;

    // After a range the server did not copy, the table's other ranges go the row path.
    bool copiesInEngine() const { return inEngine && !inEngineRefused_.load(); }
    void inEngineRefused() { inEngineRefused_ = true; }

    // Why the table stops before its end; its workers stop at their next row.
    enum class Stop { None, TableError, RowErrorLimit, Skipped };
    void stop(Stop why);
    Stop stopped() const { return stop_.load(); }

    // The table's errors: refused rows (row errors as well), table errors, a verify mismatch.
    void countError(bool rowError) {
        ++errors_;
        if (rowError) ++rowErrors_;
    }
    long long errors() const { return errors_; }
    long long rowErrors() const { return rowErrors_; }

    // Values that did not arrive whole, per destination column, added up over the workers.
    void addFits(const std::vector<dbaccess::ColumnFitCount>& fits);
    std::vector<dbaccess::ColumnFitCount> fits() const;

private:
    const int position_;
    const std::string entry_;
    mutable std::mutex mutex_;
    TableCounters counters_;
    std::vector<dbaccess::ColumnFitCount> fits_;
    std::atomic<bool> inEngineRefused_{false};
    std::atomic<Stop> stop_{Stop::None};
    std::atomic<long long> errors_{0};
    std::atomic<long long> rowErrors_{0};
};

}  // namespace app
