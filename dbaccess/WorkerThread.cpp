/*
 * Runs queued jobs on one thread, under one mutex and one condition variable that each waiter
 * rechecks with its own predicate. submit waits for room, drain waits for an empty queue and an
 * idle thread, abandon waits for the running job to end, and run waits for work. A job's exception
 * is kept in failure_ and never cleared, so every later submit and drain raises it.
 */
#include "dbaccess/WorkerThread.h"

namespace dbaccess {

WorkerThread::WorkerThread(std::size_t capacity) : capacity_(capacity), thread_([this] { run(); }) {}

// abandon comes first so that run leaves its loop on stopping_; a plain join would wait forever on
// an empty queue.
WorkerThread::~WorkerThread() {
    abandon();
    thread_.join();
}

void WorkerThread::submit(std::function<void()> job) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.size() < capacity_ || failure_ || stopping_; });
    rethrowFailure();
    // After abandon, jobs handed over are dropped without a word.
    if (stopping_) return;
    jobs_.push_back(std::move(job));
    changed_.notify_all();
}

void WorkerThread::drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    // running_ covers a job already taken off the queue, so drain does not return while the last
    // job is still running.
    changed_.wait(lock, [this] { return (jobs_.empty() && !running_) || failure_; });
    rethrowFailure();
}

void WorkerThread::abandon() {
    std::unique_lock<std::mutex> lock(mutex_);
    stopping_ = true;
    jobs_.clear();
    changed_.notify_all();
    changed_.wait(lock, [this] { return !running_; });
}

void WorkerThread::rethrowFailure() {
    if (failure_) std::rethrow_exception(failure_);
}

void WorkerThread::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
        if (stopping_) return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        running_ = true;
        changed_.notify_all();  // room for the next job
        lock.unlock();
        std::exception_ptr failure;
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        job = nullptr;  // what the job held goes before the caller hears it ended
        lock.lock();
        running_ = false;
        // Clearing the queue leaves the waiting jobs unrun. run then keeps waiting, and no job is
        // taken again because submit raises first.
        if (failure) {
            failure_ = failure;
            jobs_.clear();
        }
        changed_.notify_all();
    }
}

}  // namespace dbaccess
