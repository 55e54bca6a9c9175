/*
 * Schedules a run's tables among its workers under one mutex and one condition variable. take()
 * hands out either a part of the earliest table that has parts or the preparation of the next
 * waiting table, and it blocks otherwise. planned(), itemEnded() and cut() feed parts back and
 * wake waiters. endIfDone() decides, under the lock, which call ends a table. keysLeft(),
 * cutWanted() and cut() let an idle worker get a long range split, while stop() and leave() drop
 * the remaining parts.
 */
#include "app/engine/WorkQueue.h"

#include "app/engine/TableJob.h"

namespace app {

WorkQueue::WorkQueue(const std::vector<TableJob*>& jobs, int workers) : workers_(static_cast<std::size_t>(workers)) {
    // The vector index must equal each job's position(), since tableOf() looks tables up by
    // position and at() throws on a mismatch.
    for (TableJob* job : jobs) tables_.push_back(Table{job, State::Waiting, {}, 0});
}

WorkQueue::Table& WorkQueue::tableOf(const TableJob& job) {
    return tables_.at(static_cast<std::size_t>(job.position()));
}

std::optional<WorkItem> WorkQueue::take(int worker) {
    std::unique_lock<std::mutex> lock(mutex_);
    Worker& self = workers_.at(static_cast<std::size_t>(worker));
    // The worker's record from its previous item is cleared, so it is not asked to cut a range it
    // has already finished.
    self = {};
    changed_.notify_all();  // a worker waiting for this one's cut asks another
    while (!stopped_) {
        // Tables are scanned in list order, so a part of an earlier table goes before preparing a
        // later one. A Planned table with no parts left falls through.
        for (Table& table : tables_) {
            if (table.state == State::Planned && !table.parts.empty()) {
                WorkItem item = std::move(table.parts.front());
                table.parts.pop_front();
                ++table.running;
                self.job = table.job;
                return item;
            }
            if (table.state == State::Waiting) {
                // Only one worker can move a table out of Waiting, and the preparer counts as
                // running until planned().
                table.state = State::Preparing;
                ++table.running;
                self.job = table.job;
                return WorkItem{table.job, true, {}};
            }
        }
        // It gives up only when no table is being prepared and no range can be cut; otherwise it
        // waits for a change.
        if (!workToCome() && !askForCut()) return std::nullopt;
        changed_.wait(lock);
    }
    return std::nullopt;
}

// Whether a table being prepared may bring parts.
bool WorkQueue::workToCome() const {
    for (const Table& table : tables_)
        if (table.state == State::Preparing) return true;
    return false;
}

// Asks the worker with the most keys left to cut its range, unless one was asked already;
// false when no range can be cut.
bool WorkQueue::askForCut() {
    Worker* longest = nullptr;
    for (Worker& worker : workers_) {
        // A cut already asked for counts as work to come, so a second idle worker waits rather
        // than asking again.
        if (worker.cutWanted) return true;
        // Workers that report no keys are passed over; on a tie the earlier worker keeps the
        // request.
        if (worker.keysLeft && (!longest || *worker.keysLeft > *longest->keysLeft)) longest = &worker;
    }
    if (!longest) return false;
    longest->cutWanted = true;
    return true;
}

bool WorkQueue::planned(TableJob& job, std::vector<WorkItem> items) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Table& table = tableOf(job);
    table.state = State::Planned;
    --table.running;
    // Parts of a stopped run or table are never queued, so such a table can end here.
    if (!stopped_ && job.stopped() == TableJob::Stop::None)
        for (WorkItem& item : items) table.parts.push_back(std::move(item));
    changed_.notify_all();
    return endIfDone(table);
}

bool WorkQueue::itemEnded(int worker, TableJob& job) {
    const std::lock_guard<std::mutex> lock(mutex_);
    workers_.at(static_cast<std::size_t>(worker)) = {};
    Table& table = tableOf(job);
    --table.running;
    changed_.notify_all();
    return endIfDone(table);
}

bool WorkQueue::endIfDone(Table& table) {
    // Dropping the parts lets a stopped table end as soon as its running parts return.
    if (stopped_ || table.job->stopped() != TableJob::Stop::None) table.parts.clear();
    // A table ends once it is Planned with nothing running and no parts left, and the returned
    // true comes only from the call that sets Ended.
    if (table.state != State::Planned || table.running > 0 || !table.parts.empty()) return false;
    table.state = State::Ended;
    return true;
}

void WorkQueue::keysLeft(int worker, std::optional<std::int64_t> keys) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Worker& self = workers_.at(static_cast<std::size_t>(worker));
    self.keysLeft = keys;
    if (!keys) self.cutWanted = false;
}

bool WorkQueue::cutWanted(int worker) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return workers_.at(static_cast<std::size_t>(worker)).cutWanted;
}

void WorkQueue::cut(int worker, TableJob& job, std::optional<dbaccess::KeyRange> rest) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Worker& self = workers_.at(static_cast<std::size_t>(worker));
    self.cutWanted = false;
    if (!rest) {
        // A worker with keysLeft reset is skipped by askForCut().
        self.keysLeft.reset();  // not asked again for this range
    } else if (!stopped_ && job.stopped() == TableJob::Stop::None) {
        // The rest goes to the front, ahead of the table's other parts.
        tableOf(job).parts.push_front({&job, false, {*rest}});
    }
    changed_.notify_all();
}

void WorkQueue::stop() {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    for (Table& table : tables_) table.parts.clear();
    changed_.notify_all();
}

bool WorkQueue::stopped() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return stopped_;
}

bool WorkQueue::leave(int worker, WorkItem item) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Worker& self = workers_.at(static_cast<std::size_t>(worker));
    self = {};
    self.left = true;
    Table& table = tableOf(*item.job);
    --table.running;
    // A returned preparation puts the table back to Waiting for another worker; a returned part
    // goes to the front.
    if (item.prepare)
        table.state = State::Waiting;
    else
        table.parts.push_front(std::move(item));
    changed_.notify_all();
    // While any worker remains the run goes on. The last one to leave stops the queue and drops
    // all parts.
    for (const Worker& other : workers_)
        if (!other.left) return true;
    stopped_ = true;
    for (Table& each : tables_) each.parts.clear();
    return false;
}

std::vector<TableJob*> WorkQueue::unended() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::vector<TableJob*> jobs;
    for (const Table& table : tables_)
        if (table.state == State::Planned || table.state == State::Preparing) jobs.push_back(table.job);
    return jobs;
}

}  // namespace app
