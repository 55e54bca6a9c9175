/*
 * Runs one copy of a type's table list from the source to the destination. run refuses the copy
 * when the pre-run checks fail or a resumed state file belongs to another run. Otherwise it writes
 * the state file afresh, calls copyTables, and removes the file only when the run ends with no
 * error and no cancel. copyTables builds a job for each list entry, opens connection pairs up to
 * the number of workers asked for, and runs one worker on this thread or several on threads of
 * their own. Tables that no worker ended are closed afterwards, and a run stopped by lost
 * connections counts one more error.
 */
#include "app/engine/TableCopyRun.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/engine/CancelWatch.h"
#include "app/engine/CopyWorker.h"
#include "app/engine/PreFlight.h"
#include "app/engine/RunConnections.h"
#include "app/engine/RunReport.h"
#include "app/engine/RunTexts.h"
#include "app/engine/TableEnd.h"
#include "app/engine/TableJob.h"
#include "app/engine/WorkQueue.h"
#include "dbaccess/Connection.h"
#include "dbaccess/Error.h"

namespace app {
namespace {

// How often RunWorkers reports the run's status and checks for a cancel while the workers are
// running.
constexpr std::chrono::milliseconds kStatusInterval{100};

// What the workers copy and the run's rows, for the progress of a run with several.
RunStatus StatusOf(const std::vector<std::unique_ptr<CopyWorker>>& workers,
                   const std::vector<std::unique_ptr<TableJob>>& jobs) {
    // totalRows stays empty when no job has a count; otherwise it sums only the jobs whose count
    // is known.
    RunStatus status;
    for (const auto& worker : workers) status.workers.push_back(worker->status());
    for (const auto& job : jobs) {
        status.rows += job->counters().attempted;
        if (job->sourceRows) status.totalRows = status.totalRows.value_or(0) + *job->sourceRows;
    }
    return status;
}

// Several workers: each table's row count is taken before the run, for the run's progress.
void CountTables(dbaccess::Connection& source, const std::vector<std::unique_ptr<TableJob>>& jobs) {
    for (const auto& job : jobs) job->sourceRows = CountOrNothing(source, ReduceTableName(job->entry()));
}

// Runs the workers on threads of their own and reports their progress until they have all
// stopped. An exception that escapes a worker stops the others and is raised here.
std::vector<std::optional<std::string>> RunWorkers(std::vector<std::unique_ptr<CopyWorker>>& workers,
                                                   const std::vector<std::unique_ptr<TableJob>>& jobs,
                                                   RunContext& context) {
    // left[i] holds what worker i's work returned, and is set when its thread finishes.
    std::vector<std::optional<std::string>> left(workers.size());
    std::mutex mutex;
    std::condition_variable stopped;
    std::size_t running = workers.size();
    std::exception_ptr failure;
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < workers.size(); ++i)
        threads.emplace_back([&, i] {
            std::optional<std::string> error;
            std::exception_ptr escaped;
            try {
                error = workers[i]->work();
            } catch (...) {
                // Stopping the queue means the other workers take no further tables; only the
                // first escaped exception is kept and rethrown.
                escaped = std::current_exception();
                context.queue.stop();
            }
            const std::lock_guard<std::mutex> lock(mutex);
            left[i] = error;
            if (escaped && !failure) failure = escaped;
            --running;
            stopped.notify_all();
        });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // wait_for returns false on each 100 ms timeout. The lock is dropped while checking for a
        // cancel and reporting, so finishing workers are not held up.
        while (!stopped.wait_for(lock, kStatusInterval, [&] { return running == 0; })) {
            lock.unlock();
            if (context.cancelledNow()) context.queue.stop();
            context.report.runStatus(StatusOf(workers, jobs));
            lock.lock();
        }
    }
    // Every thread has already decremented running, so the joins only wait for the threads to
    // return.
    for (std::thread& thread : threads) thread.join();
    context.report.runStatus(StatusOf(workers, jobs));
    if (failure) std::rethrow_exception(failure);
    return left;
}

}  // namespace

TableCopyRun::TableCopyRun(dbaccess::Connection& source, dbaccess::Connection& destination, CopyProgress& progress,
                           std::atomic<bool>& cancelled, SchemaCheck checkNorvakSchema)
    : source_(source),
      destination_(destination),
      progress_(progress),
      cancelled_(cancelled),
      checkNorvakSchema_(std::move(checkNorvakSchema)) {}

