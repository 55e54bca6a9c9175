#pragma once
// What the workers of a run report, handed to the run's receiver one call at a time and in the
// order a run with one worker gives: each table's calls together, in table order. The calls of
// the earliest table not yet ended go through as they come; a later table's are held until
// every table before it has ended. Errors are counted here for the run's result.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/engine/CopyProgress.h"
#include "app/engine/RunSummary.h"

namespace app {

class TableJob;

class RunReport {
public:
    // `jobs`: the run's tables in list order. `liveRows`: each copied row's counters go to the
    // receiver as it is copied (one worker); else publish() sends the counters of the table whose
    // calls go through.
    RunReport(CopyProgress& receiver, std::vector<const TableJob*> jobs, bool liveRows);

    // The run's own lines, before its tables start and after they end.
    void runLine(const std::string& line);

    // A table's calls.
    void tableStarted(const TableJob& job);
    void line(const TableJob& job, const std::string& line);
    void tableSize(const TableJob& job, std::optional<long long> rows);
    void buttons(const TableJob& job, bool goEnabled, bool cancelEnabled);
    void rowCopied(const TableJob& job);
    // The table's last call; the calls held for the tables after it follow.
    void tableEnded(const TableJob& job, const TableSummary& summary);

    void sourceStatement(const std::string& sql);
    bool deleteFromDestination();
    void runStatus(const RunStatus& status);

    void countError();
    void countVerifyMismatch();

    // After the workers: whatever is still held goes out, in table order. The tables that
    // ended, in order, and the errors counted.
    void finish(RunResult& result);

private:
    using Call = std::function<void(CopyProgress&)>;
    void send(const TableJob& job, Call call);
    void releaseEnded();

    CopyProgress& receiver_;
    const std::vector<const TableJob*> jobs_;
    const bool liveRows_;
    std::mutex mutex_;
    std::size_t head_ = 0;  // the earliest table not yet ended: its calls go through
    std::vector<std::vector<Call>> held_;
    std::vector<bool> started_;
    std::vector<std::optional<TableSummary>> ended_;
    long long errors_ = 0;
    long long verifyMismatches_ = 0;
};

}  // namespace app
