// Cassette accounting: counts loaded into the cassettes matched by id, written back, start
// counts posted, cut history logged, and the bill_hist upgrade.

#include <gtest/gtest.h>

#include "store/Device.h"
#include "support/DateTime.h"
#include "tests/store/StoreFixture.h"

// Seeds denoms and bill_counts for device 3, plus a device 8 row as a control. The tests then
// drive TNorvakDB's cassette calls with TDevice objects and check the rows, cassette fields and
// trace lines those calls leave. LoadCashSat reads denominations and counts into the cassettes,
// matched by id. UpdateHostTotals, UpdateTermTotals, PostStartCounts and ClearFitness write values
// back. LogCashHist writes one bill_hist row per cassette and depends on CheckBillHist having
// added its columns. Count reads one bill_counts column for a device and cassette id, and gives
// empty text when there is no row or the stored value reads as empty.
class CassettesTest : public StoreTest {
protected:
    // Device 3: denoms for cassettes 1, 2 and 4; bill_counts for 1, 2 and 7.
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        exec("insert into denoms (denomination, dev_id, cassette_nbr, cassette_id) values (20, 3, 1, 1)");
        exec("insert into denoms (denomination, dev_id, cassette_nbr, cassette_id) values (50, 3, 2, 2)");
        // Cassette 4 gets a denomination but no bill_counts row.
        exec("insert into denoms (denomination, dev_id, cassette_nbr, cassette_id) values (100, 3, 4, 4)");
        // Device 8 also has a cassette 1, so tests can check that writes stay within device 3's
        // rows.
        exec("insert into denoms (denomination, dev_id, cassette_nbr, cassette_id) values (5, 8, 1, 1)");
        exec(
            "insert into bill_counts (host_start_count, host_cycle_count, dev_divert_count, added_count, status, "
            "dev_id, cassette_id) values (500, 40, 3, 10, 0, 3, 1)");
        // Status 1 on cassette 2 and status 2 on cassette 7 give ClearFitness and LogCashHist
        // non-zero statuses to reset.
        exec(
            "insert into bill_counts (host_start_count, host_cycle_count, dev_divert_count, added_count, status, "
            "dev_id, cassette_id) values (600, 60, 4, 20, 1, 3, 2)");
        // Cassette 7 has counts but no denoms row.
        exec(
            "insert into bill_counts (host_start_count, host_cycle_count, dev_divert_count, added_count, status, "
            "dev_id, cassette_id) values (700, 70, 5, 30, 2, 3, 7)");
        exec(
            "insert into bill_counts (host_start_count, host_cycle_count, dev_divert_count, added_count, status, "
            "dev_id, cassette_id) values (900, 90, 9, 90, 2, 8, 1)");
    }
    // The SQL is built from integers only, so no quoting is needed.
    std::string Count(const std::string& column, int devId, int cassetteId) {
        return scalar("select " + column + " from bill_counts where dev_id=" + std::to_string(devId) +
                      " and cassette_id=" + std::to_string(cassetteId));
    }
};

