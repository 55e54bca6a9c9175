#include "store/host/HostConnection.h"

#include <stdexcept>

#include "dbaccess/ConnectionString.h"
#include "store/IniSettings.h"
#include "store/NorvakDB.h"
#include "store/host/ErrorLines.h"
#include "support/PasswordPrompt.h"

namespace store {

namespace {

std::string ConnectionStringFor(const HostOptions& options) {
    dbaccess::KeyValues extras;
    if (!options.database.empty()) extras.emplace_back("Database", options.database);
    return dbaccess::SystemConnectionString(options.dataSource, extras);
}

}  // namespace

std::string ConnectStore(TNorvakDB& store, const HostOptions& options, ErrorLines& errors) {
    if (!options.settingsFile.empty()) {
        TIniSettings settings(options.settingsFile);
        errors.Forget();
        if (!store.Open(settings)) throw std::runtime_error("Open: FAILED: " + errors.Reason());
        return "norvak";
    }
    // Credentials go to the driver through the connect hook, never into the string.
    // Empty when NORVAK_PASSWORD is unset and there is no terminal to ask on.
    const std::string password = options.user.empty()
                                     ? std::string()
                                     : support::ReadPassword("NORVAK_PASSWORD", "Password: ").value_or(std::string());
    store.Connection->setConnectionString(ConnectionStringFor(options));
    store.Connection->setWillConnect([&](dbaccess::ConnectEvent& event) {
        if (!options.user.empty()) {
            event.userName = options.user;
            event.password = password;
        }
    });
    store.Connection->open();
    return options.dataSource;
}

}  // namespace store
