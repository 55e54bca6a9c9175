#pragma once
// The run behind "Go!": checks that refuse a run before anything changes (the same database on
// both sides, tables of the chosen type missing from the source, a state file of another run),
// the Norvak schema step for type 1, a warning for source columns the destination lacks, then
// the nine tables of the chosen type copied from the source to the destination by the workers
// asked for (see CopyWorker), and what the run did handed to the progress receiver for its
// closing summary. The first worker uses the run's own connections; each further one opens its
// own pair as those were opened. With one worker the tables go one after the other, in list
// order; with several, each table's lines still come together and in list order. A cancel
// request that a blocked call keeps the run from seeing interrupts that call on every
// connection. A state file, when there is one, is removed once a run has ended without error.

#include <atomic>
#include <functional>
#include <optional>

#include "app/engine/CopyProgress.h"
#include "app/engine/RunOptions.h"
#include "app/engine/RunSummary.h"
#include "app/engine/StateFile.h"
#include "app/engine/TableLists.h"

namespace dbaccess {
class Connection;
}  // namespace dbaccess

namespace app {

class RunConnections;

// Brings a destination up to the Norvak schema; errors escape the run.
using SchemaCheck = std::function<void(dbaccess::Connection&)>;

class TableCopyRun {
public:
    // `cancelled` is the cancel request: cleared when a run starts, polled before each row.
    TableCopyRun(dbaccess::Connection& source, dbaccess::Connection& destination, CopyProgress& progress,
                 std::atomic<bool>& cancelled, SchemaCheck checkNorvakSchema);

    // Ends with the progress receiver's runFinished. Throws std::invalid_argument for an
    // unknown type and for resuming while "Delete from destination tables" is ticked,
    // std::runtime_error for a state file that cannot be read or written, and whatever the
    // schema check raises.
    RunResult run(int type, const RunOptions& options = {});

private:
    void copyTables(const TableList& tables, const RunOptions& options, RunConnections& connections, StateFile* state,
                    const RecordedRun* recorded, RunResult& result);

    dbaccess::Connection& source_;
    dbaccess::Connection& destination_;
    CopyProgress& progress_;
    std::atomic<bool>& cancelled_;
    SchemaCheck checkNorvakSchema_;
};

}  // namespace app