TEST_P(CassettesTest, LoadCashSatMatchesCassettesById) {
    TDevice device(3);
    // Ids are added out of order, and id 1 twice, so matching must go by id rather than position
    // and must stop at the first cassette with that id.
    auto& second = device.AddCassette(2);
    auto& first = device.AddCassette(1);
    auto& duplicate = device.AddCassette(1);
    auto& withoutCounts = device.AddCassette(4);
    std::vector<int> changed;
    // Records which cassettes raise the status event during the load.
    device.OnCassetteStatus = [&](TCassette& cassette) { changed.push_back(cassette.CassetteId); };

    ASSERT_TRUE(store().LoadCashSat(device));
    // The expected trace fixes the wording and order of the per-row lines, with the status-change
    // line logged between them.
    EXPECT_EQ(lines(), (Lines{"Entering LoadCashSat for device 3", "  Can 2 has denom 20.00 and status \"OK\"",
                              "Dev 3: Setting cannister 2 to Empty", "  Can 1 has denom 50.00 and status \"Empty\"",
                              "  Can 4 has denom 100.00 and status \"OK\""}));
    // Only cassette 2 changes status, from the default 0 to the stored 1. Cassette 1 reads status
    // 0 and raises nothing.
    EXPECT_EQ(changed, std::vector<int>{2});

    EXPECT_EQ(first.StartCount, 500);
    EXPECT_EQ(first.HostCycles, 40);
    EXPECT_EQ(first.Diverted, 3);
    EXPECT_EQ(first.Added, 10);
    // Denomination 20 from denoms becomes 200000 units.
    EXPECT_EQ(first.Denomination, support::Currency::fromUnits(200000));
    EXPECT_EQ(second.StartCount, 600);
    EXPECT_EQ(second.Status, 1);
    EXPECT_EQ(duplicate.StartCount, 0);  // only the first cassette with an id is matched
    EXPECT_EQ(duplicate.Denomination, support::Currency{});
    // denoms row without counts: null counts read as 0
    EXPECT_EQ(withoutCounts.StartCount, 0);
    // The denoms value 100 still arrives as 1000000 units even though the counts read as 0.
    EXPECT_EQ(withoutCounts.Denomination, support::Currency::fromUnits(1000000));
}

TEST_P(CassettesTest, LoadCashSatLogsAHostCycleChange) {
    TDevice device(3);
    // Starting from 35, a positive count, the loaded 40 is logged by SetHostCycles. Index 1 is the
    // line right after the entry line.
    device.AddCassette(1).HostCycles = 35;
    ASSERT_TRUE(store().LoadCashSat(device));
    EXPECT_EQ(lines()[1], "Dev 3: Can ID 1 Host Cyc going from 35 to 40");
}

TEST_P(CassettesTest, DeviceWithoutCassettes) {
    TDevice device(3);
    // An empty device still succeeds with only the entry line, and writing its totals changes no
    // row.
    EXPECT_TRUE(store().LoadCashSat(device));
    EXPECT_EQ(lines(), (Lines{"Entering LoadCashSat for device 3"}));
    EXPECT_TRUE(store().UpdateHostTotals(device));
    EXPECT_EQ(Count("host_start_count", 3, 1), "500");
}

TEST_P(CassettesTest, HostAndTerminalTotalsAreWrittenBack) {
    TDevice device(3);
    auto& first = device.AddCassette(1);
    auto& second = device.AddCassette(2);
    // Cassette 1 gets new host values and cassette 2 gets only a terminal count, so cassette 2's
    // host columns are written from its defaults.
    first.StartCount = 480;
    first.HostCycles = 41;
    first.Diverted = 6;
    first.Added = 11;
    first.Status = 4;
    first.TermCycles = 42;
    second.TermCycles = 61;

    ASSERT_TRUE(store().UpdateHostTotals(device));
    EXPECT_EQ(rows("select host_start_count, host_cycle_count, dev_divert_count, added_count, status from bill_counts "
                   "where dev_id=3 and cassette_id=1"),
              (std::vector<Lines>{{"480", "41", "6", "11", "4"}}));
    // Cassette 2's start count was never set, so 0 replaces the seeded 600.
    EXPECT_EQ(Count("host_start_count", 3, 2), "0");
    EXPECT_EQ(Count("host_start_count", 3, 7), "700");  // no such cassette: row left alone
    EXPECT_EQ(Count("host_start_count", 8, 1), "900");  // another device

    trace().clear();
    // UpdateTermTotals goes through the device's bill_counts rows. Ids 1 and 2 get
    // dev_cycle_count; id 7 is logged as not found and keeps its empty cycle count and its other
    // columns.
    ASSERT_TRUE(store().UpdateTermTotals(device));
    EXPECT_EQ(lines(), (Lines{"Entering UpdateTermTotals.", "Updating can 1 cycle count to 42",
                              "Updating can 2 cycle count to 61", "Could not find can 7"}));
    EXPECT_EQ(Count("dev_cycle_count", 3, 1), "42");
    EXPECT_EQ(Count("dev_cycle_count", 3, 2), "61");
    EXPECT_EQ(Count("dev_cycle_count", 3, 7), "");
    EXPECT_EQ(Count("host_start_count", 3, 7), "700");
}

