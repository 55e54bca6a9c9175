// The schema check on older databases: each case takes a current database, turns one table
// back into an older version (columns dropped or added, rows deleted or edited), runs the
// check again and looks at what it made of the table.

#include <gtest/gtest.h>

#include <map>

#include "dbaccess/Error.h"
#include "tests/schema/SchemaTestSupport.h"

namespace {

struct Expectation {
    std::string sql;
    std::vector<std::string> rows;
};

struct UpgradeCase {
    std::string name;
    std::vector<std::string> olderVersion;
    std::vector<Expectation> expectations;
    std::string table;                     // whose last columns are checked
    std::vector<std::string> lastColumns;  // after the run
};

const UpgradeCase kCases[] = {
    {"DevicesWithoutCautionFlagAndAdvancedNdc",
     {"alter table devices drop column caution_flag", "alter table devices drop column advanced_ndc",
      "insert into devices (dev_id, online) values (1, 1)", "insert into devices (dev_id, online) values (2, 0)"},
     {{"select dev_id, caution_flag, advanced_ndc, dev_group from devices order by dev_id",
       {"1|0|0|<null>", "2|0|0|<null>"}}},
     "devices",
     {"monitor_site", "dev_group", "dev_site", "caution_flag", "advanced_ndc"}},
    // Only the two alters run: the follow-up updates of other columns leave the null flag alone.
    {"DevicesWithoutDevGroupAndDevSite",
     {"alter table devices drop column dev_group", "alter table devices drop column dev_site",
      "insert into devices (dev_id, online) values (1, 1)"},
     {{"select dev_id, caution_flag, advanced_ndc, dev_group, dev_site from devices",
       {"1|<null>|<null>|<null>|<null>"}},
      {"select count(*) from devices", {"1"}}},
     "devices",
     {"advanced_ndc", "monitor_group", "monitor_site", "dev_group", "dev_site"}},
    {"BillCountsWithoutStatusAndAddedCount",
     {"alter table bill_counts drop column status", "alter table bill_counts drop column added_count",
      "insert into bill_counts (dev_id, cassette_id, old_added) values (1, 7, 5)"},
     {{"select dev_id, cassette_id, old_added, status, added_count from bill_counts", {"1|7|5|<null>|<null>"}}},
     "bill_counts",
     {"cassette_nbr", "cassette_id", "status", "added_count"}},
    {"DenomsWithStatus",
     {"alter table denoms add status integer", "insert into denoms (dev_id, cassette_id, status) values (1, 7, 3)"},
     {{"select dev_id, cassette_id from denoms", {"1|7"}}},
     "denoms",
     {"denomination", "dev_id", "cassette_nbr", "cassette_id"}},
    {"DevStatusesWithoutRawStatus",
     {"alter table dev_statuses drop column raw_status",
      "insert into dev_statuses (dev_id, status) values (1, '1112')"},
     {{"select dev_id, status, raw_status from dev_statuses", {"1|1112|<null>"}}},
     "dev_statuses",
     {"status", "raw_status"}},
    {"CardsWithoutReceiptNbr",
     {"alter table cards drop column receipt_nbr"},
     {},
     "cards",
     {"last_activity_date", "receipt_nbr"}},
    {"TransactionsWithoutReceiptNbrAndCoinDisp",
     {"alter table transactions drop column receipt_nbr", "alter table transactions drop column coin_disp",
      "delete from tran_field_desc where field_name='receipt_nbr'",
      "insert into transactions (dev_id, amt_auth) values (1, 12.75)",
      "insert into transactions (dev_id, amt_auth) values (2, 3)"},
     {{"select dev_id, receipt_nbr, case when coin_disp=0.75 then 'coins 0.75' when coin_disp=0 then 'no coins' end "
       "from transactions order by dev_id",
       {"1|<null>|coins 0.75", "2|<null>|no coins"}},
      {"select short_desc from tran_field_desc where field_name='receipt_nbr'", {"Receipt"}}},
     "transactions",
     {"track2", "bank_id_nbr", "receipt_nbr", "coin_disp"}},
    {"UserRolesWithoutWinAuthDevGroupAndDevSite",
     {"alter table user_roles drop column win_auth", "alter table user_roles drop column dev_group",
      "alter table user_roles drop column dev_site",
      "insert into user_roles (user_name, user_role_index) values ('op1', 2)"},
     {{"select user_name, win_auth, dev_group from user_roles order by user_name",
       {"administrator|0|<null>", "nv|0|<null>", "op1|0|<null>"}}},
     "user_roles",
     {"pwd_last_changed", "dev_group", "dev_site", "win_auth"}},
    // A rule row counts as present on any device; edited seed rows stay as they are.
    {"AuthParamsMissingRequiredRows",
     {"delete from auth_params where param_name in ('one_bundle','max_short','card_on_file')",
      "insert into auth_params values ('card_on_file','Kept',1,3,'',0,'',0,'',0,0)",
      "update auth_params set description='Edited' where param_name='exp_rule'"},
     {{"select param_name, description, active_flag, dev_id, val1_desc, clone_flag from auth_params "
       "order by param_name, dev_id",
       {"card_on_file|Kept|1|3||0", "denom_thresh|Do not dispense|0|0|Denom|1",
        "exp_rule|Edited|1|0|Days (0=midnight same day)|0", "force_denom|Always dispense|0|0|Denom|1",
        "max_disp|Max transaction value|0|0|Dollars|1", "max_short|Maximum underdispense|0|0|Dollars|1",
        "one_bundle|Require reswipe after first bundle|0|0||1"}}},
     "",
     {}},
    // Rows that existed before the flag column get the upgrade's flags; rows inserted after it
    // their own. 000N is set by the upgrade and reworded.
    {"StatusDescWithoutCautionFlag",
     {"alter table status_desc drop column caution_flag",
      "delete from status_desc where status in ('0212','1003','1122','1005')",
      "update status_desc set short_desc='old text' where status='000N'"},
     {{"select status, caution_flag from status_desc where status in ('0211','0212','1002','1003','1011','1022',"
       "'1121','1122','1110','1111','1112','1113','000N','0013','1233') order by status",
       {"000N|1", "0013|1", "0211|0", "0212|1", "1002|0", "1003|1", "1011|0", "1022|0", "1110|0", "1111|0", "1112|1",
        "1113|0", "1121|1", "1122|0", "1233|0"}},
      {"select short_desc from status_desc where status in ('000N','1005') order by status",
       {"Double detect (notes rejected).", "Card reader error"}},
      {"select count(*) from status_desc", {"163"}}},
     "status_desc",
     {"status", "short_desc", "caution_flag"}},
    {"ErrorDescMissingCodesAndEditedText",
     {"delete from error_desc where error_code in (65, 701)",
      "update error_desc set short_desc='Edited' where error_code=0",
      "insert into error_desc values (999, 'Other', 'Kept')"},
     {{"select error_code, short_desc from error_desc where error_code in (0, 65, 701, 999) order by error_code",
       {"0|Edited", "65|Invalid BIN", "701|Could not get signature.", "999|Other"}}},
     "",
     {}},
    {"BillHistWithLaterColumns",
     {"alter table bill_hist add user_name varchar(40)"},
     {},
     "bill_hist",
     {"cassette_id", "dev_id", "user_name"}},
};

// How many error lines each check wrote.
std::map<std::string, int> ErrorLines(const std::vector<std::string>& lines) {
    std::map<std::string, int> counts;
    for (const auto& line : lines)
        if (line.rfind("Error in ", 0) == 0) ++counts[line.substr(9, line.find(": ") - 9)];
    return counts;
}

// On a database whose tables all exist: one line per check from its create statement, none
// from the two silent ones, plus the extra lines given.
std::map<std::string, int> CreateErrorsOnly(std::map<std::string, int> extra = {}) {
    std::map<std::string, int> counts;
    for (const char* name : {"CheckDevicesTable", "CheckBankIds", "fCheckUsedCards", "fCheckCardFieldDesc",
                             "fCheckBillCounts", "fCheckBillHist", "fCheckDenomsTable", "CheckDevStatusTable",
                             "CheckTransactionTable", "fCheckTranStatusDesc", "CheckCardsTable", "fCheckAuthParams",
                             "fCheckUserRoles", "fCheckPasswordRules", "fCheckChangeLog", "fCheckTranFieldDesc"})
        counts[name] = 1 + extra[name];
    return counts;
}

class OlderDatabase : public tests::BackendTest {
protected:
    std::string notApplicable() const override { return tests::NorvakNotApplicable(backend()); }
    TraceCapture trace_;
};

TEST_P(OlderDatabase, EachOlderTableIsBroughtUpToDate) {
    for (const UpgradeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        tests::TestDatabase database(backend());
        NorvakDatabase db(database.connectionString());
        db.RunCheck();
        for (const auto& sql : c.olderVersion) db.Exec(sql);
        trace_.clear();

        db.RunCheck();

        EXPECT_EQ(ErrorLines(trace_.lines()), CreateErrorsOnly());
        for (const auto& expectation : c.expectations)
            EXPECT_EQ(db.Rows(expectation.sql), expectation.rows) << expectation.sql;
        if (!c.table.empty()) {
            const auto columns = db.Columns(c.table);
            ASSERT_GE(columns.size(), c.lastColumns.size());
            EXPECT_EQ(std::vector<std::string>(columns.end() - c.lastColumns.size(), columns.end()), c.lastColumns);
        }
    }
}

// The receipt_nbr upgrade also captions the new column in tran_field_desc. Where that table
// does not exist yet, the caption fails, the block ends, and coin_disp waits for the next run.
TEST_P(OlderDatabase, TransactionsUpgradeBeforeTranFieldDescExists) {
    NorvakDatabase db(database().connectionString());
    db.RunCheck();
    for (const char* sql :
         {"alter table transactions drop column receipt_nbr", "alter table transactions drop column coin_disp",
          "drop table tran_field_desc", "insert into transactions (dev_id, amt_auth) values (1, 12.75)"})
        db.Exec(sql);
    trace_.clear();

    db.RunCheck();

    auto errors = CreateErrorsOnly({{"CheckTransactionTable", 1}});
    errors.erase("fCheckTranFieldDesc");  // created in this run
    EXPECT_EQ(ErrorLines(trace_.lines()), errors);
    auto columns = db.Columns("transactions");
    EXPECT_EQ(columns.back(), "receipt_nbr");
    EXPECT_EQ(db.SingleNumber("select count(*) from tran_field_desc"), 17);

    db.RunCheck();

    EXPECT_EQ(db.Columns("transactions").back(), "coin_disp");
    EXPECT_DOUBLE_EQ(db.SingleNumber("select coin_disp from transactions"), 0.75);
}

// An error in the unguarded auth_params row tests ends the whole check and reaches the caller.
// Here the data source lists "sysconstraints" but has no "dbo" schema, so every create fails.
TEST_P(OlderDatabase, FailingRuleRowTestEndsTheCheck) {
    if (backend() == tests::Backend::SQLServer) GTEST_SKIP() << "every SQL Server database has a dbo schema";
    NorvakDatabase db(database().connectionString());
    db.Exec("create table sysconstraints (id integer)");

    EXPECT_THROW(db.RunCheck(), dbaccess::Error);

    const auto lines = trace_.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Entering fCheckAuthParams");
    EXPECT_EQ(lines.back().rfind("Error in fCheckAuthParams: ", 0), 0u) << lines.back();
    for (const auto& line : lines) EXPECT_EQ(line.find("fCheckUserRoles"), std::string::npos);
    EXPECT_EQ(db.Rows("select * from sysconstraints").size(), 0u);
}

// A SQL Server table list that holds "sysconstraints" (every SQL Server database has it; the
// SQL Server test server has none, so a table of that name stands for it) makes the check
// create each table as dbo.<name>, and the rest of the check finds them there.
class SqlServerDatabase : public OlderDatabase {};

TEST_P(SqlServerDatabase, TablesAreCreatedInTheDboSchema) {
    NorvakDatabase db(database().connectionString());
    db.Exec("create table sysconstraints (id integer)");

    db.RunCheck();
    db.RunCheck();

    EXPECT_EQ(db.SingleNumber("select count(*) from sys.tables t join sys.schemas s on s.schema_id = t.schema_id "
                              "where s.name = 'dbo' and t.name in ('auth_params', 'transactions', 'user_roles')"),
              3);
    EXPECT_EQ(db.SingleNumber("select count(*) from dbo.auth_params"), 7);
    EXPECT_EQ(db.SingleNumber("select count(*) from user_roles"), 2);
}

INSTANTIATE_BACKENDS(OlderDatabase);
INSTANTIATE_TEST_SUITE_P(SqlServer, SqlServerDatabase,
                         ::testing::Values(tests::Target{tests::Backend::SQLServer, tests::Engine::Odbc}),
                         [](const auto& info) { return tests::TargetName(info.param); });

}  // namespace
