/*
 * Builds a table check from guarded blocks. Guarded and Silently both catch only dbaccess::Error
 * and differ only in whether they log, so any other exception passes through to the caller. Both
 * blocks use the Session's queries, and the upgrade block depends on query1 being free when it
 * starts.
 */
#include "schema/TableCheck.h"

#include <vector>

#include "dbaccess/Error.h"
#include "support/TraceStuff.h"

namespace schema {

void Execute(dbaccess::Query& query, const std::string& sql) {
    query.setSql(sql);
    query.execSql();
}

void Guarded(const std::string& checkName, const std::function<void()>& body) {
    try {
        body();
    } catch (const dbaccess::Error& e) {
        WriteTrace("Error in " + checkName + ": " + e.what());
    }
}

void Silently(const std::function<void()>& body) {
    try {
        body();
    } catch (const dbaccess::Error&) {
        // Expected on every run after the first: the table or the row exists already.
    }
}

void CreateTable(Session& session, const TableDefinition& table) {
    Execute(session.query1, table.CreateStatement(session.schemaPrefix));
    for (const std::string& statement : table.afterCreate) Execute(session.query1, statement);
}

void UpgradeColumns(Session& session, const TableDefinition& table) {
    dbaccess::Query& probe = session.query1;
    probe.setSql(table.Probe());
    probe.open();
    // Judged once on the probe's field list, so a column added here does not change the
    // decision for the later ones.
    std::vector<const ColumnUpgrade*> due;
    for (const ColumnUpgrade& upgrade : table.upgrades) {
        const bool present = probe.findField(upgrade.column) != nullptr;
        // An upgrade is due when the column's presence matches its When: an upgrade marked
        // Present, such as the denoms drop, runs only if the column exists, and any other upgrade
        // runs only if the column is absent.
        if (present == (upgrade.when == When::Present)) due.push_back(&upgrade);
    }
    // With several upgrades, query1 stays open on the probe, so the statements must go to query2;
    // with one upgrade, query1 is closed first and can run it.
    const bool keepProbeOpen = table.upgrades.size() > 1;
    if (!keepProbeOpen) probe.close();
    dbaccess::Query& runner = keepProbeOpen ? session.query2 : session.query1;
    for (const ColumnUpgrade* upgrade : due)
        for (const std::string& statement : upgrade->statements) Execute(runner, statement);
}

void RunTableCheck(Session& session, const TableDefinition& table) {
    WriteTrace("Entering " + table.checkName);
    Guarded(table.checkName, [&] { CreateTable(session, table); });
    // A table with no upgrades skips the probe entirely, so no column-listing query is issued
    // against it.
    if (!table.upgrades.empty()) Guarded(table.checkName, [&] { UpgradeColumns(session, table); });
}

void CreateSilently(Session& session, const TableDefinition& table) {
    Silently([&] { Execute(session.query1, table.CreateStatement(session.schemaPrefix)); });
}

void SeedSilently(Session& session, const TableDefinition& table) {
    for (const std::string& statement : table.afterCreate) Silently([&] { Execute(session.query1, statement); });
}

}  // namespace schema
