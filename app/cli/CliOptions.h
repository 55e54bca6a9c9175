#pragma once
// The command line of converter-cli.

#include <optional>
#include <string>
#include <vector>

#include "app/engine/DestinationTypes.h"

namespace app {

struct CliOptions {
    int type = -1;
    std::string source;
    std::string destination;
    bool deleteFirst = false;
    std::optional<std::string> sourceUser;
    std::optional<std::string> destinationUser;
    bool verbose = false;
    bool verify = false;
    bool zeroDatesToNull = false;
    bool resume = false;
    std::optional<std::string> rejectFile;
    bool json = false;
    long long maxErrors = 0;                  // 0: no limit
    std::optional<long long> timeoutSeconds;  // the wait for the server's answer to one call
    int jobs = 1;                             // workers, each with connections of its own
    std::optional<std::string> stateFile;     // where copied parts are recorded, when named
    bool createTables = false;                // make missing destination tables like the source's
    bool printDdl = false;                    // write the statements that would make them, change nothing
    std::vector<TypeRule> typeRules;          // --map-type rules, in command-line order
    bool help = false;
    bool version = false;
};

// Throws std::invalid_argument with a message for the user when the line is wrong.
CliOptions ParseCliOptions(const std::vector<std::string>& arguments);

std::string CliUsage();

}  // namespace app
