// The processing rules of auth_params, read into a device: general rows (dev_id 0) and the
// device's own rows, a device's row replacing the general one for the same denomination.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "store/CurrencyFields.h"
#include "store/Device.h"
#include "store/NorvakDB.h"
#include "support/DateTime.h"
#include "support/LetterCase.h"
#include "support/TraceStuff.h"

using store::ReadCurrency;

namespace {

// Adds a rule; it replaces the entry just before it when that has the same kind and denomination.
// Rows come ordered by name and then dev_id, so a device's row follows the general one.
void AddRule(TDevice& device, const TAuthRule& rule) {
    if (!device.Rules.empty() && device.Rules.back().Kind == rule.Kind && device.Rules.back().Denom == rule.Denom)
        device.Rules.pop_back();
    device.Rules.push_back(rule);
}

}  // namespace

bool TNorvakDB::ReadProcessingRules(TDevice& device) {
    return Retrying("Error in ReadProcessingRules: ", [&] {
        WriteTrace("Entering ReadProcessingRules");
        RulesReadAt = support::Now();
        device.MaxDisp = TDevice::DefaultMaxDisp;
        Query1->setSql("select * from auth_params where active_flag=1 order by param_name, dev_id");
        Query1->open();
        device.Rules.clear();

        for (; !Query1->eof(); Query1->next()) {
            const std::int32_t devId = Query1->fieldByName("dev_id").asInteger();
            const std::string name = support::Lower(Query1->fieldByName("param_name").asString());
            const bool applies = devId == 0 || devId == device.DevId;
            const auto& val1 = Query1->fieldByName("val1");
            if (name == "exp_rule") {
                ExpRule = static_cast<std::int32_t>(std::nearbyint(val1.asFloat()));
            } else if (!applies) {
                continue;
            } else if (name == "max_disp") {
                device.MaxDisp = ReadCurrency(val1);
            } else if (name == "force_denom") {
                AddRule(device, {TAuthKind::ForceDenom, ReadCurrency(val1),
                                 static_cast<std::int32_t>(std::nearbyint(Query1->fieldByName("val2").asFloat())),
                                 ReadCurrency(Query1->fieldByName("val3"))});
            } else if (name == "denom_thresh") {
                AddRule(device,
                        {TAuthKind::DenomThresh, ReadCurrency(val1), 0, ReadCurrency(Query1->fieldByName("val2"))});
            } else if (name == "max_short") {
                AddRule(device, {TAuthKind::MaxShort, {}, 0, ReadCurrency(val1)});
            } else if (name == "card_on_file") {
                device.CardOnFile = true;
            } else if (name == "one_bundle") {
                AddRule(device, {TAuthKind::OneBundle, {}, 0, {}});
            }
        }
        LastActivity = support::Now();
    });
}
