/*
 * Runs the checks made before anything is written. RefusalBeforeRun compares the two connections'
 * identities, then looks for each table of the chosen type in the source. MissingColumnWarnings
 * compares column lists table by table. Names are compared with dbaccess::SameName, and table-list
 * entries are reduced with ReduceTableName before any lookup.
 */
#include "app/engine/PreFlight.h"

#include <algorithm>

#include "app/engine/RunTexts.h"
#include "app/engine/TableLists.h"
#include "dbaccess/Connection.h"
#include "dbaccess/Error.h"
#include "dbaccess/Names.h"

namespace app {
namespace {

bool Holds(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return dbaccess::SameName(n, name); });
}

std::vector<std::string> ColumnNames(dbaccess::Connection& connection, const std::string& table) {
    std::vector<std::string> names;
    for (const dbaccess::ColumnInfo& column : connection.tableColumns(table)) names.push_back(column.name);
    return names;
}

}  // namespace

std::optional<std::string> RefusalBeforeRun(dbaccess::Connection& source, dbaccess::Connection& destination, int type) {
    // The same-database check comes first, so a source that is its own destination is refused
    // before its tables are listed.
    if (source.identity().sameAs(destination.identity())) return SameDatabaseReason(source.identity().describe());
    const std::vector<std::string> present = source.tableNames();
    std::vector<std::string> missing;
    // Every missing table is gathered into one reason instead of stopping at the first.
    for (std::string_view entry : TableListFor(type))
        if (const std::string table = ReduceTableName(std::string(entry)); !Holds(present, table))
            missing.push_back(table);
    if (!missing.empty()) return MissingSourceTablesReason(TypeName(type), missing);
    return std::nullopt;
}

std::vector<std::string> MissingColumnWarnings(dbaccess::Connection& source, dbaccess::Connection& destination,
                                               int type) {
    const std::vector<std::string> destinationTables = destination.tableNames();
    std::vector<std::string> lines;
    for (std::string_view entry : TableListFor(type)) {
        const std::string table = ReduceTableName(std::string(entry));
        if (!Holds(destinationTables, table)) continue;  // the table's copy reports it
        // A read error on either side affects only its own table, so one unreadable table does not
        // hide the warnings for the others.
        try {
            const std::vector<std::string> have = ColumnNames(destination, table);
            std::vector<std::string> lacking;
            // Only source columns absent from the destination are reported; extra destination
            // columns go unmentioned.
            for (const std::string& column : ColumnNames(source, table))
                if (!Holds(have, column)) lacking.push_back(column);
            if (!lacking.empty()) lines.push_back(MissingColumnsLine(table, lacking));
        } catch (const dbaccess::Error&) {
            // A table that cannot be read fails in its turn, with its own message.
        }
    }
    return lines;
}

}  // namespace app
