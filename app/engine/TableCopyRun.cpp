#include "engine/TableCopyRun.h"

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

RunResult TableCopyRun::run(int type) {
    cancelled_ = false;
    const TableList& tables = TableListFor(type);
    progress_.clearLines();
    if (type == kNorvak) {
        progress_.appendLine("Checking Norvak tables...");
        if (checkNorvakSchema_) checkNorvakSchema_(destination_);
        progress_.appendLine("Complete.");
    }

    RunResult result;
    for (std::string_view entry : tables) {
        TableCopy(source_, destination_, progress_, cancelled_, result.errors).run(std::string(entry));
        if (cancelled_) break;
    }
    result.cancelled = cancelled_;
    progress_.appendLine(ExitLine(result.errors));
    return result;
}

}  // namespace converter
