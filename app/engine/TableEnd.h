#pragma once
// The end of one table of a run, once its last part is over: its closing line with the counts
// added up over its workers ("Completed.", "CANCELLED.", "FAILED." after a table error or the
// row error limit), the verify after a completed copy, the run buttons, and its summary.

namespace dbaccess {
class Connection;
}  // namespace dbaccess

namespace app {

class TableJob;
struct RunContext;

// `source` and `destination` verify a completed table; a table the run leaves behind when it
// stops (`runStopped`) or is cancelled needs none.
void CloseTable(TableJob& job, RunContext& run, dbaccess::Connection* source, dbaccess::Connection* destination,
                bool runStopped = false);

}  // namespace app
