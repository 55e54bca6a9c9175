// Processing rules read into a device (precedence of a device's own rows, replacement by kind
// and denomination, names in any letter case) and the device settings kept in devices and
// dev_statuses.

#include <gtest/gtest.h>

#include "store/Device.h"
#include "tests/store/StoreFixture.h"

namespace {

// One auth_params row: the rule name, the device it applies to (0 stands for every device in these
// cases), and three numbers whose meaning depends on the name.
struct RuleRow {
    const char* name;
    int devId;
    double val1, val2, val3;
};

support::Currency Dollars(double amount) { return support::Currency::fromDouble(amount); }

// Renders each rule as its kind number, denomination, count and amount. Two lists then compare as
// text, and a mismatch prints both in full.
std::string Describe(const std::vector<TAuthRule>& rules) {
    std::string text;
    for (const auto& rule : rules)
        text += "{" + std::to_string(static_cast<int>(rule.Kind)) + " " + support::FormatCurrency(rule.Denom) + " " +
                std::to_string(rule.Count) + " " + support::FormatCurrency(rule.Amount) + "}";
    return text;
}

}  // namespace

class RulesTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        exec("delete from auth_params");  // the seeded rows are replaced by each case's own
    }
    // Every row is inserted active. std::to_string prints six decimals, so 2.5 goes in as
    // 2.500000. Names are pasted between single quotes as they are, so they must contain none.
    void AddRows(const std::vector<RuleRow>& rows) {
        for (const auto& r : rows)
            exec(std::string("insert into auth_params (param_name, active_flag, dev_id, val1, val2, val3) values ('") +
                 r.name + "', 1, " + std::to_string(r.devId) + ", " + std::to_string(r.val1) + ", " +
                 std::to_string(r.val2) + ", " + std::to_string(r.val3) + ")");
    }
};

// A row for the device replaces the dev_id 0 row of the same name and denomination, and rows of
// other devices are ignored. max_disp sets MaxDisp instead of adding a rule. Unknown names are
// dropped, and the result is ordered by name. In the last case, max_short 15 is replaced by the
// device's 25, and force_denom takes denomination, count and amount from val1, val2 and val3.
TEST_P(RulesTest, RulesForADevice) {
    const struct {
        const char* name;
        std::vector<RuleRow> rows;
        int devId;
        std::vector<TAuthRule> expected;
        // The expected MaxDisp is 100000 dollars whenever no max_disp row applies.
        support::Currency maxDisp;
    } cases[] = {
        {"no active rows", {}, 3, {}, Dollars(100000)},
        {"device row replaces the general one",
         {{"denom_thresh", 0, 100, 5000, 0}, {"denom_thresh", 3, 100, 2000, 0}},
         3,
         {{TAuthKind::DenomThresh, Dollars(100), 0, Dollars(2000)}},
         Dollars(100000)},
        {"another device's row does not apply",
         {{"denom_thresh", 0, 100, 5000, 0}, {"denom_thresh", 3, 100, 2000, 0}},
         4,
         {{TAuthKind::DenomThresh, Dollars(100), 0, Dollars(5000)}},
         Dollars(100000)},
        {"two denominations give two entries",
         {{"denom_thresh", 0, 20, 300, 0}, {"denom_thresh", 0, 100, 5000, 0}},
         3,
         {{TAuthKind::DenomThresh, Dollars(20), 0, Dollars(300)},
          {TAuthKind::DenomThresh, Dollars(100), 0, Dollars(5000)}},
         Dollars(100000)},
        {"capital letters",
         {{"DENOM_THRESH", 0, 50, 700, 0}, {"Max_Disp", 3, 400, 0, 0}},
         3,
         {{TAuthKind::DenomThresh, Dollars(50), 0, Dollars(700)}},
         Dollars(400)},
        {"every kind, in name order",
         {{"one_bundle", 0, 0, 0, 0},
          {"max_short", 0, 15, 0, 0},
          {"max_short", 3, 25, 0, 0},
          {"force_denom", 0, 20, 5, 200},
          {"unknown_rule", 0, 1, 2, 3}},
         3,
         {{TAuthKind::ForceDenom, Dollars(20), 5, Dollars(200)},
          {TAuthKind::MaxShort, {}, 0, Dollars(25)},
          {TAuthKind::OneBundle, {}, 0, {}}},
         Dollars(100000)},
    };
    for (const auto& c : cases) {
        exec("delete from auth_params");
        AddRows(c.rows);
        TDevice device(c.devId);
        device.Rules.push_back({TAuthKind::OneBundle, {}, 0, {}});  // left from an earlier read
        // Rules and MaxDisp are pre-filled, so the read has to replace both. A stale entry or the
        // 1-dollar value would show up in the comparison.
        device.MaxDisp = Dollars(1);
        ASSERT_TRUE(store().ReadProcessingRules(device)) << c.name;
        EXPECT_EQ(Describe(device.Rules), Describe(c.expected)) << c.name;
        EXPECT_EQ(device.MaxDisp, c.maxDisp) << c.name;
        // No case has a card_on_file row, so the flag must stay at its initial false.
        EXPECT_FALSE(device.CardOnFile) << c.name;
    }
}

