#pragma once
// The run behind "Go!": the Norvak schema step for type 1, then the nine tables of the chosen
// type copied from the source connection to the destination connection.

#include <atomic>
#include <functional>

#include "engine/CopyProgress.h"

namespace db {
class Connection;
}  // namespace db

namespace converter {

// Brings a destination up to the Norvak schema; errors escape the run.
using SchemaCheck = std::function<void(db::Connection&)>;

struct RunResult {
    long long errors = 0;
    bool cancelled = false;
};

class TableCopyRun {
public:
    // `cancelled` is the cancel request: cleared when a run starts, polled before each row.
    TableCopyRun(db::Connection& source, db::Connection& destination, CopyProgress& progress,
                 std::atomic<bool>& cancelled, SchemaCheck checkNorvakSchema);

    // Throws std::invalid_argument for an unknown type, and whatever the schema check raises.
    RunResult run(int type);

private:
    db::Connection& source_;
    db::Connection& destination_;
    CopyProgress& progress_;
    std::atomic<bool>& cancelled_;
    SchemaCheck checkNorvakSchema_;
};

}  // namespace converter
