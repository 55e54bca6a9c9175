#include "dbaccess/ConnectTarget.h"

#include "dbaccess/Names.h"

namespace db {
namespace {

// Keys of the system's connection strings that belong to the provider, not the driver.
bool IsProviderKey(const std::string& key) {
    for (const char* provider : {"Provider", "Persist Security Info", "Data Source", "User ID", "Password"})
        if (SameName(key, provider)) return true;
    return false;
}

}  // namespace

ConnectTarget TargetOf(const KeyValues& connectionString, std::string user, std::string password) {
    ConnectTarget target{FindKey(connectionString, "Data Source"), std::move(user), std::move(password), {}};
    for (const auto& pair : connectionString)
        if (!IsProviderKey(pair.first)) target.attributes.push_back(pair);
    return target;
}

}  // namespace db
