/*
 * Plans, explains and makes the destination tables of a type that the destination lacks.
 * PlanMissingTables maps every source column of each missing table through DestinationType and the
 * operator's rules, and builds a CREATE TABLE statement only for tables whose columns all map.
 * UnmappableColumnsReason turns the columns left over into the refusal text. CreatePlannedTables
 * then runs the planned statements one by one, so it needs a plan that has already passed that
 * check.
 */
#include "app/engine/TableCreation.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "app/engine/CopyProgress.h"
#include "app/engine/CreateTableSql.h"
#include "app/engine/TableLists.h"
#include "dbaccess/ColumnCatalog.h"
#include "dbaccess/Connection.h"
#include "dbaccess/Error.h"
#include "dbaccess/Names.h"
#include "dbaccess/Query.h"

namespace app {
namespace {

// Presence is decided by dbaccess::SameName, not by ==, so a table counts as present however that
// function matches names.
bool Holds(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return dbaccess::SameName(n, name); });
}

}  // namespace

TableCreationPlan PlanMissingTables(dbaccess::Connection& source, dbaccess::Connection& destination, int type,
                                    const std::vector<TypeRule>& rules) {
    TableCreationPlan plan;
    // A Norvak run returns an empty plan without querying either side.
    if (type == kNorvak) return plan;
    // The destination's names are read once, before the loop.
    const std::vector<std::string> present = destination.tableNames();
    const std::string& from = source.traits().product;
    const std::string& to = destination.traits().product;
    for (std::string_view entry : TableListFor(type)) {
        // List entries may be qualified, so "db.cards" is looked up as "cards".
        const std::string table = ReduceTableName(std::string(entry));
        if (Holds(present, table)) continue;
        std::vector<NewColumn> columns;
        bool mapped = true;
        for (const dbaccess::CatalogColumn& column : dbaccess::DescribeColumns(source, table)) {
            const std::optional<std::string> destinationType = DestinationType(from, to, column, rules);
            // The scan goes on after a failure so that every unmappable column of the table is
            // listed, not only the first. A column "amount" of "cards" declared "money" becomes
            // "cards.amount (money)".
            if (!destinationType) {
                plan.unmappable.push_back(table + "." + column.name + " (" + column.declared + ")");
                mapped = false;
                continue;
            }
            columns.push_back({column.name, *destinationType, column.nullable, column.keyPosition});
        }
        // A table with even one unmappable column gets no statement at all.
        if (mapped) plan.tables.push_back({table, CreateTableStatement(destination, table, columns)});
    }
    return plan;
}

std::optional<std::string> UnmappableColumnsReason(const TableCreationPlan& plan) {
    if (plan.unmappable.empty()) return std::nullopt;
    // Every unmappable column is joined into one message with ", ".
    return fmt::format(
        "the destination has no type that holds the values of column {}; map each type with --map-type "
        "SOURCE_TYPE=DESTINATION_TYPE",
        fmt::join(plan.unmappable, ", "));
}

long long CreatePlannedTables(const TableCreationPlan& plan, dbaccess::Connection& destination,
                              CopyProgress& progress) {
    long long errors = 0;
    for (const TableToCreate& table : plan.tables) {
        // Each table has its own try, so one failed statement does not stop the rest. Only
        // dbaccess::Error is caught; any other exception leaves the loop.
        try {
            dbaccess::Query create(&destination);
            create.setSql(table.statement);
            create.execSql();
            progress.appendLine(fmt::format("Created destination table {} like the source's.", table.table));
        } catch (const dbaccess::Error& e) {
            progress.appendLine(fmt::format("***Destination table {} could not be created: {}", table.table, e.what()));
            ++errors;
        }
    }
    return errors;
}

}  // namespace app
