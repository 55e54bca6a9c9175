#pragma once
// The steps the Norvak table checks are made of. A table check logs its entry line, runs its
// creation block (create statement, indexes, seed rows; the first failure ends it, so an
// existing table gets none of them again) and then its upgrade block (a probe lists the
// table's columns; each missing column is added by its own statements).

#include <functional>
#include <string>

#include "dbaccess/Query.h"
#include "schema/TableDefinition.h"

namespace schema {

// The store's two queries and the prefix of create-table statements.
struct Session {
    dbaccess::Query& query1;
    dbaccess::Query& query2;
    const std::string& schemaPrefix;
};

void Execute(dbaccess::Query& query, const std::string& sql);

// Runs body; a dbaccess::Error ends it and is logged as "Error in <checkName>: <message>".
void Guarded(const std::string& checkName, const std::function<void()>& body);
// Runs body; a dbaccess::Error ends it without a log line.
void Silently(const std::function<void()>& body);

// The create statement, then the statements that follow it. Raises the first failure.
void CreateTable(Session& session, const TableDefinition& table);
// Opens the probe on query1, decides from its field list which column upgrades are due and
// runs them. Tables with several upgrade columns keep the probe open and run the statements
// on query2; with a single one, query1 is closed and runs it. Raises the first failure.
void UpgradeColumns(Session& session, const TableDefinition& table);

// Entry line, guarded creation block, and the guarded upgrade block when the table has one.
void RunTableCheck(Session& session, const TableDefinition& table);

// Silent seeding: the create statement and each following statement on its own, every
// failure swallowed without a log line, so each row is tried whatever became of the others.
void CreateSilently(Session& session, const TableDefinition& table);
void SeedSilently(Session& session, const TableDefinition& table);

}  // namespace schema
