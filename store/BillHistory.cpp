// The cassette cut history (bill_hist): the summary lines and rows of a cut, and the upgrade of
// an older bill_hist table to the columns the rows need.

#include <fmt/format.h>

#include <string>
#include <vector>

#include "store/CurrencyFields.h"
#include "store/Device.h"
#include "store/LogText.h"
#include "store/NorvakDB.h"
#include "support/DateTime.h"
#include "support/TraceStuff.h"

namespace {

// One summary line of a cut: a 13-character label and one value per cassette.
struct CutLine {
    const char* label;
    std::int32_t TCassette::*count;  // null for the denominations line
};

// Written to the trace in this order by LogCashHist, one line per entry; the Old* lines show the
// counts from before the cut and the last line the new start count.
constexpr CutLine kCutLines[] = {
    {"      Denoms=", nullptr},
    {"          ID=", &TCassette::CassetteId},
    {"Start counts=", &TCassette::OldStart},
    {" Host counts=", &TCassette::OldHostCycles},
    {" Term counts=", &TCassette::OldTermCycles},
    {"  Add counts=", &TCassette::OldAdded},
    {"   New start=", &TCassette::StartCount},
};

// Appends, after the label, one field per cassette, each a space and then the value padded to 8
// columns; with ids 3 and 12 the ID line holds two such right-aligned fields.
std::string CutLineText(const CutLine& line, const TDevice& device) {
    std::string text = line.label;
    for (const auto& cassette : device.Cassettes) {
        if (line.count) {
            // Dereferences the owning pointer, then reads whichever TCassette member this entry
            // points at.
            text += fmt::format(" {:8d}", (*cassette).*line.count);
        } else {
            text += ' ';
            text += store::MoneyText(cassette->Denomination.toDouble(), 8);
        }
    }
    return text;
}

}  // namespace

// Traces the cut summary, then appends one bill_hist row per cassette, all with the same cut_dt,
// dev_id and user name. Returns true only when every row posted; a failure leaves earlier rows
// posted and skips the rest. The stored cassette statuses are cleared either way.
bool TNorvakDB::LogCashHist(TDevice& device, std::int32_t /*extra*/, support::TDateTime cutDt,
                            const std::string& userName) {
    bool result = false;
    WriteTrace("Entering LogCashHist.");
    for (const auto& line : kCutLines) WriteTrace(CutLineText(line, device));

    try {
        Query1->close();
        // The 0=1 filter opens an empty result set that still carries the table's columns, so
        // append can add rows to it.
        Query1->setSql("select * from bill_hist where 0=1");
        Query1->open();
        for (const auto& cassette : device.Cassettes) {
            Query1->append();
            Query1->fieldByName("cut_dt").setDateTime(cutDt);
            Query1->fieldByName("dev_id").setInteger(device.DevId);
            Query1->fieldByName("cassette_id").setInteger(cassette->CassetteId);
            Query1->fieldByName("old_start").setInteger(cassette->OldStart);
            Query1->fieldByName("old_term_cyc").setInteger(cassette->OldTermCycles);
            Query1->fieldByName("old_host_cyc").setInteger(cassette->OldHostCycles);
            Query1->fieldByName("new_start").setInteger(cassette->StartCount);
            Query1->fieldByName("added").setInteger(cassette->Added);
            // bill_hist tables made by the schema check have no old_added: that count is then
            // not kept, rather than losing the whole cut.
            if (dbaccess::Field* oldAdded = Query1->findField("old_added")) oldAdded->setInteger(cassette->OldAdded);
            // A failure here is swallowed so the row still posts without a denomination.
            try {  // older bill_hist tables have no denomination
                store::WriteCurrency(Query1->fieldByName("denomination"), cassette->Denomination);
            } catch (const dbaccess::Error&) {
            }
            Query1->fieldByName("user_name").setString(userName);
            Query1->post();
        }
        result = true;
        LastActivity = support::Now();
    } catch (const dbaccess::Error& e) {
        WriteTrace(std::string("Error in LogCashHist: ") + e.what());
    }
    // Runs after success and failure alike.
    ClearFitness(device);
    return result;
}

// Probes bill_hist's columns through Query1 and runs each needed statement on Query2, so the probe
// stays open while its fields are read. added and replaced are added as a pair, judged by added
// alone; a user_name of a non-text type is converted; a new denomination column is filled from
// denoms by dev_id and cassette_id, staying null where denoms has no such row.
void TNorvakDB::CheckBillHist() {
    try {
        WriteTrace("Entering CheckBillHist");
        Query1->setSql("select * from bill_hist where 0=1");
        Query1->open();
        auto exec = [this](const std::string& sql) {
            Query2->setSql(sql);
            Query2->execSql();
        };
        if (!Query1->findField("added")) {
            exec("alter table bill_hist add added integer;");
            exec("alter table bill_hist add replaced integer;");
        }
        if (const dbaccess::Field* userName = Query1->findField("user_name"); !userName) {
            exec("alter table bill_hist add user_name varchar(25);");
        } else if (userName->type() != dbaccess::FieldType::Text && userName->type() != dbaccess::FieldType::LongText) {
            WriteTrace("Altering bill_hist.user_name to varchar...");
            exec("alter table bill_hist alter column user_name varchar(25);");
        }
        if (!Query1->findField("denomination")) {
            exec("alter table bill_hist add denomination float;");
            exec(
                "update bill_hist set denomination=(select denomination from denoms where dev_id=bill_hist.dev_id and "
                "cassette_id=bill_hist.cassette_id)");
        }
    } catch (const dbaccess::Error& e) {
        // Any failure stops the remaining upgrades; steps already run are not undone here.
        WriteTrace(std::string("Error in CheckBillHist: ") + e.what());
    }
}
