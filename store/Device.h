#pragma once
// The device and cassette objects the kiosk software keeps for each dispenser, as far as the
// transaction store reads and updates them, and the processing rules read for a device.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/Currency.h"

class TDevice;

// Kinds of processing rule; the value is the rule's code.
enum class TAuthKind : std::uint8_t {
    DenomThresh = 0,  // "denom_thresh": do not dispense Denom unless the transaction is over Amount
    ForceDenom = 1,   // "force_denom": always dispense Count notes of Denom if over Amount
    MaxShort = 2,     // "max_short": largest underdispense, Amount
    OneBundle = 3,    // "one_bundle": reswipe after the first bundle
};

struct TAuthRule {
    TAuthKind Kind = TAuthKind::DenomThresh;
    support::Currency Denom;
    std::int32_t Count = 0;
    support::Currency Amount;
};

class TCassette {
public:
    explicit TCassette(TDevice& device) : Device(&device) {}

    // Logs and records a change of status, then tells the owner's OnCassetteStatus handler.
    void SetStatus(std::uint8_t code);
    // Records the host's cycle count; a change from a positive count is logged.
    void SetHostCycles(std::int32_t count);

    std::uint8_t Status = 0;  // index into CassetteStatusNames
    std::int32_t HostCycles = 0;
    TDevice* Device;  // the owner, never null
    std::int32_t CassetteId = 0;
    support::Currency Denomination;
    std::int32_t Added = 0;
    std::int32_t StartCount = 0;
    std::int32_t TermCycles = 0;
    std::int32_t Diverted = 0;
    // The counts before the last cassette cut.
    std::int32_t OldStart = 0;
    std::int32_t OldHostCycles = 0;
    std::int32_t OldTermCycles = 0;
    std::int32_t OldAdded = 0;
};

class TDevice {
public:
    explicit TDevice(std::int32_t devId = 0) : DevId(devId) {}
    TDevice(const TDevice&) = delete;
    TDevice& operator=(const TDevice&) = delete;

    // Adds a cassette at the end of the list; positions count from 1.
    TCassette& AddCassette(std::int32_t cassetteId);
    // The cassette at position i (from 1), or nullptr outside 1..CassetteCount().
    TCassette* Cassette(int i) const;
    int CassetteCount() const { return static_cast<int>(Cassettes.size()); }
    // The position of the first cassette, from position 1 upward, with this id; 0 when none has it.
    int CassettePosition(std::int32_t cassetteId) const;

    // Writes "Dev <DevId>: <text>" to the trace log.
    void DevLog(const std::string& text) const;

    std::int32_t DevId;
    std::vector<std::unique_ptr<TCassette>> Cassettes;
    // Called after a cassette's status has changed, on the thread that changed it.
    std::function<void(TCassette&)> OnCassetteStatus;

    // Settings and processing rules read from the database.
    std::string EncryptionKey;
    std::string BankCode;
    support::Currency MaxDisp = DefaultMaxDisp;
    bool CardOnFile = false;
    std::vector<TAuthRule> Rules;

    static constexpr support::Currency DefaultMaxDisp{100000 * support::Currency::kScale};
};
