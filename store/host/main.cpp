// norvak-host: the operators' way to check a Norvak database without a kiosk. It connects the
// transaction store to a data source and drives one dispense cycle the way the kiosk software
// does, printing every step. Exit status: 0 all steps succeeded, 1 a step failed, 2 usage or
// connection error.

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "DispenseCycle.h"
#include "HostOptions.h"
#include "PasswordPrompt.h"
#include "dbaccess/ConnectionString.h"
#include "dbaccess/Error.h"
#include "store/NorvakDB.h"
#include "store/Retry.h"
#include "support/TraceStuff.h"

namespace {

std::string ConnectionStringFor(const HostOptions& options)
{
    std::string text = "Provider=MSDASQL.1;Persist Security Info=True;Option=149505;Data Source=" +
                       db::QuoteOdbcValue(options.dataSource);
    if (!options.database.empty())
        text += ";Database=" + db::QuoteOdbcValue(options.database);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string error;
    const auto options = ParseHostOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "norvak-host: " << error << "\n\n" << kHostUsage;
        return 2;
    }

    try {
        if (!options->traceFolder.empty())
            OpenTrace(options->traceFolder, "norvak-host");
        store::SetStandardRetryPause(std::chrono::milliseconds(options->retryPauseMs));

        TNorvakDB store;
        // Credentials go to the driver through the connect hook, never into the string.
        const std::string password = options->user.empty() ? std::string() : ReadHostPassword();
        store.Connection->setConnectionString(ConnectionStringFor(*options));
        store.Connection->setWillConnect([&](db::ConnectEvent& event) {
            if (!options->user.empty()) {
                event.userName = options->user;
                event.password = password;
            }
        });
        store.Connection->open();
        std::cout << "Connected to " << options->dataSource << " (" << store.Connection->traits().identity.dbmsName << ")\n";

        if (options->checkTables) {
            store.CheckTables();
            std::cout << "CheckTables: done\n";
        }
        const int failures = RunDispenseCycle(store, *options, std::cout);
        store.Close();
        CloseTrace();
        return failures == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "norvak-host: " << e.what() << '\n';
        CloseTrace();
        return 2;
    }
}