// exp_rule is taken from a row of device 9 while device 3 is read, and it lands on the store
// rather than the device.
TEST_P(RulesTest, ExpiryRuleOfAnyDeviceAndCardOnFileThatStays) {
    AddRows({{"exp_rule", 9, 2.5, 0, 0}, {"card_on_file", 3, 0, 0, 0}});
    TDevice device(3);
    const support::TDateTime before = support::Now();
    ASSERT_TRUE(store().ReadProcessingRules(device));
    EXPECT_EQ(store().ExpRule, 2);  // 2.5 rounds to even
    EXPECT_TRUE(device.CardOnFile);
    EXPECT_GE(store().RulesReadAt, before);
    // The entry line is the only log line, so the read logged no error.
    EXPECT_EQ(lines(), (Lines{"Entering ReadProcessingRules"}));

    // After the row is deactivated, CardOnFile is not cleared, and 3.5 becomes 4 under the same
    // round-to-even rule.
    exec("update auth_params set active_flag=0 where param_name='card_on_file'");
    exec("update auth_params set val1=3.5 where param_name='exp_rule'");
    ASSERT_TRUE(store().ReadProcessingRules(device));
    EXPECT_TRUE(device.CardOnFile);
    EXPECT_EQ(store().ExpRule, 4);
}

// Dropping the table and calling CheckTables brings back the seeded rows. For device 1 they give
// ExpRule 1, no rules and the default MaxDisp of 100000.
TEST_P(RulesTest, SeededRowsOfANewDatabase) {
    exec("drop table auth_params");
    store().CheckTables();
    TDevice device(1);
    ASSERT_TRUE(store().ReadProcessingRules(device));
    EXPECT_EQ(store().ExpRule, 1);
    EXPECT_TRUE(device.Rules.empty());
    EXPECT_EQ(device.MaxDisp, Dollars(100000));
}

// The TEST_P cases above run only once this instantiation supplies their parameters.
INSTANTIATE_BACKENDS(RulesTest);

class DeviceSettingsTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Device 3 has every column used below set, while device 4 gets only online and
        // caution_flag.
        exec(
            "insert into devices (dev_id, online, encryption_key, welcome1, welcome2, pct_bank_code, caution_flag) "
            "values (3, 0, 'K3Y', 'Hello', 'Bye', 'B42', 0)");
        exec("insert into devices (dev_id, online, caution_flag) values (4, 0, 0)");
    }
};

// ReadATMKey fills EncryptionKey and BankCode from the devices row. Each call logs an entry line.
// For a device without a row it returns false and leaves the fields unchanged.
TEST_P(DeviceSettingsTest, KeyAndBankCode) {
    TDevice device(3);
    EXPECT_TRUE(store().ReadATMKey(device));
    EXPECT_EQ(device.EncryptionKey, "K3Y");
    EXPECT_EQ(device.BankCode, "B42");

    TDevice missing(9);
    missing.EncryptionKey = "old";
    EXPECT_FALSE(store().ReadATMKey(missing));
    EXPECT_EQ(missing.EncryptionKey, "old");
    EXPECT_EQ(lines(), (Lines{"Entering ReadATMKey", "Entering ReadATMKey"}));
}

