#pragma once
// One worker of a copy run, with a connection to the source and one to the destination of its
// own: it takes work from the run's queue until none is left. Preparing a table gives the
// table's lines up to "Entering main loop." (resuming or emptying it, the writer's columns, the
// row count, the batch key's bounds) and cuts it into parts; copying a part reads it and writes
// it through the worker's writer for that table, or has the server copy it where that is exact,
// then commits it and records it in the state file. A table error, the row error limit or a
// cancel stop the table's other workers at their next row; the worker that ends a table's last
// part closes it. A connection lost in a part is made again before the next; when that fails
// the worker leaves.

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "app/engine/CopyProgress.h"
#include "app/engine/RunOptions.h"
#include "app/engine/StateFile.h"
#include "dbaccess/KeyRange.h"
#include "dbaccess/TableWriter.h"

namespace app {

class RunReport;
class SourceReader;
class StateFile;
class TableJob;
class WorkQueue;
struct WorkItem;

// What the workers of one run share.
struct RunContext {
    const RunOptions& options;
    const std::atomic<bool>& cancelled;
    RunReport& report;
    WorkQueue& queue;
    StateFile* state = nullptr;             // where copied parts are recorded, when there is one
    const RecordedRun* recorded = nullptr;  // what the state file recorded, when resuming from it
    int workers = 1;
    bool cancelledNow() const { return cancelled.load(std::memory_order_relaxed); }
};

class CopyWorker {
public:
    // `number` counts from 0; the worker's connections are open.
    CopyWorker(int number, dbaccess::Connection& source, dbaccess::Connection& destination, RunContext& run);

    // Works until the queue has nothing more; returns the error of connections lost for good, if
    // that made it leave.
    std::optional<std::string> work();

    // What it copies now, for the run's progress; from any thread.
    WorkerStatus status() const;

private:
    std::optional<std::string> reconnect();
    void prepare(TableJob& job);
    std::vector<WorkItem> plan(TableJob& job, std::optional<std::int64_t> from, std::optional<TableRanges> recorded);
    void copy(WorkItem& item);
    bool copyPart(TableJob& job, dbaccess::KeyRange& range, bool cuttable);
    bool copyRows(TableJob& job, SourceReader& reader, dbaccess::KeyRange& range, bool cuttable);
    void offerCut(TableJob& job, SourceReader& reader, dbaccess::KeyRange& range);
    void endPart(TableJob& job);
    dbaccess::TableWriter& writerFor(TableJob& job);
    void reportRefusedRows(TableJob& job);
    void takeBackRowsNotAttempted(TableJob& job);
    void reportTableError(TableJob& job, const std::string& message, long long lostRows);
    long long keepWrittenRows(TableJob& job);
    bool stopping(const TableJob& job) const;
    void showPart(const TableJob* job, const std::string& part);

    const int number_;
    dbaccess::Connection& source_;
    dbaccess::Connection& destination_;
    RunContext& run_;
    std::optional<dbaccess::TableWriter> writer_;
    TableJob* writerJob_ = nullptr;    // the table writer_ writes
    long long notAttemptedTaken_ = 0;  // of writer_'s rows not attempted, those taken off the counts
    mutable std::mutex statusMutex_;   // guards the two texts of status()
    std::string statusTable_, statusPart_;
    std::atomic<long long> partRows_{0};
};

}  // namespace app