TEST_P(CassettesTest, PostStartCountsPostsATransactionAndResetsDiverts) {
    TDevice device(3);
    // Nine cassettes with start counts 100 to 900 and diverts 1 to 9.
    for (int id = 1; id <= 9; ++id) {
        auto& cassette = device.AddCassette(id);
        cassette.StartCount = 100 * id;
        cassette.Diverted = id;
    }
    const support::TDateTime at = support::EncodeDateTime({2024, 6, 1, 8, 30, 0, 0});
    // The five-letter code is stored as LOAD, since TranCode holds four characters.
    EXPECT_TRUE(store().PostStartCounts(device, "LOADX", at));

    // The call posts one transaction of status 12 at the given time. Each cassette's start count
    // goes in its cassette_N_disp column: 100 for cassette 1 and 600 for cassette 6.
    EXPECT_EQ(
        rows("select tran_status, tran_code, dev_id, cassette_1_disp, cassette_6_disp, date_time from transactions"),
        (std::vector<Lines>{{"12", "LOAD", "3", "100", "600", "2024-06-01 08:30:00"}}));
    // Diverts are reset in device 3's rows and on every cassette, while device 8 keeps its 9.
    EXPECT_EQ(Count("dev_divert_count", 3, 1), "0");
    EXPECT_EQ(Count("dev_divert_count", 3, 7), "0");
    EXPECT_EQ(Count("dev_divert_count", 8, 1), "9");
    for (const auto& cassette : device.Cassettes) EXPECT_EQ(cassette->Diverted, 0);
}

TEST_P(CassettesTest, LogCashHistWritesLabelsRowsAndClearsStatuses) {
    // CheckBillHist adds the bill_hist columns that LogCashHist writes. The trace is cleared after
    // it so that only LogCashHist's lines are compared.
    store().CheckBillHist();
    trace().clear();
    TDevice device(3);
    auto& first = device.AddCassette(1);
    // Ids 1 and 12 check column alignment. Cassette 12 has no old host, term or added counts, so
    // those print and store as 0.
    auto& second = device.AddCassette(12);
    first.Denomination = support::Currency::fromUnits(200000);
    second.Denomination = support::Currency::fromUnits(1000000);
    first.OldStart = 500;
    second.OldStart = 600;
    first.OldHostCycles = 40;
    first.OldTermCycles = 41;
    first.OldAdded = 10;
    first.StartCount = 1000;
    second.StartCount = 2000;
    first.Added = 3;
    const support::TDateTime cut = support::EncodeDateTime({2024, 6, 1, 9, 0, 0, 0});

    EXPECT_TRUE(store().LogCashHist(device, 0, cut, "operator1"));
    // Each label is right-aligned to 13 characters including the '=', and each value is
    // right-aligned in 9, as in '    20.00' and '        1'.
    EXPECT_EQ(lines(), (Lines{"Entering LogCashHist.", "      Denoms=    20.00   100.00",
                              "          ID=        1       12", "Start counts=      500      600",
                              " Host counts=       40        0", " Term counts=       41        0",
                              "  Add counts=       10        0", "   New start=     1000     2000"}));
    EXPECT_EQ(rows("select cassette_id, dev_id, old_start, old_host_cyc, old_term_cyc, new_start, added, user_name, "
                   "cut_dt from bill_hist order by cassette_id"),
              (std::vector<Lines>{{"1", "3", "500", "40", "41", "1000", "3", "operator1", "2024-06-01 09:00:00"},
                                  {"12", "3", "600", "0", "0", "2000", "0", "operator1", "2024-06-01 09:00:00"}}));
    // Cassette 12's 1000000 units are stored as 100.0.
    EXPECT_DOUBLE_EQ(number("select denomination from bill_hist where cassette_id=12"), 100.0);
    // Every device 3 status is reset to 0, while device 8 keeps its 2.
    EXPECT_EQ(scalar("select count(*) from bill_counts where dev_id=3 and status<>0"), "0");
    EXPECT_EQ(Count("status", 8, 1), "2");
}

