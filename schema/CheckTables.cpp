// The schema check of the Norvak store: eighteen table checks in a fixed order, kept as a
// table of (table definition, way of checking it).

#include "schema/CheckTables.h"

#include "dbaccess/Query.h"
#include "schema/NorvakTables.h"
#include "schema/SchemaPrefix.h"
#include "schema/TableCheck.h"
#include "support/TraceStuff.h"

namespace schema {
namespace {

// Adds the rows the table lacks on every run, leaving existing rows as they are (error_desc).
void CheckSeededEveryRun(Session& session, const TableDefinition& table) {
    WriteTrace("Entering " + table.checkName);
    Guarded(table.checkName, [&] {
        CreateSilently(session, table);
        SeedSilently(session, table);
    });
}

// Like error_desc, with the re-wordings and the caution-flag upgrade between the create
// statement and the rows (status_desc).
void CheckStatusDesc(Session& session, const TableDefinition& table) {
    WriteTrace("Entering " + table.checkName);
    Guarded(table.checkName, [&] {
        CreateSilently(session, table);
        Guarded(table.checkName, [&] {
            Execute(session.query1, StatusRewordingBeforeUpgrade());
            UpgradeColumns(session, table);
            Execute(session.query1, StatusRewordingAfterUpgrade());
        });
        SeedSilently(session, table);
    });
}

// The required rule rows are tested outside any guard: an error there ends the whole check.
void CheckAuthParams(Session& session, const TableDefinition& table) {
    RunTableCheck(session, table);
    for (const RequiredRow& row : RequiredAuthParamsRows()) {
        session.query1.setSql(row.probe);
        session.query1.open();
        if (session.query1.eof()) Execute(session.query1, row.insert);
    }
}

struct TableCheckStep {
    const TableDefinition& (*table)();
    void (*check)(Session&, const TableDefinition&);
};

const TableCheckStep kChecks[] = {
    {DevicesTable, RunTableCheck},         {BankIdsTable, RunTableCheck},        {UsedCardsTable, RunTableCheck},
    {CardFieldDescTable, RunTableCheck},   {BillCountsTable, RunTableCheck},     {BillHistTable, RunTableCheck},
    {DenomsTable, RunTableCheck},          {DevStatusesTable, RunTableCheck},    {TransactionsTable, RunTableCheck},
    {ErrorDescTable, CheckSeededEveryRun}, {TranStatusDescTable, RunTableCheck}, {CardsTable, RunTableCheck},
    {StatusDescTable, CheckStatusDesc},    {AuthParamsTable, CheckAuthParams},   {UserRolesTable, RunTableCheck},
    {PasswordRulesTable, RunTableCheck},   {ChangeLogTable, RunTableCheck},      {TranFieldDescTable, RunTableCheck},
};

}  // namespace

std::string CheckNorvakSchema(dbaccess::Connection& connection) {
    WriteTrace("Entering CheckTables.");
    const std::string schemaPrefix = DecideSchemaPrefix(connection);
    dbaccess::Query query1(&connection);
    dbaccess::Query query2(&connection);
    Session session{query1, query2, schemaPrefix};
    for (const TableCheckStep& step : kChecks) step.check(session, step.table());
    return schemaPrefix;
}

}  // namespace schema
