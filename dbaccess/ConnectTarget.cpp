/*
 * Builds a connection target from a parsed connection string. Data Source becomes the target,
 * provider keys are dropped and every other pair passes on as an attribute. The ODBC engine is
 * forced when the Engine key or CONVERTER_ENGINE says "ODBC", compared without regard to letter
 * case.
 */
#include "dbaccess/ConnectTarget.h"

#include <cstdlib>

#include "dbaccess/Names.h"

namespace dbaccess {
namespace {

// Keys of the system's connection strings that belong to the provider, not the driver.
bool IsProviderKey(const std::string& key) {
    for (const char* provider : {"Provider", "Persist Security Info", "Data Source", "User ID", "Password", "Engine"})
        if (SameName(key, provider)) return true;
    return false;
}

}  // namespace

ConnectTarget TargetOf(const KeyValues& connectionString, std::string user, std::string password,
                       const Timeouts& timeouts) {
    ConnectTarget target{
        FindKey(connectionString, "Data Source"), std::move(user), std::move(password), {}, false, timeouts, {}};
    for (const auto& pair : connectionString)
        if (!IsProviderKey(pair.first)) target.attributes.push_back(pair);
    const char* environment = std::getenv("CONVERTER_ENGINE");
    target.forceOdbc = SameName(FindKey(connectionString, "Engine"), "ODBC") ||
                       (environment != nullptr && SameName(environment, "ODBC"));
    return target;
}

}  // namespace dbaccess
