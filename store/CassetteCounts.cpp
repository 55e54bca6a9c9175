// Cassette note counts per device (bill_counts, with the denominations of denoms): loading them
// into the device's cassettes, writing the host's and the terminal's counts back, posting the
// start counts and clearing the stored cassette statuses.

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "store/CurrencyFields.h"
#include "store/Device.h"
#include "store/DispenserNames.h"
#include "store/NorvakDB.h"
#include "store/TranRec.h"
#include "support/DateTime.h"
#include "support/TraceStuff.h"

namespace {

// Opens the device's bill_counts rows in cassette order.
void OpenBillCounts(dbaccess::Query& query, const TDevice& device) {
    // The query is closed before its text is replaced; the ordering keeps rows in cassette_id
    // order for the edit loops.
    query.close();
    query.clearSql();
    query.addSql("select * from bill_counts where dev_id=" + std::to_string(device.DevId));
    query.addSql("order by cassette_id");
    query.open();
}

}  // namespace

// Fills the device's cassettes from denoms left-joined to bill_counts, so every denoms row of the
// device is read even without counts. Host cycles and status go through their setters, which log
// changes and, for status, call the device's handler.
bool TNorvakDB::LoadCashSat(TDevice& device) {
    return Retrying("Error in LoadCashSat: ", [&] {
        WriteTrace("Entering LoadCashSat for device " + std::to_string(device.DevId));
        Query1->clearSql();
        Query1->addSql("select d.*, b.* from denoms d left join bill_counts b on ");
        Query1->addSql("b.dev_id=d.dev_id and b.cassette_id=d.cassette_id where d.dev_id=" +
                       std::to_string(device.DevId));
        Query1->addSql("order by d.cassette_id");
        Query1->open();
        for (; !Query1->eof(); Query1->next()) {
            // The first cassette_id column is the one of denoms.
            const int position = device.CassettePosition(Query1->fieldByName("cassette_id").asInteger());
            // Position 0 means no cassette of the device has this id, so the row is skipped.
            if (position == 0) continue;
            TCassette& cassette = *device.Cassette(position);
            cassette.StartCount = Query1->fieldByName("host_start_count").asInteger();
            cassette.SetHostCycles(Query1->fieldByName("host_cycle_count").asInteger());
            cassette.Diverted = Query1->fieldByName("dev_divert_count").asInteger();
            cassette.Added = Query1->fieldByName("added_count").asInteger();
            cassette.Denomination = store::ReadCurrency(Query1->fieldByName("denomination"));
            // The stored integer is narrowed to 8 bits; CassetteStatusName gives names only for
            // codes 0 to 5.
            cassette.SetStatus(static_cast<std::uint8_t>(Query1->fieldByName("status").asInteger()));
            WriteTrace(
                fmt::format("  Can {} has denom {:.2f} and status ", position, cassette.Denomination.toDouble()) + '"' +
                std::string(CassetteStatusName(cassette.Status)) + '"');
        }
        LastActivity = support::Now();
    });
}

// Writes the host-side counts and status of each cassette to its bill_counts row.
bool TNorvakDB::UpdateHostTotals(TDevice& device) {
    return Retrying("Error in UpdateHostTotals: ", [&] {
        WriteTrace("Entering UpdateHostTotals.");
        OpenBillCounts(*Query1, device);
        for (; !Query1->eof(); Query1->next()) {
            // Each row is put into edit before its cassette is looked up, so a row with no
            // matching cassette must be cancelled.
            Query1->edit();
            const TCassette* cassette =
                device.Cassette(device.CassettePosition(Query1->fieldByName("cassette_id").asInteger()));
            if (!cassette) {
                Query1->cancel();
                continue;
            }
            Query1->fieldByName("host_start_count").setInteger(cassette->StartCount);
            Query1->fieldByName("host_cycle_count").setInteger(cassette->HostCycles);
            Query1->fieldByName("dev_divert_count").setInteger(cassette->Diverted);
            Query1->fieldByName("added_count").setInteger(cassette->Added);
            Query1->fieldByName("status").setInteger(cassette->Status);
            Query1->post();
        }
        LastActivity = support::Now();
    });
}

// Writes only each cassette's terminal cycle count, logging rows whose cassette the device lacks.
bool TNorvakDB::UpdateTermTotals(TDevice& device) {
    return Retrying("Error in UpdateTermTotals: ", [&] {
        WriteTrace("Entering UpdateTermTotals.");
        OpenBillCounts(*Query1, device);
        for (; !Query1->eof(); Query1->next()) {
            Query1->edit();
            const int cassetteId = Query1->fieldByName("cassette_id").asInteger();
            const TCassette* cassette = device.Cassette(device.CassettePosition(cassetteId));
            if (!cassette) {
                WriteTrace(fmt::format("Could not find can {}", cassetteId));
                Query1->cancel();
                continue;
            }
            WriteTrace(fmt::format("Updating can {} cycle count to {}", cassetteId, cassette->TermCycles));
            Query1->fieldByName("dev_cycle_count").setInteger(cassette->TermCycles);
            Query1->post();
        }
        LastActivity = support::Now();
    });
}

// Posts the start counts as a transaction record with the given code and time, then zeroes the
// divert counts in bill_counts and in memory. The result is that of InsertUpdateTran alone.
bool TNorvakDB::PostStartCounts(TDevice& device, const std::string& tranCode, support::TDateTime at) {
    TTranRec tran{};
    InitTran(tran);
    tran.DateTime = at;
    tran.TranCode.assign(tranCode);
    tran.TranStatus = 12;
    tran.DevId = device.DevId;
    // CassDisp takes at most 8 counts: positions 1 to 8 go to CassDisp[0] to [7], and positions 9
    // and 10 of a 10-cassette device are left out.
    const int counted = std::min(device.CassetteCount(), 8);
    for (int i = 1; i <= counted; ++i) tran.CassDisp[i - 1] = device.Cassette(i)->StartCount;
    const bool posted = InsertUpdateTran(tran);
    LastActivity = support::Now();

    try {
        Query1->setSql("update bill_counts set dev_divert_count=0 where dev_id=" + std::to_string(device.DevId));
        Query1->execSql();
    } catch (const dbaccess::Error&) {
        // The divert counts are reset in memory below; the next UpdateHostTotals writes them.
    }
    for (auto& cassette : device.Cassettes) cassette->Diverted = 0;
    return posted;
}

// Sets every bill_counts status of the device to 0 ("OK" in CassetteStatusNames); the statuses
// held in the cassettes stay as they are.
void TNorvakDB::ClearFitness(TDevice& device) {
    try {
        Query1->setSql("update bill_counts set status=0 where dev_id=" + std::to_string(device.DevId));
        Query1->execSql();
    } catch (const dbaccess::Error& e) {
        WriteTrace(std::string("Error in ClearFitness: ") + e.what());
    }
}
