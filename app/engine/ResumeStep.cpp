#include "app/engine/ResumeStep.h"

#include "app/engine/RunTexts.h"
#include "app/engine/TableLists.h"
#include "dbaccess/TableReader.h"
#include "dbaccess/TableWriter.h"

namespace app {

ResumeStep PrepareResume(dbaccess::Connection& source, dbaccess::Connection& destination, const std::string& table,
                         bool batch, bool verify) {
    const std::int64_t sourceRows = dbaccess::TableReader(source, table).rowCount();
    dbaccess::TableReader destinationReader(destination, table);
    const std::int64_t destinationRows = destinationReader.rowCount();

    ResumeStep step;
    bool sameRows = sourceRows == destinationRows;
    if (sameRows && verify) {
        step.comparison = CompareTables(source, destination, table);
        sameRows = step.comparison->equal();
    }
    if (sameRows) {
        step.skip = true;
        step.line = ResumeSkippedLine(sourceRows, verify);
        return step;
    }

    const std::string key(kBatchKey);
    // Equal counts with another checksum: rows differ anywhere, not only after the largest key.
    const std::optional<std::int64_t> largest =
        batch && !step.comparison ? destinationReader.largestKey(key) : std::nullopt;
    if (largest) {
        step.fromKey = *largest - kKeyWindow + 1;
        dbaccess::DeleteRowsFromKey(destination, table, key, *step.fromKey);
        step.line = ResumeFromKeyLine(destinationRows, sourceRows, *largest, *step.fromKey);
    } else {
        dbaccess::DeleteAllRows(destination, table);
        step.line = ResumeCopyAgainLine(destinationRows, sourceRows);
    }
    return step;
}

}  // namespace app
