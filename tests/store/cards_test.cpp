// Card posting: single-use cards refused once used and reopened by a reversal, stored-value
// balances created and closed, cards loaded, and card numbers from track data kept as data.

#include <gtest/gtest.h>

#include "store/TranRec.h"
#include "tests/store/StoreFixture.h"

// Posts card transactions through TNorvakDB against a fresh database for each back-end, then
// checks the rows, the record fields and the trace lines each call leaves. Card builds each record
// through InitTran for device 3, so every test starts from the store's defaults. CardStatus reads
// one card's status back over a separate connection. InsertUpdateNeg keeps single-use cards in
// used_cards, InsertUpdateCard keeps stored-value balances in cards, and LoadCard with GetAvailAmt
// reads a balance back into the record. Trace lines are compared after trace().clear(), so each
// expectation covers only the calls made since the last clear.
class CardsTest : public StoreTest {
protected:
    TTranRec Card(const std::string& bank, const std::string& card) {
        TTranRec tran{};
        store().InitTran(tran);
        tran.DevId = 3;
        tran.BankIdNbr.assign(bank);
        tran.CardNbr.assign(card);
        return tran;
    }
    std::string CardStatus(const std::string& table, const std::string& card) {
        // The card number goes into the SQL without quotes, so callers pass only digit texts here;
        // the quoted card number in the last test is checked through literal numbers instead.
        return scalar("select card_status from " + table + " where card_nbr=" + card);
    }
};

TEST_P(CardsTest, SingleUseCardIsClosedRefusedAndReopened) {
    TTranRec tran = Card("77", "1001");
    // The first use of a card inserts its used_cards row as CL and leaves the record without an
    // error.
    ASSERT_TRUE(store().InsertUpdateNeg(tran));
    EXPECT_EQ(lines(), (Lines{"Entering InsertUpdateNeg", "Adding New Record", "Done; void_code=0"}));
    EXPECT_EQ(CardStatus("used_cards", "1001"), "CL");
    EXPECT_EQ(tran.TranStatus, 10);

    // Used again: refused through the record, the row left alone.
    trace().clear();
    // Status 12 marks a completed use. Finding the CL row, the call turns the status into 13 with
    // error 112 and leaves the table unchanged.
    tran.TranStatus = 12;
    ASSERT_TRUE(store().InsertUpdateNeg(tran));
    EXPECT_EQ(lines(), (Lines{"Entering InsertUpdateNeg", "Checking Exisiting Record", "Done; void_code=112"}));
    EXPECT_EQ(tran.TranStatus, 13);
    EXPECT_EQ(tran.ErrorCode, 112);
    EXPECT_EQ(CardStatus("used_cards", "1001"), "CL");

    // A reversal with nothing authorised reopens it; the next use closes it again.
    TTranRec reversal = Card("77", "1001");
    // Status 15 is a reversal. Because InitTran left AmtAuth at zero, it reopens the row to AC.
    reversal.TranStatus = 15;
    ASSERT_TRUE(store().InsertUpdateNeg(reversal));
    EXPECT_EQ(reversal.ErrorCode, 0);
    EXPECT_EQ(CardStatus("used_cards", "1001"), "AC");

    // A fresh record closes the reopened card, so a reopened card takes one more use before it is
    // closed again.
    TTranRec next = Card("77", "1001");
    ASSERT_TRUE(store().InsertUpdateNeg(next));
    EXPECT_EQ(next.ErrorCode, 0);
    EXPECT_EQ(CardStatus("used_cards", "1001"), "CL");

    // A reversal that had something authorised closes it.
    reversal.AmtAuth = support::Currency::fromUnits(10000);
    // The same reversal now has 1.00 authorised (10000 units per currency unit), and this closes
    // the card. The count shows the existing row was updated, not duplicated.
    ASSERT_TRUE(store().InsertUpdateNeg(reversal));
    EXPECT_EQ(CardStatus("used_cards", "1001"), "CL");
    EXPECT_EQ(scalar("select count(*) from used_cards"), "1");
}

