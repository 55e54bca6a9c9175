#pragma once
// The eighteen Norvak tables as the schema check creates and upgrades them, with their rows.

#include <string>
#include <vector>

#include "schema/TableDefinition.h"

namespace schema {

// Device and cassette tables.
const TableDefinition& DevicesTable();
const TableDefinition& BillCountsTable();
const TableDefinition& BillHistTable();
const TableDefinition& DenomsTable();
const TableDefinition& DevStatusesTable();

// Card, transaction and user tables.
const TableDefinition& CardsTable();
const TableDefinition& UsedCardsTable();
const TableDefinition& TransactionsTable();
const TableDefinition& BankIdsTable();
const TableDefinition& ChangeLogTable();
const TableDefinition& PasswordRulesTable();
const TableDefinition& UserRolesTable();
const TableDefinition& AuthParamsTable();

// A row that must exist whatever became of its table's seed rows: insert runs when probe
// returns no row.
struct RequiredRow {
    std::string probe;
    std::string insert;
};
const std::vector<RequiredRow>& RequiredAuthParamsRows();

// Description tables. error_desc and status_desc are seeded row by row on every run.
const TableDefinition& ErrorDescTable();
const TableDefinition& TranStatusDescTable();
const TableDefinition& TranFieldDescTable();
const TableDefinition& CardFieldDescTable();
const TableDefinition& StatusDescTable();

// Re-wordings of status_desc rows, run on every check: the first before the caution-flag
// upgrade, the second after it.
const std::string& StatusRewordingBeforeUpgrade();
const std::string& StatusRewordingAfterUpgrade();

}  // namespace schema
