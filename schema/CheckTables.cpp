// The schema check of the Norvak store: eighteen table checks in a fixed order.

#include <algorithm>
#include <strings.h>

#include "dbaccess/Error.h"
#include "schema/NorvakTables.h"
#include "schema/TableCheck.h"
#include "store/NorvakDB.h"
#include "support/TraceStuff.h"

void TNorvakDB::CheckTables() {
    WriteTrace("Entering CheckTables.");
    DecideSchemaPrefix();
    CheckDevicesTable();
    CheckBankIds();
    fCheckUsedCards();
    fCheckCardFieldDesc();
    fCheckBillCounts();
    fCheckBillHist();
    fCheckDenomsTable();
    CheckDevStatusTable();
    CheckTransactionTable();
    fCheckErrorDesc();
    fCheckTranStatusDesc();
    CheckCardsTable();
    fCheckStatusDesc();
    fCheckAuthParams();
    fCheckUserRoles();
    fCheckPasswordRules();
    fCheckChangeLog();
    fCheckTranFieldDesc();
}

schema::Session TNorvakDB::SchemaSession() { return {*Query1, *Query2, SchemaPrefix}; }

void TNorvakDB::RunTableCheck(const schema::TableDefinition& table) {
    auto session = SchemaSession();
    schema::RunTableCheck(session, table);
}

// A SQL Server database lists "sysconstraints" among its tables; there the tables are created
// in the "dbo" schema. When the list cannot be read, no prefix is used.
void TNorvakDB::DecideSchemaPrefix() {
    SchemaPrefix.clear();
    try {
        const std::vector<std::string> names = Connection->tableNames();
        const bool sqlServer = std::any_of(names.begin(), names.end(), [](const std::string& name) {
            return strcasecmp(name.c_str(), "sysconstraints") == 0;
        });
        SchemaPrefix = sqlServer ? "dbo." : "";
    } catch (const db::Error&) {
        // No prefix then; nothing to report.
    }
}

void TNorvakDB::CheckDevicesTable() {
    RunTableCheck(schema::DevicesTable());
}

void TNorvakDB::CheckBankIds() {
    RunTableCheck(schema::BankIdsTable());
}

void TNorvakDB::fCheckUsedCards() {
    RunTableCheck(schema::UsedCardsTable());
}

void TNorvakDB::fCheckCardFieldDesc() {
    RunTableCheck(schema::CardFieldDescTable());
}

void TNorvakDB::fCheckBillCounts() {
    RunTableCheck(schema::BillCountsTable());
}

void TNorvakDB::fCheckBillHist() {
    RunTableCheck(schema::BillHistTable());
}

void TNorvakDB::fCheckDenomsTable() {
    RunTableCheck(schema::DenomsTable());
}

void TNorvakDB::CheckDevStatusTable() {
    RunTableCheck(schema::DevStatusesTable());
}

void TNorvakDB::CheckTransactionTable() {
    RunTableCheck(schema::TransactionsTable());
}

// Adds the error codes the table lacks on every run, leaving existing rows as they are.
void TNorvakDB::fCheckErrorDesc() {
    const schema::TableDefinition& table = schema::ErrorDescTable();
    auto session = SchemaSession();
    WriteTrace("Entering " + table.checkName);
    schema::Guarded(table.checkName, [&] {
        schema::CreateSilently(session, table);
        schema::SeedSilently(session, table);
    });
}

void TNorvakDB::fCheckTranStatusDesc() {
    RunTableCheck(schema::TranStatusDescTable());
}

void TNorvakDB::CheckCardsTable() {
    RunTableCheck(schema::CardsTable());
}

// Like error_desc, with the re-wordings and the caution-flag upgrade between the create
// statement and the rows.
void TNorvakDB::fCheckStatusDesc() {
    const schema::TableDefinition& table = schema::StatusDescTable();
    auto session = SchemaSession();
    WriteTrace("Entering " + table.checkName);
    schema::Guarded(table.checkName, [&] {
        schema::CreateSilently(session, table);
        schema::Guarded(table.checkName, [&] {
            schema::Execute(*Query1, schema::StatusRewordingBeforeUpgrade());
            schema::UpgradeColumns(session, table);
            schema::Execute(*Query1, schema::StatusRewordingAfterUpgrade());
        });
        schema::SeedSilently(session, table);
    });
}

// The required rule rows are tested outside any guard: an error there ends the whole check.
void TNorvakDB::fCheckAuthParams() {
    RunTableCheck(schema::AuthParamsTable());
    for (const schema::RequiredRow& row : schema::RequiredAuthParamsRows()) {
        Query1->setSql(row.probe);
        Query1->open();
        if (Query1->eof()) schema::Execute(*Query1, row.insert);
    }
}

void TNorvakDB::fCheckUserRoles() {
    RunTableCheck(schema::UserRolesTable());
}

void TNorvakDB::fCheckPasswordRules() {
    RunTableCheck(schema::PasswordRulesTable());
}

void TNorvakDB::fCheckChangeLog() {
    RunTableCheck(schema::ChangeLogTable());
}

void TNorvakDB::fCheckTranFieldDesc() {
    RunTableCheck(schema::TranFieldDescTable());
}