// The call succeeds even with no text (device 4) or no row (device 9), and then empties both
// outputs, overwriting "x" and "y".
TEST_P(DeviceSettingsTest, WelcomeTexts) {
    const struct {
        int devId;
        const char* welcome1;
        const char* welcome2;
    } cases[] = {{3, "Hello", "Bye"}, {4, "", ""}, {9, "", ""}};
    for (const auto& c : cases) {
        TDevice device(c.devId);
        std::string welcome1 = "x", welcome2 = "y";
        EXPECT_TRUE(store().ReadWelcomeText(device, welcome1, welcome2)) << c.devId;
        EXPECT_EQ(welcome1, c.welcome1) << c.devId;
        EXPECT_EQ(welcome2, c.welcome2) << c.devId;
    }
}

// With the table gone, the statement fails. The call returns false, sets welcome1 to the fixed
// default, clears welcome2 and logs exactly one error line.
TEST_P(DeviceSettingsTest, WelcomeTextDefaultWhenTheStatementFails) {
    exec("drop table devices");
    store().Connection->close();
    TDevice device(3);
    std::string welcome1, welcome2 = "y";
    EXPECT_FALSE(store().ReadWelcomeText(device, welcome1, welcome2));
    EXPECT_EQ(welcome1, "Welcome to the Cashlume Payment System.");
    EXPECT_EQ(welcome2, "");
    EXPECT_EQ(countLinesStartingWith("Error in ReadWelcomeText: "), 1);
}

// SetOnline touches only the given device's row. SetCaution sets the flag when the status is in
// the list, ignoring letter case: "0014" gives 0 and "A013" matches "a013" to give 1. Neither call
// changes LastActivity or logs anything.
TEST_P(DeviceSettingsTest, OnlineAndCautionFlags) {
    TDevice device(3);
    store().SetOnline(device, 1);
    EXPECT_EQ(scalar("select online from devices where dev_id=3"), "1");
    EXPECT_EQ(scalar("select online from devices where dev_id=4"), "0");

    const support::TDateTime activity = store().LastActivity;
    store().SetCaution(device, {"0012", "0013"}, "0014");
    EXPECT_EQ(scalar("select caution_flag from devices where dev_id=3"), "0");
    store().SetCaution(device, {"0012", "a013"}, "A013");
    EXPECT_EQ(scalar("select caution_flag from devices where dev_id=3"), "1");
    EXPECT_EQ(scalar("select caution_flag from devices where dev_id=4"), "0");
    EXPECT_EQ(store().LastActivity, activity);
    EXPECT_TRUE(lines().empty());
}

// Each call adds a row with device, status and raw text, single quotes included, and advances
// LastActivity.
TEST_P(DeviceSettingsTest, StatusHistory) {
    TDevice device(3);
    const support::TDateTime before = support::Now();
    store().InsertStatus(device, "0013", "raw 'quoted' text");
    store().InsertStatus(device, "0012", "second");
    EXPECT_EQ(rows("select dev_id, status, raw_status from dev_statuses order by status"),
              (std::vector<Lines>{{"3", "0012", "second"}, {"3", "0013", "raw 'quoted' text"}}));
    EXPECT_GE(store().LastActivity, before);
    EXPECT_EQ(lines(), (Lines{"Entering InsertStatus", "Entering InsertStatus"}));
}

// With a table lacking raw_status, the call logs one error, yet the status still ends up in the
// table.
TEST_P(DeviceSettingsTest, StatusHistoryOfAnOlderTableWithoutRawStatus) {
    exec("drop table dev_statuses");
    exec("create table dev_statuses (dev_id integer, date_time datetime, status char(4))");
    store().Connection->close();
    TDevice device(3);
    store().InsertStatus(device, "0013", "raw");
    EXPECT_EQ(scalar("select status from dev_statuses"), "0013");
    EXPECT_EQ(countLinesStartingWith("Error in InsertStatus: "), 1);
}

INSTANTIATE_BACKENDS(DeviceSettingsTest);
