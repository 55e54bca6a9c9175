#pragma once
// The work of a run's workers: its tables in list order, each first prepared by one worker,
// then its parts (the key ranges of a batch table, or the whole table) copied by whichever
// workers come. A worker takes the earliest thing to do: a part of the earliest table that has
// parts left, else the preparation of the next table. A worker that finds nothing waits while
// a table is being prepared, or asks the worker with the longest key range left to cut it in
// two; it stops once nothing can come. A table ends when it is prepared and none of its parts is
// left or being copied: the worker that ends it (or the run, for a table left when the workers
// stop) closes it. A table that stops (a table error, the row error limit) drops the parts it
// has left, and so does every table once the run stops.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "dbaccess/KeyRange.h"

namespace app {

class TableJob;

struct WorkItem {
    TableJob* job = nullptr;
    bool prepare = false;
    // The parts, copied in order by one worker: one, or all of a table whose rows must pass
    // one writer (a row error limit counts for the whole table).
    std::vector<dbaccess::KeyRange> ranges;
};

class WorkQueue {
public:
    WorkQueue(const std::vector<TableJob*>& jobs, int workers);

    // The next thing for `worker` to do; nothing when nothing more can come. Waits meanwhile.
    std::optional<WorkItem> take(int worker);

    // The table `item` prepared has these parts; true when it ends with that (none).
    bool planned(TableJob& job, std::vector<WorkItem> items);
    // A part taken by `worker` is over; true when its table ends with that.
    bool itemEnded(int worker, TableJob& job);

    // How far `worker`'s key range has come: the keys it has left (nothing: it cannot be cut).
    void keysLeft(int worker, std::optional<std::int64_t> keys);
    // Whether another worker waits for `worker` to cut its range in two; cleared by the answer.
    bool cutWanted(int worker) const;
    // The answer: the range's rest from the cut on, for anyone to take; or nothing, when the
    // range is too short to cut.
    void cut(int worker, TableJob& job, std::optional<dbaccess::KeyRange> rest);

    // Nothing more is handed out; parts left are dropped.
    void stop();
    bool stopped() const;
    // A worker that leaves for good (it lost its connections), giving back what it took; false
    // when it was the last one while work was left: the run then stops.
    bool leave(int worker, WorkItem item);
    // The prepared tables that have not ended, in order, once every worker has stopped.
    std::vector<TableJob*> unended() const;

private:
    enum class State { Waiting, Preparing, Planned, Ended };
    struct Table {
        TableJob* job;
        State state = State::Waiting;
        std::deque<WorkItem> parts;
        int running = 0;
    };
    struct Worker {
        TableJob* job = nullptr;  // what it copies now
        std::optional<std::int64_t> keysLeft;
        bool cutWanted = false;
        bool left = false;
    };

    Table& tableOf(const TableJob& job);
    bool endIfDone(Table& table);
    bool askForCut();
    bool workToCome() const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Table> tables_;
    std::vector<Worker> workers_;
    bool stopped_ = false;
};

}  // namespace app
