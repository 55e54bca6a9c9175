// The "dbo." prefix of create-table statements, made real on SQLite: a data source whose table
// list holds "sysconstraints", with an attached database named dbo to receive the tables.
//
// Unlike a SQL Server schema, an attached SQLite database is not where unqualified index
// statements look: "create index x on t (...)" needs t in main. So here every creation block
// with index statements ends at its first index (and skips the seed rows after it); the
// blocks without indexes run to their end.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "tests/schema/SchemaTestSupport.h"

namespace {

TEST(SchemaPrefix, DataSourceListingSysconstraintsGetsItsTablesCreatedInDbo) {
    TraceCapture trace;
    tests::TestDatabase main(tests::Backend::SQLite);
    const std::string dboFile = main.location() + ".dbo";
    // An empty file is an empty database; a connection creates no database file, attached ones neither.
    std::ofstream(dboFile).close();
    NorvakDatabase db(main.connectionString());
    db.Exec("attach database '" + dboFile + "' as dbo");
    db.Exec("create table SysConstraints (id integer)");

    db.RunCheck();

    auto sorted = kNorvakTables;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(db.Rows("select name from dbo.sqlite_master where type='table' order by name"), sorted);
    EXPECT_EQ(db.Rows("select name from main.sqlite_master where type='table'"),
              std::vector<std::string>{"SysConstraints"});

    std::set<std::string> failedChecks;
    for (const auto& line : trace.lines())
        if (line.rfind("Error in ", 0) == 0) failedChecks.insert(line.substr(9, line.find(": ") - 9));
    EXPECT_EQ(failedChecks, (std::set<std::string>{"fCheckUsedCards", "fCheckBillCounts", "fCheckBillHist",
                                                   "fCheckDenomsTable", "CheckDevStatusTable", "CheckTransactionTable",
                                                   "CheckCardsTable", "fCheckAuthParams"}));
    EXPECT_EQ(db.SingleNumber("select count(*) from dbo.status_desc"), 163);
    EXPECT_EQ(db.SingleNumber("select count(*) from dbo.user_roles"), 2);
    EXPECT_EQ(db.Rows("select param_name from dbo.auth_params order by param_name"),
              (std::vector<std::string>{"card_on_file", "max_short", "one_bundle"}));
    EXPECT_EQ(db.Columns("dbo.devices").size(), 35u);

    db.connection.close();
    std::filesystem::remove(dboFile);
}

}  // namespace
