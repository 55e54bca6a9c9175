/*
 * Runs one scripted dispense cycle against a TNorvakDB that has no dispenser. It reads rules and
 * cassette data into a device, posts a request and then its completion, updates the card and the
 * totals, and writes a status row. Each step prints ok with a short report, or FAILED with the
 * error reason, and the cycle goes on either way. The device and the transaction record belong to
 * the cycle and pass from step to step, so the order of the steps matters. The count of failed
 * steps is the result.
 */
#include "store/host/DispenseCycle.h"

#include <fmt/format.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "store/Device.h"
#include "store/DispenserNames.h"
#include "store/NorvakDB.h"
#include "store/TranRec.h"
#include "store/host/ErrorLines.h"
#include "store/host/TestRows.h"
#include "support/DateTime.h"

namespace store {

namespace {

std::string Amount(support::Currency amount) { return fmt::format("{:.2f}", amount.toDouble()); }

// Indexed by the numeric value of TAuthKind, so this order must follow that enumeration.
constexpr const char* kRuleKindNames[] = {"denom_thresh", "force_denom", "max_short", "one_bundle"};

class Cycle {
public:
    // device_ starts with options.devId and one cassette per given id, in the order given.
    Cycle(TNorvakDB& store, const HostOptions& options, const std::vector<DeviceCassette>& cassettes,
          ErrorLines& errors, std::ostream& out)
        : store_(store), options_(options), errors_(errors), out_(out), device_(options.devId) {
        // With no dispenser to report them, the terminal counts stay those of the database.
        for (const auto& cassette : cassettes) device_.AddCassette(cassette.id).TermCycles = cassette.termCycles;
    }

    // The steps run in this fixed order whether or not the earlier ones succeed.
    int run() {
        step(
            "ReadProcessingRules", [&] { return store_.ReadProcessingRules(device_); }, [&] { printRules(); });
        step(
            "LoadCashSat", [&] { return store_.LoadCashSat(device_); }, [&] { printCassettes(); });
        step(
            "InitTran", [&] { return store_.InitTran(tran_); }, [&] { prepareTransaction(); });
        step(
            "InsertUpdateTran (new request)", [&] { return store_.InsertUpdateTran(tran_); },
            [&] { printTransaction(); });
        // InsertUpdateTran takes the record by value, so only these two lines change what the
        // second call posts. The same DevId and DateTime make it find and update the row that the
        // first call inserted.
        tran_.TranStatus = 12;
        tran_.AmtAuth = tran_.AmtReq;
        step(
            "InsertUpdateTran (completed)", [&] { return store_.InsertUpdateTran(tran_); },
            [&] { printTransaction(); });
        step(
            "InsertUpdateCard", [&] { return store_.InsertUpdateCard(tran_); }, [] {});
        step(
            "LoadCard", [&] { return store_.LoadCard(tran_); }, [&] { printCard(); });
        step(
            "UpdateHostTotals", [&] { return store_.UpdateHostTotals(device_); }, [] {});
        step(
            "UpdateTermTotals", [&] { return store_.UpdateTermTotals(device_); }, [] {});
        // InsertStatus reports no result; a success shows as a newer LastActivity.
        step(
            "InsertStatus",
            [&] {
                // LastActivity holds zero here, so any value the call sets shows as success.
                store_.LastActivity = 0;
                store_.InsertStatus(device_, "0000", kHostStatusText);
                return store_.LastActivity != 0;
            },
            [] {});
        out_ << (failures_ == 0 ? "Cycle complete: all steps succeeded.\n"
                                : "Cycle complete: " + std::to_string(failures_) + " step(s) failed.\n");
        return failures_;
    }

private:
    // Clears earlier error lines first, so that a failure reports only this step's reason; report
    // runs only on success.
    void step(const std::string& name, const std::function<bool()>& action, const std::function<void()>& report) {
        errors_.Forget();
        if (action()) {
            out_ << name << ": ok\n";
            report();
        } else {
            out_ << name << ": FAILED: " << errors_.Reason() << '\n';
            ++failures_;
        }
    }

    // Runs after InitTran and overrides its defaults with the host options.
    void prepareTransaction() {
        tran_.DevId = device_.DevId;
        // InsertUpdateTran looks rows up by this time, to the second, and by the device, so this
        // time decides whether the first post inserts or updates.
        tran_.DateTime = FreeTransactionTime(*store_.Connection, device_.DevId);
        tran_.AmtReq = options_.amount;
        tran_.TranCode.assign(options_.tranCode);
        tran_.BankIdNbr.assign(options_.bankIdNbr);
        tran_.CardNbr.assign(options_.cardNbr);
        out_ << "  device " << tran_.DevId << ", card " << tran_.BankIdNbr.str() << "/" << tran_.CardNbr.str()
             << ", amount " << Amount(tran_.AmtReq) << ", code " << tran_.TranCode.str() << ", at "
             << support::FormatDbDateTime(tran_.DateTime) << '\n';
    }

    void printRules() {
        out_ << "  max dispense " << Amount(device_.MaxDisp) << ", card on file " << (device_.CardOnFile ? "yes" : "no")
             << ", card expiry " << store_.ExpRule << " day(s), " << device_.Rules.size() << " rule(s)\n";
        for (const auto& rule : device_.Rules)
            out_ << "    " << kRuleKindNames[static_cast<int>(rule.Kind)] << " denom " << Amount(rule.Denom)
                 << " count " << rule.Count << " amount " << Amount(rule.Amount) << '\n';
    }

    void printCassettes() {
        if (device_.Cassettes.empty()) out_ << "  no cassettes for device " << device_.DevId << '\n';
        for (const auto& cassette : device_.Cassettes)
            out_ << "  cassette " << cassette->CassetteId << ": denomination " << Amount(cassette->Denomination)
                 << ", start " << cassette->StartCount << ", host cycles " << cassette->HostCycles << ", status "
                 << CassetteStatusName(cassette->Status) << '\n';
    }

    // The receipt is derived from the card number, not read back from the database.
    void printTransaction() {
        out_ << "  status " << tran_.TranStatus << ", requested " << Amount(tran_.AmtReq) << ", authorised "
             << Amount(tran_.AmtAuth) << ", receipt " << ReceiptNumber(tran_.CardNbr.str()) << '\n';
    }

    void printCard() {
        out_ << "  available " << Amount(tran_.AmtAuth) << ", card amount " << Amount(tran_.CardAmt) << ", status "
             << tran_.CardStatus.str() << '\n';
    }

    TNorvakDB& store_;
    const HostOptions& options_;
    ErrorLines& errors_;
    std::ostream& out_;
    TDevice device_;
    // Zeroed before InitTran fills its defaults, so fields that InitTran leaves alone, such as
    // Spare1, hold zero.
    TTranRec tran_{};
    int failures_ = 0;
};

}  // namespace

// Returns the number of failed steps; 0 means every step succeeded.
int RunDispenseCycle(TNorvakDB& store, const HostOptions& options, const std::vector<DeviceCassette>& cassettes,
                     ErrorLines& errors, std::ostream& out) {
    return Cycle(store, options, cassettes, errors, out).run();
}

}  // namespace store