TEST_P(CardsTest, NewCardOpensAndAFullDispenseClosesIt) {
    TTranRec tran = Card("77", "123456789");
    tran.AmtReq = support::Currency::fromUnits(500000);   // 50.00
    tran.AmtAuth = support::Currency::fromUnits(125000);  // 12.50
    ASSERT_TRUE(store().InsertUpdateCard(tran));
    EXPECT_EQ(lines(), (Lines{"InsertUpdateCard: Amount req=50.00, auth=12.50", "  Appending...", "Posted."}));
    const auto created = rows("select card_status, avail_amt, card_amt, dev_id, receipt_nbr from cards");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0][0], "AC");
    // A new card's available amount is requested minus authorised: 50.00 - 12.50 = 37.50. card_amt
    // keeps the requested 50.00.
    EXPECT_DOUBLE_EQ(std::stod(created[0][1]), 37.5);
    EXPECT_DOUBLE_EQ(std::stod(created[0][2]), 50.0);
    EXPECT_EQ(created[0][3], "3");
    // receipt_nbr comes from the card number. It takes the six digits before the last four and
    // pads them with zeros, so 123456789 gives 012345.
    EXPECT_EQ(created[0][4], "012345");

    trace().clear();
    // Completing with the whole request authorised edits the existing row. Available drops to
    // 50.00 - 50.00 = 0, and AC becomes CL.
    tran.TranStatus = 12;
    tran.AmtAuth = tran.AmtReq;
    ASSERT_TRUE(store().InsertUpdateCard(tran));
    EXPECT_EQ(lines(), (Lines{"InsertUpdateCard: Amount req=50.00, auth=50.00", "  Editing...", "Posted."}));
    EXPECT_EQ(CardStatus("cards", "123456789"), "CL");
    EXPECT_DOUBLE_EQ(number("select avail_amt from cards"), 0.0);
    EXPECT_DOUBLE_EQ(number("select card_amt from cards"), 50.0);  // set only when the card is new
}

TEST_P(CardsTest, CardStatusRules) {
    const struct {
        const char* name;
        int tranStatus;
        std::int64_t req, auth;
        const char* recordStatus;
        const char* stored;
    } cases[] = {
        {"new, not completed", 10, 10000, 0, "XX", "AC"},
        {"new, completed in full, closed", 12, 10000, 10000, "AC", "CL"},
        {"new, completed in full, other status kept", 12, 10000, 10000, "HD", "HD"},
        {"new, completed in part", 12, 10000, 5000, "XX", "AC"},
    };
    // Each case gets its own new card, 501 to 504. Status 10 stores AC whatever the record holds.
    // A full dispense at status 12 turns AC into CL but keeps HD, and a partial one stores AC.
    int card = 500;
    for (const auto& c : cases) {
        TTranRec tran = Card("77", std::to_string(++card));
        tran.TranStatus = c.tranStatus;
        tran.AmtReq = support::Currency::fromUnits(c.req);
        tran.AmtAuth = support::Currency::fromUnits(c.auth);
        tran.CardStatus.assign(c.recordStatus);
        ASSERT_TRUE(store().InsertUpdateCard(tran)) << c.name;
        EXPECT_EQ(CardStatus("cards", std::to_string(card)), c.stored) << c.name;
    }
    // An existing card takes the record's status when it is not closed by a full dispense.
    TTranRec existing = Card("77", "501");
    // Card 501 was stored as AC by the first case, so this call edits the row instead of appending
    // one.
    existing.CardStatus.assign("HD");
    ASSERT_TRUE(store().InsertUpdateCard(existing));
    EXPECT_EQ(CardStatus("cards", "501"), "HD");
}

