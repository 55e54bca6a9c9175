/*
 * Applies a run's refusals without running: first the pre-run check, then, from the creation plan,
 * columns that cannot be mapped.
 */
#include "app/cli/PrintDdl.h"

#include "app/cli/ExitStatus.h"
#include "app/engine/PreFlight.h"
#include "app/engine/RunTexts.h"
#include "app/engine/TableCreation.h"

namespace app {

int PrintDdl(dbaccess::Connection& source, dbaccess::Connection& destination, int type,
             const std::vector<TypeRule>& rules, std::ostream& out, std::ostream& refusals) {
    std::optional<std::string> refusal = RefusalBeforeRun(source, destination, type);
    TableCreationPlan plan;
    if (!refusal) {
        // Planning happens only after the pre-run check passes; a refusal prints one line and
        // nothing else.
        plan = PlanMissingTables(source, destination, type, rules);
        refusal = UnmappableColumnsReason(plan);
    }
    if (refusal) {
        refusals << RefusedRunLine(*refusal) << "\n";
        return kExitRefused;
    }
    for (const TableToCreate& table : plan.tables) out << table.statement << ";\n";
    return kExitSuccess;
}

}  // namespace app
