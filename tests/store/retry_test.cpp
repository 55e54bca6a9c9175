// Failing statements: the retrying operations log one error line per attempt, pause between
// attempts (InsertUpdateCard does not) and report failure after three; the single-shot ones
// log once. Nothing is ever raised to the host.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "StoreFixture.h"
#include "store/Device.h"
#include "store/TranRec.h"

namespace {

struct FailingCase {
    const char* operation;
    const char* droppedTable;
    const char* errorLine;
    int attempts;
    bool pauses;
    std::function<bool(TNorvakDB&, TDevice&, TTranRec&)> run;  // the operation's result (true for none)
};

const std::vector<FailingCase>& Cases()
{
    static const std::vector<FailingCase> cases = {
        {"InsertUpdateTran", "transactions", "Error in UpdateTran: ", 3, true,
         [](TNorvakDB& s, TDevice&, TTranRec& t) { return s.InsertUpdateTran(t); }},
        {"InsertUpdateNeg", "used_cards", "DB error in InsertUpdateNeg: ", 3, true,
         [](TNorvakDB& s, TDevice&, TTranRec& t) { return s.InsertUpdateNeg(t); }},
        {"InsertUpdateCard", "cards", "Error in InsertUpdateCard: ", 3, false,
         [](TNorvakDB& s, TDevice&, TTranRec& t) { return s.InsertUpdateCard(t); }},
        {"LoadCard", "cards", "Error in LoadCard: ", 3, true,
         [](TNorvakDB& s, TDevice&, TTranRec& t) { return s.LoadCard(t); }},
        {"LoadCashSat", "denoms", "Error in LoadCashSat: ", 3, true,
         [](TNorvakDB& s, TDevice& d, TTranRec&) { return s.LoadCashSat(d); }},
        {"UpdateHostTotals", "bill_counts", "Error in UpdateHostTotals: ", 3, true,
         [](TNorvakDB& s, TDevice& d, TTranRec&) { return s.UpdateHostTotals(d); }},
        {"UpdateTermTotals", "bill_counts", "Error in UpdateTermTotals: ", 3, true,
         [](TNorvakDB& s, TDevice& d, TTranRec&) { return s.UpdateTermTotals(d); }},
        {"ReadProcessingRules", "auth_params", "Error in ReadProcessingRules: ", 3, true,
         [](TNorvakDB& s, TDevice& d, TTranRec&) { return s.ReadProcessingRules(d); }},
        {"InsertStatus", "dev_statuses", "Error in InsertStatus: ", 3, true,
         [](TNorvakDB& s, TDevice& d, TTranRec&) { s.InsertStatus(d, "0013", "raw"); return false; }},
        {"GetAvailAmt", "cards", "Error in GetAvailAmt: ", 1, false,
         [](TNorvakDB& s, TDevice&, TTranRec& t) { return s.GetAvailAmt(t) != db::Currency{}; }},
        {"ReadATMKey", "devices", "Error in ReadATMKey: ", 1, false,
         [](TNorvakDB& s, TDevice& d, TTranRec&) { return s.ReadATMKey(d); }},
        {"ReadWelcomeText", "devices", "Error in ReadWelcomeText: ", 1, false,
         [](TNorvakDB& s, TDevice& d, TTranRec&) { std::string a, b; return s.ReadWelcomeText(d, a, b); }},
        {"SetOnline", "devices", "Error in SetOnline: ", 1, false,
         [](TNorvakDB& s, TDevice& d, TTranRec&) { s.SetOnline(d, 1); return false; }},
        {"SetCaution", "devices", "Error in SetCaution: ", 1, false,
         [](TNorvakDB& s, TDevice& d, TTranRec&) { s.SetCaution(d, {"0013"}, "0013"); return false; }},
        {"ClearFitness", "bill_counts", "Error in ClearFitness: ", 1, false,
         [](TNorvakDB& s, TDevice& d, TTranRec&) { s.ClearFitness(d); return false; }},
        {"CheckBillHist", "bill_hist", "Error in CheckBillHist: ", 1, false,
         [](TNorvakDB& s, TDevice&, TTranRec&) { s.CheckBillHist(); return false; }},
    };
    return cases;
}

}  // namespace

class RetryTest : public StoreTest {};

TEST_P(RetryTest, FailingStatements)
{
    using namespace std::chrono;
    constexpr milliseconds pause{150};
    store::SetStandardRetryPause(pause);
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.operation);
        exec(std::string("drop table ") + c.droppedTable);
        store().Connection->close();
        trace().clear();
        TDevice device(3);
        device.AddCassette(1);
        TTranRec tran{};
        store().InitTran(tran);
        const db::TDateTime activity = store().LastActivity;

        const auto start = steady_clock::now();
        bool result = true;
        EXPECT_NO_THROW(result = c.run(store(), device, tran));
        const auto elapsed = steady_clock::now() - start;

        EXPECT_FALSE(result);
        EXPECT_EQ(countLinesStartingWith(c.errorLine), c.attempts);
        EXPECT_EQ(store().LastActivity, activity);
        if (c.pauses)
            EXPECT_GE(elapsed, 3 * pause);
        else
            EXPECT_LT(elapsed, 2 * pause);
        store().CheckTables();  // the table back for the next case
    }
}

INSTANTIATE_BACKENDS(RetryTest);
