// The schema check on a new, empty database and a second run on the result.

#include <gtest/gtest.h>

#include <algorithm>

#include "dbaccess/Error.h"
#include "tests/schema/SchemaTestSupport.h"

namespace {

// An empty subclass, so these tests get their own suite name while using SchemaTest's database,
// connection and trace.
class NewDatabase : public SchemaTest {};

// The trace names of the eighteen checks in the order they run. They line up one for one with
// kNorvakTables and are compared word for word, so each name must match the logged text exactly.
const std::vector<std::string> kCheckNames = {
    "CheckDevicesTable",    "CheckBankIds",      "fCheckUsedCards",     "fCheckCardFieldDesc",   "fCheckBillCounts",
    "fCheckBillHist",       "fCheckDenomsTable", "CheckDevStatusTable", "CheckTransactionTable", "fCheckErrorDesc",
    "fCheckTranStatusDesc", "CheckCardsTable",   "fCheckStatusDesc",    "fCheckAuthParams",      "fCheckUserRoles",
    "fCheckPasswordRules",  "fCheckChangeLog",   "fCheckTranFieldDesc",
};

// The expected column names of each table in table order. `.at()` throws for any table in
// kNorvakTables that is missing here, so every table needs an entry.
const std::map<std::string, std::vector<std::string>> kColumns = {
    {"devices", {"dev_id",        "online",        "description",  "encryption_key", "welcome1",         "welcome2",
                 "pct_bank_code", "dev_type",      "load_file",    "receipt_file",   "ip_address",       "coin_dev_id",
                 "camera_group",  "use_pictera",   "pictera_addr", "pictera_port",   "pictera_location", "retries",
                 "round_to",      "round_method",  "maxcoin",      "fitness",        "fitness_dt",       "config",
                 "config_dt",     "supplies",      "supplies_dt",  "comm_port",      "baud_rate",        "caution_flag",
                 "advanced_ndc",  "monitor_group", "monitor_site", "dev_group",      "dev_site"}},
    {"bank_ids", {"bank_id_nbr", "bank_id_len", "description"}},
    {"used_cards", {"bank_id_nbr", "card_nbr", "card_status", "issued_date", "last_activity_date"}},
    {"card_field_desc", {"field_name", "short_desc"}},
    {"bill_counts",
     {"host_start_count", "host_cycle_count", "dev_start_count", "dev_cycle_count", "dev_divert_count", "added_count",
      "old_added", "dev_id", "cassette_nbr", "cassette_id", "status"}},
    {"bill_hist",
     {"cut_dt", "old_start", "old_term_cyc", "old_host_cyc", "added", "replaced", "new_start", "cassette_id",
      "dev_id"}},
    {"denoms", {"denomination", "dev_id", "cassette_nbr", "cassette_id"}},
    {"dev_statuses", {"dev_id", "date_time", "status", "raw_status"}},
    {"transactions",
     {"date_time", "dev_id", "tran_status", "error_code", "tran_code", "card_nbr", "receipt_nbr", "amt_req", "amt_auth",
      "cassette_1_disp", "cassette_2_disp", "cassette_3_disp", "cassette_4_disp", "cassette_5_disp", "cassette_6_disp",
      "track2", "bank_id_nbr", "coin_disp"}},
    {"error_desc", {"error_code", "short_desc", "long_desc"}},
    {"tran_status_desc", {"tran_status", "short_desc", "long_desc"}},
    {"cards",
     {"bank_id_nbr", "card_nbr", "dev_id", "card_amt", "avail_amt", "card_status", "issued_date", "last_activity_date",
      "receipt_nbr"}},
    {"status_desc", {"status", "short_desc", "caution_flag"}},
    {"auth_params",
     {"param_name", "description", "active_flag", "dev_id", "val1_desc", "val1", "val2_desc", "val2", "val3_desc",
      "val3", "clone_flag"}},
    {"user_roles",
     {"user_name", "pwd_hash", "user_role_index", "pwd_needs_change", "pwd_last_changed", "win_auth", "dev_group",
      "dev_site"}},
    {"password_rules", {"pwd_expires_days"}},
    {"change_log", {"user_name", "change_time", "change_type", "table_name", "field_name", "old_value", "new_value"}},
    {"tran_field_desc", {"field_name", "short_desc"}},
};

// A create-index statement built from one row fails when the index name is already taken. The
// column only has to be a column of that table.
struct IndexName {
    const char* name;
    const char* table;
    const char* column;
};
// cards and transactions each appear three times with the same column, because each index name is
// checked separately.
const IndexName kIndexes[] = {
    {"bill_counts_pri", "bill_counts", "old_added"},
    {"bill_hist_dt", "bill_hist", "added"},
    {"denoms_pri", "denoms", "cassette_nbr"},
    {"dev_status_dt", "dev_statuses", "status"},
    {"cards_pri", "cards", "dev_id"},
    {"cards_avail", "cards", "dev_id"},
    {"cards_issued", "cards", "dev_id"},
    {"used_cards_pri", "used_cards", "card_status"},
    {"transactions_pri", "transactions", "tran_code"},
    {"transactions_dt", "transactions", "tran_code"},
    {"transactions_crd", "transactions", "tran_code"},
    {"ap_pri", "auth_params", "clone_flag"},
};

TEST_P(NewDatabase, CreatesEveryTableWithItsColumnsIndexesAndRows) {
    db().RunCheck();

    std::vector<std::string> expectedLog = {"Entering CheckTables."};
    for (const auto& name : kCheckNames) expectedLog.push_back("Entering " + name);
    // Only "Entering" lines are expected, so any "Error in" line written by a check makes the log
    // differ from this list.
    EXPECT_EQ(trace_.lines(), expectedLog) << "a statement failed on this back-end";

    for (const auto& table : kNorvakTables) EXPECT_EQ(db().Columns(table), kColumns.at(table)) << table;

    // Each index is expected to exist already, so creating it again must throw dbaccess::Error.
    for (const auto& index : kIndexes)
        EXPECT_THROW(
            db().Exec(std::string("create index ") + index.name + " on " + index.table + " (" + index.column + ")"),
            dbaccess::Error)
            << index.name << " should exist already";

    // Row counts of the tables the check fills with seed rows.
    const std::pair<const char*, int> counts[] = {
        {"error_desc", 30},   {"tran_status_desc", 6}, {"tran_field_desc", 17}, {"card_field_desc", 8},
        {"status_desc", 163}, {"auth_params", 7},      {"user_roles", 2},
    };
    for (const auto& [table, count] : counts)
        EXPECT_EQ(db().SingleNumber(std::string("select count(*) from ") + table), count) << table;
    // Tables the check creates empty.
    for (const char* table : {"devices", "bank_ids", "used_cards", "bill_counts", "bill_hist", "denoms", "dev_statuses",
                              "transactions", "cards", "password_rules", "change_log"})
        EXPECT_EQ(db().SingleNumber(std::string("select count(*) from ") + table), 0) << table;

    // 106 of the 163 status_desc rows carry the caution flag.
    EXPECT_EQ(db().SingleNumber("select count(*) from status_desc where caution_flag=1"), 106);
    // status is char(4): SQL Server pads it with blanks, the others keep it as written.
    EXPECT_EQ(db().Rows("select rtrim(status), caution_flag from status_desc where status in "
                        "('000N','0211','1003','1110','1111','1112','1113','4A') order by status"),
              (std::vector<std::string>{"000N|0", "0211|1", "1003|1", "1110|0", "1111|0", "1112|1", "1113|0", "4A|1"}));
    EXPECT_EQ(db().Single("select short_desc from status_desc where status='1005'"), "Card reader error");
    EXPECT_EQ(db().Single("select short_desc, long_desc from error_desc where error_code=0"),
              "Success|No errors during processing.");
    EXPECT_EQ(db().Single("select short_desc from tran_field_desc where field_name='receipt_nbr'"), "Receipt");
    EXPECT_EQ(db().Single("select short_desc from card_field_desc where field_name='last_activity_date'"), "Last Used");

    EXPECT_EQ(
        db().Rows("select param_name, description, active_flag, dev_id, val1_desc, val2_desc, val3_desc, clone_flag "
                  "from auth_params order by param_name"),
        (std::vector<std::string>{
            "card_on_file|Require card to be on file|0|0||||1",
            "denom_thresh|Do not dispense|0|0|Denom|unless transaction over||1",
            "exp_rule|Card Expiration|1|0|Days (0=midnight same day)|||0",
            "force_denom|Always dispense|0|0|Denom|at least this many bills|if transaction over|1",
            "max_disp|Max transaction value|0|0|Dollars|||1",
            "max_short|Maximum underdispense|0|0|Dollars|||1",
            "one_bundle|Require reswipe after first bundle|0|0||||1",
        }));
    // One number checks all three values at once; for example val1=2, val2=1, val3=2 gives 2 + 10
    // + 200 = 212.
    EXPECT_EQ(db().SingleNumber("select val1 + 10 * val2 + 100 * val3 from auth_params where param_name='force_denom'"),
              212);
    // Only the sum is checked here, so this line alone cannot tell which of the two values holds
    // which part.
    EXPECT_EQ(db().SingleNumber("select val1 + val2 from auth_params where param_name='denom_thresh'"), 5100);
    EXPECT_EQ(db().SingleNumber("select val1 from auth_params where param_name='max_disp'"), 10000);

    // Two seeded users. The unset pwd_last_changed and win_auth columns show up as "<null>" in
    // Rows.
    EXPECT_EQ(db().Rows("select user_name, pwd_hash, user_role_index, pwd_needs_change, pwd_last_changed, win_auth "
                        "from user_roles order by user_name"),
              (std::vector<std::string>{
                  "administrator|10f029343f1af6532136944f79df80aa|5|0|<null>|<null>",
                  "nv|b203bd4f573314b795e6679dcf074dcb|1|0|<null>|<null>",
              }));
}

TEST_P(NewDatabase, SecondRunLogsOneCreateErrorPerCheckAndChangesOnlyRow1005) {
    db().RunCheck();
    // Takes the dump by value so it can filter both the before and after dumps. It drops the rows
    // that start with "1005|", because the second run rewrites that row.
    auto withoutRow1005 = [](std::map<std::string, std::vector<std::string>> dump) {
        auto& rows = dump["status_desc"];
        rows.erase(
            std::remove_if(rows.begin(), rows.end(), [](const std::string& r) { return r.rfind("1005|", 0) == 0; }),
            rows.end());
        return dump;
    };
    const auto before = withoutRow1005(db().Dump());
    // Cleared so that the lines checked below come only from the second run.
    trace_.clear();

    db().RunCheck();

    EXPECT_EQ(withoutRow1005(db().Dump()), before);
    // The second run changes row 1005's text from "Card reader error" to "Card read error" and
    // sets its caution flag to 1.
    EXPECT_EQ(db().Single("select short_desc, caution_flag from status_desc where status='1005'"), "Card read error|1");

    const auto lines = trace_.lines();
    std::vector<std::string> shape;  // each line with the server's message cut off
    // Keeps everything up to and including the first ": ". For example, "Error in CheckBankIds:
    // table exists" becomes "Error in CheckBankIds: ", and a line with no ": " such as "Entering
    // CheckTables." stays whole.
    for (const auto& line : lines)
        shape.push_back(line.substr(0, line.find(": ") == std::string::npos ? line.size() : line.find(": ") + 2));
    std::vector<std::string> expected = {"Entering CheckTables."};
    for (const auto& name : kCheckNames) {
        expected.push_back("Entering " + name);
        // On the second run each check is expected to log one create error, except fCheckErrorDesc
        // and fCheckStatusDesc, which log none.
        if (name != "fCheckErrorDesc" && name != "fCheckStatusDesc") expected.push_back("Error in " + name + ": ");
    }
    EXPECT_EQ(shape, expected);
    for (const auto& line : lines) {
        if (line.rfind("Error in ", 0) == 0) {
            // Each error line must have text after "Error in <name>: ", so an error with an empty
            // message from the server fails.
            EXPECT_GT(line.size(), line.find(": ") + 2) << "empty server message";
        }
    }
}

// The check runs on the caller's connection through a store of its own; the store must leave
// that connection to the caller, open and usable.
TEST_P(NewDatabase, DestinationConnectionStaysTheCallers) {
    // Two runs: the second goes over tables that already exist, and the caller's connection must
    // survive both.
    db().RunCheck();
    db().RunCheck();

    EXPECT_TRUE(db().connection.connected());
    // A query after both runs shows the connection still works and still sees the data.
    EXPECT_EQ(db().SingleNumber("select count(*) from error_desc"), 30);
}

INSTANTIATE_BACKENDS(NewDatabase);

}  // namespace
