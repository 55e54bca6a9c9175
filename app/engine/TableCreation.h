#pragma once
// The destination tables a run makes (--create-tables, --print-ddl): for each table of the chosen
// type that the destination lacks, a CREATE TABLE like the source's, its column types mapped to
// the destination's own; or, when a column has no faithful counterpart there and no operator's
// rule maps it, the reason the run is refused before anything changes.

#include <optional>
#include <string>
#include <vector>

#include "app/engine/DestinationTypes.h"

namespace dbaccess {
class Connection;
}  // namespace dbaccess

namespace app {

class CopyProgress;

struct TableToCreate {
    std::string table;
    std::string statement;
};

struct TableCreationPlan {
    std::vector<TableToCreate> tables;
    // "table.column (type)" of each column no type maps to; its tables are not in `tables`.
    std::vector<std::string> unmappable;
};

// Plans the tables of `type` missing from the destination, in list order. A Norvak destination
// gets its tables from the schema step: nothing is planned for it.
TableCreationPlan PlanMissingTables(dbaccess::Connection& source, dbaccess::Connection& destination, int type,
                                    const std::vector<TypeRule>& rules);

// Why the plan must not run, or nothing.
std::optional<std::string> UnmappableColumnsReason(const TableCreationPlan& plan);

// Runs the plan's statements, a line for each table made. A table that cannot be made is an
// error of the run (its copy then fails in its turn); returns the errors.
long long CreatePlannedTables(const TableCreationPlan& plan, dbaccess::Connection& destination, CopyProgress& progress);

}  // namespace app
