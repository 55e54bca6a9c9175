// Transaction posting: the defaults of a new record, and a request inserted and then updated
// with its outcome under the same date-time (to the second) and device.

#include <gtest/gtest.h>

#include "store/TranRec.h"
#include "support/DateTime.h"
#include "tests/store/StoreFixture.h"

namespace {

// All times fall on one fixed day, and only the time of day changes, down to the millisecond.
support::TDateTime At(int hour, int minute, int second, int millisecond) {
    return support::EncodeDateTime({2024, 3, 5, hour, minute, second, millisecond});
}

}  // namespace

// InitTran resets a record that is already in use. Fields are filled with other values first to
// show which ones it overwrites and that Spare1 is kept.
TEST(InitTran, SetsTheDefaultsAndLeavesSpare1) {
    TNorvakDB store;
    TTranRec tran{};
    tran.Spare1 = 0xDEADBEEF;
    tran.Spare4 = 99;
    // The last slot of CassDisp is set, so the check below shows that the whole array is cleared.
    tran.CassDisp[7] = 5;
    const support::TDateTime before = support::Now();
    EXPECT_TRUE(store.InitTran(tran));

    EXPECT_EQ(tran.Spare1, 0xDEADBEEF);
    EXPECT_EQ(tran.TranStatus, 10);
    EXPECT_EQ(tran.ErrorCode, 0);
    EXPECT_EQ(tran.CassDisp[7], 0);
    EXPECT_EQ(tran.TranCode.str(), "WDL");
    EXPECT_EQ(tran.Code2.str(), "NORM");
    EXPECT_EQ(tran.Code3.str(), "DISP");
    EXPECT_EQ(tran.Track2.str(), "");
    EXPECT_EQ(tran.BankIdNbr.str(), "0");
    EXPECT_EQ(tran.CardNbr.str(), "0");
    EXPECT_EQ(tran.CardStatus.str(), "AC");
    // Spare4 is set to 2, not cleared.
    EXPECT_EQ(tran.Spare4, 2);
    EXPECT_GE(tran.DateTime, before);
    // The date-time and the issued date come from one reading of the clock, so they are exactly
    // equal.
    EXPECT_EQ(tran.DateTime, tran.IssuedDate);
}

class PostingTest : public StoreTest {
protected:
    // Currency units are ten-thousandths: 1234500 units is 123.45 and 7500 units is 0.75.
    TTranRec NewRequest() {
        TTranRec tran{};
        store().InitTran(tran);
        tran.DevId = 5;
        tran.DateTime = At(14, 7, 9, 456);
        tran.AmtReq = support::Currency::fromUnits(1234500);  // 123.45
        tran.CassDisp[0] = 1;
        tran.CassDisp[1] = 2;
        tran.CassDisp[5] = 6;
        // The trace's "Cassette disp" line shows six values, the counts at indexes 0 to 5.
        tran.CassDisp[6] = 7;  // counts 7 and 8 are not posted
        tran.BankIdNbr.assign("4321");
        tran.CardNbr.assign("1234567890");
        tran.Track2.assign("4321=1234567890");
        tran.CoinDisp = support::Currency::fromUnits(7500);
        return tran;
    }
};

TEST_P(PostingTest, InsertThenEditTheSameRequest) {
    TTranRec tran = NewRequest();
    const support::TDateTime activityBefore = store().LastActivity;
    // The first posting for this device and second finds no row, so it inserts one.
    ASSERT_TRUE(store().InsertUpdateTran(tran));
    EXPECT_EQ(lines(), (Lines{"Entering InsertUpdateTran", "  Cassette disp=1 2 0 0 0 6",
                              "Date/Time=2024-03-05 14:07:09, dev=5", "Inserting record", "Posted."}));
    // A successful posting moves LastActivity forward.
    EXPECT_GT(store().LastActivity, activityBefore);

    // The outcome of the dispense, posted with the same (millisecond-bearing) date-time.
    trace().clear();
    tran.TranStatus = 12;
    tran.AmtAuth = tran.AmtReq;
    // The new time differs only in its milliseconds (900 against 456), so the posting still finds
    // the row and edits it instead of adding another.
    tran.DateTime = At(14, 7, 9, 900);
    ASSERT_TRUE(store().InsertUpdateTran(tran));
    EXPECT_EQ(lines(), (Lines{"Entering InsertUpdateTran", "  Cassette disp=1 2 0 0 0 6",
                              "Date/Time=2024-03-05 14:07:09, dev=5", "Editing record", "Posted."}));

    // tran_code is char(4): SQL Server pads it with blanks, the others keep it as written.
    const auto stored = rows(
        "select date_time, dev_id, tran_status, error_code, rtrim(tran_code), receipt_nbr, "
        "cassette_1_disp, cassette_6_disp, amt_req, amt_auth, track2 from transactions");
    ASSERT_EQ(stored.size(), 1u);
    // The stored date-time keeps whole seconds only, matching the trace line.
    EXPECT_EQ(stored[0][0], "2024-03-05 14:07:09");
    EXPECT_EQ(stored[0][1], "5");
    EXPECT_EQ(stored[0][2], "12");
    EXPECT_EQ(stored[0][3], "0");
    EXPECT_EQ(stored[0][4], "WDL");
    // The ten-digit card number 1234567890 gives receipt 123456 here, while the five-digit number
    // in the short-card test gives 000001.
    EXPECT_EQ(stored[0][5], "123456");
    EXPECT_EQ(stored[0][6], "1");
    EXPECT_EQ(stored[0][7], "6");
    EXPECT_DOUBLE_EQ(std::stod(stored[0][8]), 123.45);
    EXPECT_DOUBLE_EQ(std::stod(stored[0][9]), 123.45);
    EXPECT_EQ(stored[0][10], "4321=1234567890");
    EXPECT_DOUBLE_EQ(number("select coin_disp from transactions"), 0.75);
}

TEST_P(PostingTest, RequestsOfOtherDevicesOrSecondsAreRowsOfTheirOwn) {
    TTranRec tran = NewRequest();
    ASSERT_TRUE(store().InsertUpdateTran(tran));
    // The same second on another device is a different key, so it gets a row of its own.
    tran.DevId = 6;
    ASSERT_TRUE(store().InsertUpdateTran(tran));
    // The next whole second on device 6 is a different key again.
    tran.DateTime = At(14, 7, 10, 0);
    ASSERT_TRUE(store().InsertUpdateTran(tran));
    EXPECT_EQ(scalar("select count(*) from transactions"), "3");
    EXPECT_EQ(countLinesStartingWith("Inserting record"), 3);
}

TEST_P(PostingTest, ReceiptNumberOfAShortCardNumber) {
    TTranRec tran = NewRequest();
    tran.CardNbr.assign("12345");
    ASSERT_TRUE(store().InsertUpdateTran(tran));
    EXPECT_EQ(scalar("select receipt_nbr from transactions"), "000001");
}

INSTANTIATE_BACKENDS(PostingTest);