TEST_P(CardsTest, LoadCardAndAvailableAmount) {
    // Seeds a card with 12.5 available out of 100 so LoadCard has a row to read.
    exec(
        "insert into cards (bank_id_nbr, card_nbr, dev_id, card_amt, avail_amt, card_status, issued_date) "
        "values (77, 2002, 3, 100, 12.5, 'AC', '2024-01-02 03:04:05')");
    TTranRec tran = Card("77", "2002");
    ASSERT_TRUE(store().LoadCard(tran));
    EXPECT_EQ(lines(), (Lines{"Entering LoadCard", "Avail amt=12.5"}));
    // The stored 12.5 comes back as 125000 units in both AmtAuth and AmtReq, and card_amt 100
    // comes back as 1000000 units.
    EXPECT_EQ(tran.AmtAuth, support::Currency::fromUnits(125000));
    EXPECT_EQ(tran.AmtReq, support::Currency::fromUnits(125000));
    EXPECT_EQ(tran.CardAmt, support::Currency::fromUnits(1000000));
    EXPECT_EQ(tran.CardStatus.str(), "AC");
    // The issued_date text reads back as the same instant built by EncodeDateTime, with zero
    // milliseconds.
    EXPECT_EQ(tran.IssuedDate, support::EncodeDateTime({2024, 1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(store().GetAvailAmt(tran), support::Currency::fromUnits(125000));
}

TEST_P(CardsTest, UnknownCardLeavesTheRecordAlone) {
    TTranRec tran = Card("77", "9999");
    tran.AmtReq = support::Currency::fromUnits(30000);
    tran.AmtAuth = support::Currency::fromUnits(20000);
    tran.CardStatus.assign("HD");
    const support::TDateTime issued = tran.IssuedDate;

    // With no row, the call returns false after its entry line, and every record field set before
    // it must keep its value.
    EXPECT_FALSE(store().LoadCard(tran));
    EXPECT_EQ(lines(), (Lines{"Entering LoadCard"}));
    EXPECT_EQ(tran.AmtReq, support::Currency::fromUnits(30000));
    EXPECT_EQ(tran.AmtAuth, support::Currency::fromUnits(20000));
    EXPECT_EQ(tran.CardStatus.str(), "HD");
    EXPECT_EQ(tran.IssuedDate, issued);
    // LastActivity is above zero after the call even though no row was found.
    EXPECT_GT(store().LastActivity, 0.0);
    // GetAvailAmt of a card without a row gives the default, zero Currency.
    EXPECT_EQ(store().GetAvailAmt(tran), support::Currency{});
}

TEST_P(CardsTest, CraftedCardNumberStaysData) {
    // Two cards and a used_cards row that a card number read as SQL text, rather than as one
    // value, could match or change.
    exec("insert into cards (bank_id_nbr, card_nbr, avail_amt, card_status) values (77, 111, 10, 'AC')");
    exec("insert into cards (bank_id_nbr, card_nbr, avail_amt, card_status) values (77, 222, 20, 'AC')");
    exec("insert into used_cards (bank_id_nbr, card_nbr, card_status) values (77, 111, 'AC')");

    // This card number holds quote characters. It must be compared as a single value, so it
    // matches no row.
    TTranRec crafted = Card("77", "9' or '1'='1");
    EXPECT_FALSE(store().LoadCard(crafted));
    EXPECT_EQ(store().GetAvailAmt(crafted), support::Currency{});
    EXPECT_EQ(crafted.AmtAuth, support::Currency{});

    // Posting with it touches no other card; the refusal of a used card does not apply to it.
    crafted.TranStatus = 12;
    crafted.AmtReq = crafted.AmtAuth = support::Currency::fromUnits(10000);
    store().InsertUpdateCard(crafted);
    // Neither call may touch rows 111 or 222. Their amounts and statuses, and the used_cards
    // status of 111, must stay as seeded.
    store().InsertUpdateNeg(crafted);
    EXPECT_EQ(crafted.ErrorCode, 0);
    EXPECT_DOUBLE_EQ(number("select avail_amt from cards where card_nbr=111"), 10.0);
    EXPECT_DOUBLE_EQ(number("select avail_amt from cards where card_nbr=222"), 20.0);
    EXPECT_EQ(CardStatus("cards", "111"), "AC");
    EXPECT_EQ(CardStatus("cards", "222"), "AC");
    EXPECT_EQ(CardStatus("used_cards", "111"), "AC");
}

// Runs each test of the suite once per back-end.
INSTANTIATE_BACKENDS(CardsTest);
