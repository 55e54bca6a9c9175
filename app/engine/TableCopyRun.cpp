#include "engine/TableCopyRun.h"

#include <chrono>
#include <stdexcept>
#include <string>

#include "engine/RunTexts.h"
#include "engine/TableCopy.h"
#include "engine/TableLists.h"

namespace converter {

TableCopyRun::TableCopyRun(db::Connection& source, db::Connection& destination, CopyProgress& progress,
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
    if (type == kNorvak) {
        progress_.appendLine("Checking Norvak tables...");
        if (checkNorvakSchema_) checkNorvakSchema_(destination_);
        progress_.appendLine("Complete.");
    }

    RunResult result;
    for (std::string_view entry : tables) {
        TableCopy table(source_, destination_, progress_, cancelled_, options, result);
        const TableSummary summary = table.run(std::string(entry));
        result.tables.push_back(summary);
        if (cancelled_) break;
    }
    result.cancelled = cancelled_;
    progress_.appendLine(ExitLine(result.errors));
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    progress_.runFinished(result);
    return result;
}

}  // namespace converter
