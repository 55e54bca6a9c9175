// converter-cli: the table copy run without a window, for scripted migrations.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/cli/CliOptions.h"
#include "app/cli/ExitStatus.h"
#include "app/cli/JsonProgress.h"
#include "app/cli/PrintDdl.h"
#include "app/cli/StatePath.h"
#include "app/cli/TerminalProgress.h"
#include "app/engine/RejectFile.h"
#include "app/engine/TableCopyRun.h"
#include "dbaccess/Connection.h"
#include "dbaccess/ConnectionString.h"
#include "dbaccess/Error.h"
#include "schema/CheckTables.h"
#include "support/PasswordPrompt.h"
#include "support/Version.h"

namespace {

// The cancel request; Ctrl-C and SIGTERM set it as "Cancel!" does.
std::atomic<bool> gCancelled{false};
// The handler only stores into this flag, which is asserted to be lock-free so that touching it
// from a signal handler is allowed.
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) { gCancelled.store(true); }

// Installed only after the run is built, so Ctrl-C during option parsing or logins ends the
// program at once.
void CancelOnInterrupt() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESETHAND;  // a second one ends the program
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

struct Credentials {
    std::string user;
    std::string password;
};

// Without a user name, returns nothing and the connect callback leaves the event's login fields
// untouched.
std::optional<Credentials> AskCredentials(const std::optional<std::string>& user, const char* passwordVariable,
                                          const std::string& dataSource) {
    if (!user) return std::nullopt;
    auto password = support::ReadPassword(passwordVariable, "Password for " + *user + " on " + dataSource + ": ");
    if (!password)
        throw std::runtime_error(std::string("no terminal to ask for the password on; set ") + passwordVariable);
    return Credentials{*user, *password};
}

void Open(dbaccess::Connection& connection, const std::string& dataSource,
          const std::optional<Credentials>& credentials, const dbaccess::Timeouts& timeouts) {
    connection.setConnectionString(dbaccess::SystemConnectionString(dataSource));
    connection.setTimeouts(timeouts);
    // The credentials are captured by value, so the callback keeps its own copy whatever happens
    // to the caller's.
    connection.setWillConnect([credentials](dbaccess::ConnectEvent& event) {
        if (!credentials) return;
        event.userName = credentials->user;
        event.password = credentials->password;
    });
    connection.open();
}

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

int main(int argc, char* argv[]) {
    app::CliOptions options;
    try {
        // argv[0], the program's name, is skipped.
        options = app::ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& e) {
        std::cerr << "converter-cli: " << e.what() << "\n"
                  << "Try 'converter-cli --help'.\n";
        return app::kExitUsage;
    }
    if (options.help) {
        std::cout << app::CliUsage();
        return app::kExitSuccess;
    }
    if (options.version) {
        std::cout << support::VersionLine("converter-cli") << "\n";
        return app::kExitSuccess;
    }

    // With --json, standard output carries the JSON lines and the human lines go beside them.
    app::TerminalProgress terminal(options.deleteFirst, options.verbose, options.json ? stderr : stdout);
    std::optional<app::JsonProgress> json;
    if (options.json) json.emplace(terminal, stdout);
    // The cast gives both branches of the conditional one type.
    app::CopyProgress& progress = json ? static_cast<app::CopyProgress&>(*json) : terminal;

    std::optional<app::RejectFile> rejects;
    dbaccess::Connection source;
    dbaccess::Connection destination;
    // value_or evaluates its argument, so the default path is computed even when --state is given.
    const std::string stateFile = options.stateFile.value_or(
        app::DefaultStatePath(options, EnvironmentValue("XDG_STATE_HOME"), EnvironmentValue("HOME")));
    try {
        // Failures from opening the reject file, making the state folder, reading passwords or
        // connecting all end with the usage exit status.
        if (options.rejectFile) rejects.emplace(*options.rejectFile, options.resume);
        app::MakeStateFolder(stateFile);
        const auto sourceLogin = AskCredentials(options.sourceUser, "CONVERTER_SOURCE_PASSWORD", options.source);
        const auto destinationLogin =
            AskCredentials(options.destinationUser, "CONVERTER_DEST_PASSWORD", options.destination);
        dbaccess::Timeouts timeouts;
        if (options.timeoutSeconds) timeouts.io = std::chrono::seconds(*options.timeoutSeconds);
        // --print-ddl writes nothing but its statements to standard output.
        Open(source, options.source, sourceLogin, timeouts);
        if (!options.printDdl) progress.appendLine("Source database opened.");
        Open(destination, options.destination, destinationLogin, timeouts);
        if (!options.printDdl) progress.appendLine("Destination database opened.");
    } catch (const std::exception& e) {
        std::cerr << "converter-cli: " << e.what() << "\n";
        return app::kExitUsage;
    }
    if (options.printDdl) {
        try {
            // --print-ddl returns here and never starts a run.
            return app::PrintDdl(source, destination, options.type, options.typeRules, std::cout, std::cerr);
        } catch (const std::exception& e) {
            std::cerr << "converter-cli: " << e.what() << "\n";
            return app::kExitErrors;
        }
    }

    app::RunOptions runOptions;
    runOptions.verify = options.verify;
    runOptions.zeroDatesToNull = options.zeroDatesToNull;
    runOptions.resume = options.resume;
    // Points into the optional, which lives until main returns.
    runOptions.rejects = rejects ? &*rejects : nullptr;
    runOptions.maxRowErrors = options.maxErrors;
    runOptions.workers = options.jobs;
    runOptions.stateFile = stateFile;
    runOptions.createTables = options.createTables;
    runOptions.typeRules = options.typeRules;
    // The run reads gCancelled, the same flag the signal handler sets.
    app::TableCopyRun run(source, destination, progress, gCancelled, schema::CheckNorvakSchema);
    CancelOnInterrupt();
    // Started after both logins, so password prompts and connects do not count toward elapsed time
    // or ETA.
    terminal.runStarted();
    try {
        // The run's result decides the exit status; an exception escaping the run gives the errors
        // status instead.
        return app::ExitStatus(run.run(options.type, runOptions));
    } catch (const std::exception& e) {
        std::cerr << "converter-cli: " << e.what() << "\n";
        return app::kExitErrors;
    }
}