TEST_P(CassettesTest, LogCashHistOfADeviceWithoutCassettes) {
    store().CheckBillHist();
    trace().clear();
    TDevice device(3);
    // With no cassettes the call still succeeds. It logs every label without values, writes no
    // bill_hist row and resets the statuses.
    EXPECT_TRUE(store().LogCashHist(device, 0, support::Now(), "operator1"));
    EXPECT_EQ(lines(), (Lines{"Entering LogCashHist.", "      Denoms=", "          ID=", "Start counts=",
                              " Host counts=", " Term counts=", "  Add counts=", "   New start="}));
    EXPECT_EQ(scalar("select count(*) from bill_hist"), "0");
    EXPECT_EQ(scalar("select count(*) from bill_counts where dev_id=3 and status<>0"), "0");
}

TEST_P(CassettesTest, LogCashHistFailureStillClearsFitness) {
    // Without the bill_hist upgrade the table has no user_name column.
    TDevice device(3);
    device.AddCassette(1);
    // The insert fails, one error line is logged and the call returns false, yet the statuses are
    // reset just as on success.
    EXPECT_FALSE(store().LogCashHist(device, 0, support::Now(), "operator1"));
    EXPECT_EQ(countLinesStartingWith("Error in LogCashHist: "), 1);
    EXPECT_EQ(scalar("select count(*) from bill_hist"), "0");
    EXPECT_EQ(scalar("select count(*) from bill_counts where dev_id=3 and status<>0"), "0");
}

TEST_P(CassettesTest, CheckBillHistUpgradesOnce) {
    // An old row for cassette 2 of device 3, whose denoms row holds 50.
    exec("insert into bill_hist (cut_dt, old_start, cassette_id, dev_id) values ('2024-01-01 00:00:00', 1, 2, 3)");
    store().CheckBillHist();
    EXPECT_EQ(lines(), (Lines{"Entering CheckBillHist"}));  // the schema check made added already
    // The row reads denomination 50, the denoms value for device 3 cassette 2, and an empty
    // user_name.
    EXPECT_DOUBLE_EQ(number("select denomination from bill_hist"), 50.0);
    EXPECT_EQ(scalar("select user_name from bill_hist"), "");

    trace().clear();
    // A second call finds the columns present and logs nothing beyond its entry line.
    store().CheckBillHist();
    EXPECT_EQ(lines(), (Lines{"Entering CheckBillHist"}));
}

TEST_P(CassettesTest, CheckBillHistAddsTheCountColumnsOfAnOldTable) {
    exec("drop table bill_hist");
    // Recreates bill_hist with only its four original columns.
    exec("create table bill_hist (cut_dt datetime, old_start integer, cassette_id integer, dev_id integer)");
    store().Connection->close();  // as if the store connected after the old table was made
    store().CheckBillHist();
    EXPECT_EQ(lines(), (Lines{"Entering CheckBillHist"}));
    const auto columns = rows("select added, replaced, user_name, denomination from bill_hist");
    // Selecting the four added columns works on the still-empty table.
    EXPECT_TRUE(columns.empty());
    trace().clear();
    store().CheckBillHist();
    EXPECT_EQ(lines(), (Lines{"Entering CheckBillHist"}));
}

TEST_P(CassettesTest, ClearFitnessResetsOnlyTheDevicesStatuses) {
    TDevice device(3);
    device.AddCassette(2).Status = 1;
    // ClearFitness resets only device 3's stored statuses. The cassette in memory keeps 1, device
    // 8 keeps 2, and nothing is traced.
    store().ClearFitness(device);
    EXPECT_EQ(scalar("select count(*) from bill_counts where dev_id=3 and status<>0"), "0");
    EXPECT_EQ(Count("status", 8, 1), "2");
    EXPECT_EQ(device.Cassette(1)->Status, 1);
    EXPECT_TRUE(lines().empty());
}

// Runs each test of the suite once per back-end.
INSTANTIATE_BACKENDS(CassettesTest);
