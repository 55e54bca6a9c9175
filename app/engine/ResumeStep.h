#pragma once
// How a table continues an interrupted run into the same destination.
// Where the state file records the table: a table whose parts are all copied is skipped (when
// verifying, only if its checksum agrees, else it is emptied and copied again); a table copied
// as one part is emptied and copied again; otherwise the rows of every part not recorded as
// copied are deleted from the destination and those parts copied again, the others kept.
// Where it does not: a table whose destination already holds the source's row count (and, when
// verifying, its checksum) is skipped. A batch table keeps the rows of every key window before
// the one that holds the destination's largest key: windows are copied in key order and
// committed in order, but a window's rows arrive in no particular order, so that window is
// copied again, from its lowest possible key, with the rows whose key is null that come last.
// Any other table is emptied and copied again.

#include <cstdint>
#include <optional>
#include <string>

#include "app/engine/StateFile.h"
#include "app/engine/TableChecksum.h"

namespace dbaccess {
class Connection;
}  // namespace dbaccess

namespace app {

struct ResumeStep {
    bool skip = false;
    // Batch tables: the key the copy starts from; the destination holds no row at or above it.
    std::optional<std::int64_t> fromKey;
    // A table the state file records: its parts, those copied marked done.
    std::optional<TableRanges> parts;
    // The comparison made to decide, when one was made.
    std::optional<TableComparison> comparison;
    std::string line;  // what was decided, for the message list
};

// Decides, and removes from the destination what is to be copied again.
ResumeStep PrepareResume(dbaccess::Connection& source, dbaccess::Connection& destination, const std::string& table,
                         bool batch, bool verify);
// The same for a table the state file records; `key` is the batch key, empty for other tables.
ResumeStep PrepareRecordedResume(dbaccess::Connection& source, dbaccess::Connection& destination,
                                 const std::string& table, const std::string& key, const TableRanges& recorded,
                                 bool verify);

}  // namespace app
