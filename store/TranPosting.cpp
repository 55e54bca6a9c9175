// Posting of dispense transactions: the defaults of a new record, and the insert of a request
// followed by updates of the same row (same date-time to the second and device) with its outcome.

#include <fmt/format.h>

#include <string>

#include "store/CurrencyFields.h"
#include "store/NorvakDB.h"
#include "store/TranRec.h"
#include "support/DateTime.h"
#include "support/TraceStuff.h"

using store::WriteCurrency;

bool TNorvakDB::InitTran(TTranRec& tran) {
    const support::TDateTime now = support::Now();
    tran.Spare2 = 0;
    tran.Spare3 = 0;
    tran.TranStatus = 10;
    tran.ErrorCode = 0;
    tran.DevId = 0;
    tran.AmtReq = {};
    tran.AmtAuth = {};
    tran.CoinDisp = {};
    for (auto& count : tran.CassDisp) count = 0;
    tran.TranCode.assign("WDL");
    tran.Code2.assign("NORM");
    tran.Code3.assign("DISP");
    tran.DateTime = now;
    tran.IssuedDate = now;
    tran.Track2.assign("");
    tran.BankIdNbr.assign("0");
    tran.CardNbr.assign("0");
    tran.Spare4 = 2;
    tran.Spare5 = 0;
    tran.CardAmt = {};
    tran.CardStatus.assign("AC");
    return true;
}

bool TNorvakDB::InsertUpdateTran(TTranRec tran) {
    return Retrying("Error in UpdateTran: ", [&] {
        WriteTrace("Entering InsertUpdateTran");
        const auto* disp = tran.CassDisp;
        WriteTrace(
            fmt::format("  Cassette disp={} {} {} {} {} {}", disp[0], disp[1], disp[2], disp[3], disp[4], disp[5]));

        const std::string stamp = support::FormatDbDateTime(tran.DateTime);
        // The date-time is bound rather than written as text: SQLite keeps date-times written
        // through the driver with milliseconds, which a text literal would not match.
        Query1->setSql("select * from transactions where date_time=? and dev_id=" + std::to_string(tran.DevId));
        Query1->setParams({dbaccess::Param::dateTime(support::ParseDbDateTime(stamp))});
        WriteTrace(fmt::format("Date/Time={}, dev={}", stamp, tran.DevId));
        Query1->open();
        const bool isNew = Query1->eof();
        if (isNew) {
            WriteTrace("Inserting record");
            Query1->append();
        } else {
            WriteTrace("Editing record");
            Query1->edit();
        }

        Query1->fieldByName("tran_status").setInteger(tran.TranStatus);
        Query1->fieldByName("error_code").setInteger(tran.ErrorCode);
        WriteCurrency(Query1->fieldByName("amt_req"), tran.AmtReq);
        WriteCurrency(Query1->fieldByName("amt_auth"), tran.AmtAuth);
        Query1->fieldByName("dev_id").setInteger(tran.DevId);
        for (int i = 0; i < 6; ++i)
            Query1->fieldByName("cassette_" + std::to_string(i + 1) + "_disp").setInteger(tran.CassDisp[i]);
        Query1->fieldByName("tran_code").setString(tran.TranCode.str());
        if (isNew)  // to the whole second, as the lookup above finds it again
            Query1->fieldByName("date_time").setDateTime(support::ParseDbDateTime(stamp));
        Query1->fieldByName("track2").setString(tran.Track2.str());
        Query1->fieldByName("bank_id_nbr").setString(tran.BankIdNbr.str());
        Query1->fieldByName("card_nbr").setString(tran.CardNbr.str());
        WriteCurrency(Query1->fieldByName("coin_disp"), tran.CoinDisp);
        Query1->fieldByName("receipt_nbr").setString(ReceiptNumber(tran.CardNbr.str()));
        Query1->post();

        WriteTrace("Posted.");
        Query1->close();
        LastActivity = support::Now();
    });
}
