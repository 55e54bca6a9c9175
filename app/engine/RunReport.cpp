/*
 * Puts the reports of a run's workers in the order a single worker would give them. Every entry
 * point takes one mutex, so the receiver gets one call at a time. send() wraps a table's call in a
 * closure and runs it at once when the table is at head_; otherwise it queues the closure in held_
 * under the table's position. tableEnded() moves head_ past each ended table and flushes the queue
 * of each new head. finish() flushes the rest and adds the summaries and counts to the run's
 * result.
 */
#include "app/engine/RunReport.h"

#include <utility>

#include "app/engine/RunTexts.h"
#include "app/engine/TableJob.h"

namespace app {

// The three per-table vectors are sized to the job list and indexed by each job's position(), so
// every position must lie below jobs.size().
RunReport::RunReport(CopyProgress& receiver, std::vector<const TableJob*> jobs, bool liveRows)
    : receiver_(receiver),
      jobs_(std::move(jobs)),
      liveRows_(liveRows),
      held_(jobs_.size()),
      started_(jobs_.size()),
      ended_(jobs_.size()) {}

void RunReport::runLine(const std::string& line) {
    const std::lock_guard<std::mutex> lock(mutex_);
    receiver_.appendLine(line);
}

void RunReport::send(const TableJob& job, Call call) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto position = static_cast<std::size_t>(job.position());
    if (position == head_)
        call(receiver_);
    else
        held_[position].push_back(std::move(call));
}

// started_ is set under its own lock before send() locks again; runStatus() reads it to know
// whether the head table has counters to send.
void RunReport::tableStarted(const TableJob& job) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        started_[static_cast<std::size_t>(job.position())] = true;
    }
    send(job, [entry = job.entry()](CopyProgress& receiver) {
        receiver.tableStarted(entry);
        receiver.appendLine(CurrentTableLine(entry));
    });
}

void RunReport::line(const TableJob& job, const std::string& line) {
    send(job, [line](CopyProgress& receiver) { receiver.appendLine(line); });
}

void RunReport::tableSize(const TableJob& job, std::optional<long long> rows) {
    send(job, [rows](CopyProgress& receiver) { receiver.tableSize(rows); });
}

void RunReport::buttons(const TableJob& job, bool goEnabled, bool cancelEnabled) {
    send(job, [=](CopyProgress& receiver) { receiver.setRunButtons(goEnabled, cancelEnabled); });
}

// Counters are read before the lock is taken. Only the head table's reach the receiver; a later
// table's are dropped, not held.
void RunReport::rowCopied(const TableJob& job) {
    if (!liveRows_) return;
    const TableCounters counters = job.counters();
    const std::lock_guard<std::mutex> lock(mutex_);
    if (static_cast<std::size_t>(job.position()) == head_) receiver_.rowCopied(counters);
}

void RunReport::tableEnded(const TableJob& job, const TableSummary& summary) {
    const std::lock_guard<std::mutex> lock(mutex_);
    ended_[static_cast<std::size_t>(job.position())] = summary;
    releaseEnded();
}

// Moves past every ended table, letting the next one's held calls through.
void RunReport::releaseEnded() {
    // With three tables, if table 1 ends first, head_ stays 0 and nothing moves. When table 0
    // ends, head_ becomes 1 and its held calls run. Because table 1 has already ended, head_ then
    // becomes 2 and table 2's held calls run.
    while (head_ < jobs_.size() && ended_[head_]) {
        ++head_;
        // The break keeps held_ from being indexed one past its end once every table has ended.
        if (head_ == jobs_.size()) break;
        for (Call& call : std::exchange(held_[head_], {})) call(receiver_);
    }
}

void RunReport::sourceStatement(const std::string& sql) {
    const std::lock_guard<std::mutex> lock(mutex_);
    receiver_.sourceStatement(sql);
}

bool RunReport::deleteFromDestination() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return receiver_.deleteFromDestination();
}

void RunReport::runStatus(const RunStatus& status) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The head table's current counters go out before each status, but only once that table has
    // started.
    if (head_ < jobs_.size() && started_[head_]) receiver_.rowCopied(jobs_[head_]->counters());
    receiver_.runStatus(status);
}

void RunReport::countError() {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++errors_;
}

void RunReport::countVerifyMismatch() {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++verifyMismatches_;
}

void RunReport::finish(RunResult& result) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The head's own calls were never held, so flushing starts at head_ + 1.
    for (std::size_t position = head_ + 1; position < jobs_.size(); ++position)
        for (Call& call : std::exchange(held_[position], {})) call(receiver_);
    // With head_ past the last position, rowCopied() no longer matches any table.
    head_ = jobs_.size();
    // Only ended tables have a summary, so a table the run never reached is left out of the
    // result.
    for (const std::optional<TableSummary>& summary : ended_)
        if (summary) result.tables.push_back(*summary);
    // Added to what the result already holds, not assigned.
    result.errors += errors_;
    result.verifyMismatches += verifyMismatches_;
}

}  // namespace app
