#pragma once
// The kiosk's transaction store as the kiosk software sees it: a fixed list of virtual
// operations for posting dispense transactions, keeping card balances and cassette counts and
// reading device settings. TNorvakDB implements it on the Norvak database. The order of the
// virtual operations below is the interface's slot order; keep it.

#include <cstdint>
#include <string>
#include <vector>

#include "support/Currency.h"
#include "support/DateTime.h"

struct TTranRec;
class TDevice;
class TSettingsSource;

class TTransactionDB {
public:
    virtual ~TTransactionDB() = default;

    // Moment the processing rules were last read, and the card expiry period in days that
    // they gave; kept for the host.
    support::TDateTime RulesReadAt = 0;
    std::int32_t ExpRule = 0;

    virtual bool Open(TSettingsSource& settings) = 0;
    virtual bool InitTran(TTranRec& tran) = 0;
    virtual bool InsertUpdateTran(TTranRec tran) = 0;
    virtual bool ReservedOpA() = 0;
    virtual bool InsertUpdateNeg(TTranRec& tran) = 0;
    virtual bool InsertUpdateCard(const TTranRec& tran) = 0;
    virtual bool LoadCard(TTranRec& tran) = 0;
    virtual support::Currency GetAvailAmt(const TTranRec& tran) = 0;
    virtual bool UpdateTermTotals(TDevice& device) = 0;
    virtual bool UpdateHostTotals(TDevice& device) = 0;
    virtual bool LoadCashSat(TDevice& device) = 0;
    virtual bool ReadATMKey(TDevice& device) = 0;
    virtual bool PostStartCounts(TDevice& device, const std::string& tranCode, support::TDateTime at) = 0;
    virtual void InsertStatus(TDevice& device, const std::string& status, const std::string& rawStatus) = 0;
    virtual bool ReservedOpB() = 0;
    virtual bool ReadProcessingRules(TDevice& device) = 0;
    virtual bool ReadWelcomeText(TDevice& device, std::string& welcome1, std::string& welcome2) = 0;
    virtual void SetOnline(TDevice& device, std::uint8_t online) = 0;
    virtual void Close() {}
    // extra is not read by any implementation; its meaning is the host's.
    virtual bool LogCashHist(TDevice& /*device*/, std::int32_t /*extra*/, support::TDateTime /*cutDt*/,
                             const std::string& /*userName*/) {
        return true;
    }
    virtual void CheckBillHist() {}
    virtual void SetCaution(TDevice& device, const std::vector<std::string>& codes, const std::string& status) = 0;
};
