#include "app/engine/TableCopyRun.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/engine/CancelWatch.h"
#include "app/engine/PreFlight.h"
#include "app/engine/RunTexts.h"
#include "app/engine/TableCopy.h"
#include "dbaccess/Connection.h"
#include "dbaccess/Error.h"

namespace app {

TableCopyRun::TableCopyRun(dbaccess::Connection& source, dbaccess::Connection& destination, CopyProgress& progress,
                           std::atomic<bool>& cancelled, SchemaCheck checkNorvakSchema)
    : source_(source),
      destination_(destination),
      progress_(progress),
      cancelled_(cancelled),
      checkNorvakSchema_(std::move(checkNorvakSchema)) {}

RunResult TableCopyRun::run(int type, const RunOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    cancelled_ = false;
    const TableList& tables = TableListFor(type);
    if (options.resume && progress_.deleteFromDestination())
        throw std::invalid_argument("resuming a run and deleting from destination tables exclude each other");
    progress_.clearLines();
    const CancelWatch watch(cancelled_, [this] {
        source_.interrupt();
        destination_.interrupt();
    });

    // A connection an earlier run lost is made again first.
    source_.ensureConnected();
    destination_.ensureConnected();
    RunResult result;
    if (const std::optional<std::string> refusal = RefusalBeforeRun(source_, destination_, type)) {
        progress_.appendLine(RefusedRunLine(*refusal));
        result.refused = true;
        result.errors = 1;
    } else {
        if (type == kNorvak) {
            progress_.appendLine("Checking Norvak tables...");
            if (checkNorvakSchema_) checkNorvakSchema_(destination_);
            progress_.appendLine("Complete.");
        }
        for (const std::string& line : MissingColumnWarnings(source_, destination_, type)) progress_.appendLine(line);
        copyTables(tables, options, result);
    }
    result.cancelled = cancelled_;
    progress_.appendLine(ExitLine(result.errors));
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    progress_.runFinished(result);
    return result;
}

void TableCopyRun::copyTables(const TableList& tables, const RunOptions& options, RunResult& result) {
    for (std::string_view entry : tables) {
        if (!result.tables.empty() && !reconnect(result)) return;
        TableCopy table(source_, destination_, progress_, cancelled_, options, result);
        result.tables.push_back(table.run(std::string(entry)));
        if (cancelled_) return;
    }
}

// A connection lost in the last table is made again, once; when that fails the run ends.
bool TableCopyRun::reconnect(RunResult& result) {
    try {
        source_.ensureConnected();
        destination_.ensureConnected();
        return true;
    } catch (const dbaccess::Error& e) {
        progress_.appendLine(RunStoppedLine(e.what()));
        ++result.errors;
        return false;
    }
}

}  // namespace app
