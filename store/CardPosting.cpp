// Single-use cards (used_cards) and stored-value card balances (cards). Card and bank numbers
// come from a card's track data, so they reach the statements only as bound parameters.

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "store/CurrencyFields.h"
#include "store/LogText.h"
#include "store/NorvakDB.h"
#include "store/TranRec.h"
#include "support/DateTime.h"
#include "support/TraceStuff.h"

using store::ReadCurrency;
using store::WriteCurrency;

namespace {

// TTranRec status and error values that these postings test or set.
constexpr int kStatusCompleted = 12;
constexpr int kStatusVoid = 13;
constexpr int kStatusReversed = 15;
constexpr int kErrorNothingRemaining = 112;

// Opens the row of table (cards or used_cards) that belongs to the record's card.
void OpenCardRow(dbaccess::Query& query, const std::string& table, const TTranRec& tran) {
    // Leaves the query on the card's first row, or at eof when the card has none.
    query.setSql("select * from " + table + " where bank_id_nbr=? and card_nbr=?");
    query.setParams({dbaccess::Param::text(tran.BankIdNbr.str()), dbaccess::Param::text(tran.CardNbr.str())});
    query.open();
}

// Gives a new row the same bank and card numbers that OpenCardRow searched by.
void SetCardKey(dbaccess::Query& query, const TTranRec& tran) {
    query.fieldByName("bank_id_nbr").setString(tran.BankIdNbr.str());
    query.fieldByName("card_nbr").setString(tran.CardNbr.str());
}

}  // namespace

bool TNorvakDB::InsertUpdateNeg(TTranRec& tran) {
    return Retrying("DB error in InsertUpdateNeg: ", [&] {
        WriteTrace("Entering InsertUpdateNeg");
        OpenCardRow(*Query1, "used_cards", tran);
        if (Query1->eof()) {
            WriteTrace("Adding New Record");
            Query1->append();
            SetCardKey(*Query1, tran);
            Query1->fieldByName("card_status").setString("CL");
            const support::TDateTime now = support::Now();
            // floor keeps the whole-day part, so issued_date carries the date without the time of
            // day.
            Query1->fieldByName("issued_date").setDateTime(std::floor(now));
            Query1->fieldByName("last_activity_date").setDateTime(now);
            Query1->post();
        } else {
            WriteTrace("Checking Exisiting Record");
            if (tran.TranStatus != kStatusReversed && Query1->fieldByName("card_status").asString() != "AC") {
                tran.ErrorCode = kErrorNothingRemaining;
                tran.TranStatus = kStatusVoid;
            } else {
                Query1->edit();
                const bool reopen = tran.TranStatus == kStatusReversed && tran.AmtAuth.units == 0;
                Query1->fieldByName("card_status").setString(reopen ? "AC" : "CL");
                Query1->post();
            }
        }
        WriteTrace("Done; void_code=" + std::to_string(tran.ErrorCode));
        LastActivity = support::Now();
    });
}

// Creates or updates the card's balance row, with no pause between retries. A new row records
// card_amt from AmtReq, the device and the issue time.
bool TNorvakDB::InsertUpdateCard(const TTranRec& tran) {
    return Retrying(
        "Error in InsertUpdateCard: ",
        [&] {
            WriteTrace(fmt::format("InsertUpdateCard: Amount req={:.2f}, auth={:.2f}", tran.AmtReq.toDouble(),
                                   tran.AmtAuth.toDouble()));
            OpenCardRow(*Query1, "cards", tran);
            const bool isNew = Query1->eof();
            if (isNew) {
                WriteTrace("  Appending...");
                Query1->append();
                SetCardKey(*Query1, tran);
                WriteCurrency(Query1->fieldByName("card_amt"), tran.AmtReq);
                Query1->fieldByName("dev_id").setInteger(tran.DevId);
                Query1->fieldByName("issued_date").setDateTime(support::Now());
                try {  // older cards tables have no receipt number
                    Query1->fieldByName("receipt_nbr").setString(ReceiptNumber(tran.CardNbr.str()));
                } catch (const dbaccess::Error&) {
                }
            } else {
                WriteTrace("  Editing...");
                Query1->edit();
            }

            const std::string cardStatus = tran.CardStatus.str();
            auto& status = Query1->fieldByName("card_status");
            // The transaction's status is written first, then overridden: a completed transaction
            // that paid the whole request closes an AC card, and any other outcome on a new row
            // makes it AC.
            status.setString(cardStatus);
            if (tran.TranStatus == kStatusCompleted && tran.AmtReq == tran.AmtAuth) {
                if (cardStatus == "AC") status.setString("CL");
            } else if (isNew) {
                status.setString("AC");
            }
            Query1->fieldByName("last_activity_date").setDateTime(support::Now());
            // Remaining balance in whole units: requested 50.00 and authorised 20.00 leave 30.00;
            // a full payment leaves 0.
            WriteCurrency(Query1->fieldByName("avail_amt"),
                          support::Currency::fromUnits(tran.AmtReq.units - tran.AmtAuth.units));
            Query1->post();

            WriteTrace("Posted.");
            LastActivity = support::Now();
        },
        store::RetryPause::None);
}

// Loads the card's balance, issue date, face amount and status into tran; true only when the read
// completed and a row was found. Both AmtReq and AmtAuth are set to the available amount.
bool TNorvakDB::LoadCard(TTranRec& tran) {
    bool found = false;
    const bool completed = Retrying("Error in LoadCard: ", [&] {
        WriteTrace("Entering LoadCard");
        // Cleared on each run of the body, so only a run that reads the row sets it.
        found = false;
        OpenCardRow(*Query1, "cards", tran);
        if (!Query1->eof()) {
            // Filled on a copy, so that a failing read leaves the caller's record alone.
            TTranRec loaded = tran;
            const auto& availAmt = Query1->fieldByName("avail_amt");
            WriteTrace("Avail amt=" + store::GeneralFloatText(availAmt.asFloat()));
            loaded.AmtAuth = ReadCurrency(availAmt);
            loaded.AmtReq = loaded.AmtAuth;
            loaded.IssuedDate = Query1->fieldByName("issued_date").asDateTime();
            loaded.CardAmt = ReadCurrency(Query1->fieldByName("card_amt"));
            // Only the first two characters of the stored status are kept.
            loaded.CardStatus.assign(Query1->fieldByName("card_status").asString().substr(0, 2));
            tran = loaded;
            found = true;
        }
        LastActivity = support::Now();
    });
    return completed && found;
}

// Returns a default-constructed amount both when the card has no row and when the read fails, so
// callers cannot tell these from a stored amount of that value.
support::Currency TNorvakDB::GetAvailAmt(const TTranRec& tran) {
    try {
        OpenCardRow(*Query1, "cards", tran);
        if (!Query1->eof()) return ReadCurrency(Query1->fieldByName("avail_amt"));
    } catch (const dbaccess::Error& e) {
        WriteTrace(std::string("Error in GetAvailAmt: ") + e.what());
    }
    return {};
}
