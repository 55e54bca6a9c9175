// A device's settings in the devices table (key, bank code, welcome texts, online and caution
// flags) and its status history in dev_statuses.

#include <strings.h>

#include <algorithm>
#include <string>

#include "store/Device.h"
#include "store/NorvakDB.h"
#include "support/DateTime.h"
#include "support/TraceStuff.h"

// Copies the device's key and bank code; false for a missing row or a failed read.
bool TNorvakDB::ReadATMKey(TDevice& device) {
    bool found = false;
    try {
        WriteTrace("Entering ReadATMKey");
        Query1->setSql("select * from devices where dev_id=" + std::to_string(device.DevId));
        Query1->open();
        // Only the first matching row is read.
        if (!Query1->eof()) {
            device.EncryptionKey = Query1->fieldByName("encryption_key").asString();
            device.BankCode = Query1->fieldByName("pct_bank_code").asString();
            found = true;
        }
        LastActivity = support::Now();
    } catch (const dbaccess::Error& e) {
        WriteTrace(std::string("Error in ReadATMKey: ") + e.what());
    }
    return found;
}

// A failure before the row is read leaves welcome1 at the default text set here and welcome2
// empty, and returns false.
bool TNorvakDB::ReadWelcomeText(TDevice& device, std::string& welcome1, std::string& welcome2) {
    try {
        WriteTrace("Entering ReadWelcomeText");
        welcome1 = "Welcome to the Cashlume Payment System.";
        welcome2.clear();
        Query1->setSql("select welcome1, welcome2 from devices where dev_id=" + std::to_string(device.DevId));
        Query1->open();
        // A missing row reads as two empty texts.
        welcome1 = Query1->eof() ? std::string() : Query1->fieldByName("welcome1").asString();
        welcome2 = Query1->eof() ? std::string() : Query1->fieldByName("welcome2").asString();
        LastActivity = support::Now();
        return true;
    } catch (const dbaccess::Error& e) {
        WriteTrace(std::string("Error in ReadWelcomeText: ") + e.what());
        return false;
    }
}

void TNorvakDB::SetOnline(TDevice& device, std::uint8_t online) {
    try {
        // std::to_string takes the 8-bit value as a number, so 1 is written as the digit 1.
        Query1->setSql("update devices set online=" + std::to_string(online) +
                       " where dev_id=" + std::to_string(device.DevId));
        Query1->execSql();
        LastActivity = support::Now();
    } catch (const dbaccess::Error& e) {
        WriteTrace(std::string("Error in SetOnline: ") + e.what());
    }
}

// Appends one dev_statuses row stamped with the current time; a failed raw_status write is logged
// and the row still posts.
void TNorvakDB::InsertStatus(TDevice& device, const std::string& status, const std::string& rawStatus) {
    Retrying("Error in InsertStatus: ", [&] {
        WriteTrace("Entering InsertStatus");
        // Closed first so the new statement text can be set.
        Query1->close();
        Query1->setSql("select * from dev_statuses where 0=1");
        // The empty result of the 0=1 filter is opened only to append to it.
        Query1->open();
        Query1->append();
        Query1->fieldByName("dev_id").setInteger(device.DevId);
        Query1->fieldByName("date_time").setDateTime(support::Now());
        Query1->fieldByName("status").setString(status);
        try {  // older dev_statuses tables have no raw_status
            Query1->fieldByName("raw_status").setString(rawStatus);
        } catch (const dbaccess::Error& e) {
            WriteTrace(std::string("Error in InsertStatus: ") + e.what());
        }
        Query1->post();
        Query1->close();
        LastActivity = support::Now();
    });
}

// Sets caution_flag when status matches any of codes, ignoring letter case; an empty list never
// matches. The flag is only ever set to 1 here, never cleared.
void TNorvakDB::SetCaution(TDevice& device, const std::vector<std::string>& codes, const std::string& status) {
    const bool listed = std::any_of(codes.begin(), codes.end(), [&](const std::string& code) {
        return strcasecmp(code.c_str(), status.c_str()) == 0;
    });
    if (!listed) return;
    try {
        Query1->setSql("Update devices set caution_flag=1 where dev_id=" + std::to_string(device.DevId));
        Query1->execSql();
    } catch (const dbaccess::Error& e) {
        WriteTrace(std::string("Error in SetCaution: ") + e.what());
    }
}