RunResult TableCopyRun::run(int type, const RunOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    // The flag is cleared at the start so a cancel left from an earlier run does not end this one.
    cancelled_ = false;
    const TableList& tables = TableListFor(type);
    // This is checked before any line is cleared or any connection is touched.
    if (options.resume && progress_.deleteFromDestination())
        throw std::invalid_argument("resuming a run and deleting from destination tables exclude each other");
    progress_.clearLines();
    RunConnections connections(source_, destination_);
    // Declared after connections, so it is destroyed before them.
    const CancelWatch watch(cancelled_, [&connections] { connections.interrupt(); });

    // A connection an earlier run lost is made again first.
    source_.ensureConnected();
    destination_.ensureConnected();
    RunResult result;
    std::optional<std::string> refusal = RefusalBeforeRun(source_, destination_, type);
    const RunIdentity identity{type, source_.identity().describe(), destination_.identity().describe()};
    std::optional<RecordedRun> recorded;
    // The state file is read only for a resumed run that passed the checks.
    if (!refusal && options.stateFile && options.resume) {
        recorded = ReadStateFile(*options.stateFile);
        // A file recorded for another type, source or destination refuses the run and names that
        // run, so its progress is never applied to a different copy.
        if (recorded && !(recorded->run == identity))
            refusal =
                OtherRunStateReason(*options.stateFile, std::string(TypeName(recorded->run.type)) + " from " +
                                                            recorded->run.source + " to " + recorded->run.destination);
    }
    // A refused run writes no state file and counts as one error.
    if (refusal) {
        progress_.appendLine(RefusedRunLine(*refusal));
        result.refused = true;
        result.errors = 1;
    } else {
        std::optional<StateFile> state;
        // Without a resume the file starts with no tables kept, replacing any earlier run's
        // progress.
        if (options.stateFile)
            state.emplace(*options.stateFile, identity,
                          recorded ? recorded->tables : std::map<std::string, TableRanges>{});
        if (type == kNorvak) {
            progress_.appendLine("Checking Norvak tables...");
            if (checkNorvakSchema_) checkNorvakSchema_(destination_);
            progress_.appendLine("Complete.");
        }
        for (const std::string& line : MissingColumnWarnings(source_, destination_, type)) progress_.appendLine(line);
        copyTables(tables, options, connections, state ? &*state : nullptr, recorded ? &*recorded : nullptr, result);
        // The file stays after any error or cancel, so a later run can resume from it.
        if (state && result.errors == 0 && !cancelled_) state->remove();
    }
    result.cancelled = cancelled_;
    progress_.appendLine(ExitLine(result.errors));
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    progress_.runFinished(result);
    return result;
}

void TableCopyRun::copyTables(const TableList& tables, const RunOptions& options, RunConnections& connections,
                              StateFile* state, const RecordedRun* recorded, RunResult& result) {
    std::vector<std::unique_ptr<TableJob>> jobs;
    std::vector<TableJob*> queued;
    std::vector<const TableJob*> reported;
    for (std::string_view entry : tables) {
        // Each job's number is its position in the list.
        jobs.push_back(std::make_unique<TableJob>(static_cast<int>(jobs.size()), std::string(entry)));
        queued.push_back(jobs.back().get());
        reported.push_back(jobs.back().get());
    }
    const int wanted = std::max(options.workers, 1);
    // When not every extra pair opens, the run goes on with those that did, and workerCount
    // follows the pairs actually open.
    if (wanted > 1)
        if (const std::optional<std::string> error = connections.open(wanted))
            progress_.appendLine(ConnectionNotOpenedLine(connections.pairs() + 1, wanted, *error));
    const int workerCount = connections.pairs();
    RunReport report(progress_, reported, workerCount == 1);
    WorkQueue queue(queued, workerCount);
    RunContext context{options, cancelled_, report, queue, state, recorded, workerCount};
    std::vector<std::unique_ptr<CopyWorker>> workers;
    for (int i = 0; i < workerCount; ++i)
        workers.push_back(std::make_unique<CopyWorker>(i, connections.source(i), connections.destination(i), context));

    std::vector<std::optional<std::string>> left;
    // A single worker runs on this thread, and the tables are not counted beforehand.
    if (workerCount == 1) {
        left.push_back(workers.front()->work());
    } else {
        CountTables(source_, jobs);
        left = RunWorkers(workers, jobs, context);
    }
    // The run stops when its last worker lost its connections for good.
    const bool runStopped = !cancelled_ && queue.stopped();
    // Tables still queued or unfinished are closed here with the stop flag, so each one's end is
    // reported.
    for (TableJob* job : queue.unended()) CloseTable(*job, context, nullptr, nullptr, runStopped);
    report.finish(result);
    if (runStopped) {
        // The message shown is that of the highest-numbered worker that returned one, or an empty
        // string when none did.
        const auto last = std::find_if(left.rbegin(), left.rend(), [](const auto& error) { return error.has_value(); });
        progress_.appendLine(RunStoppedLine(last != left.rend() ? **last : std::string()));
        ++result.errors;
    } else {
        // Worker numbers in these lines start at 1.
        for (std::size_t i = 0; i < left.size(); ++i)
            if (left[i]) progress_.appendLine(ConnectionLeftLine(static_cast<int>(i) + 1, *left[i]));
    }
    connections.closeFurther();
}

}  // namespace app
