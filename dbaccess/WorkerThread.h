#pragma once
// A thread of its own that runs the jobs handed to it, one at a time and in order, while the
// caller prepares the next: at most `capacity` jobs wait, and a caller that hands over another
// waits for room. A job that throws ends the thread's work: the jobs behind it are dropped and
// its exception reaches the caller at the next call. The thread lives as long as the object.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace dbaccess {

class WorkerThread {
public:
    explicit WorkerThread(std::size_t capacity);
    // Drops the waiting jobs, lets the running one end, and joins the thread.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Hands a job over; waits while `capacity` jobs are waiting. Raises the exception of an
    // earlier job, and then the job is not taken.
    void submit(std::function<void()> job);
    // Waits until every job handed over has run; raises the exception of one that threw.
    void drain();
    // Drops the waiting jobs and waits until the running one has ended; the thread then takes
    // no more jobs. Raises nothing.
    void abandon();

private:
    void run();
    void rethrowFailure();

    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool running_ = false;  // a job is being run
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_;  // last: starts once the members above are ready
};

}  // namespace dbaccess
