#pragma once
// The command line of converter-cli.

#include <optional>
#include <string>
#include <vector>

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
    bool help = false;
    bool version = false;
};

// Throws std::invalid_argument with a message for the user when the line is wrong.
CliOptions ParseCliOptions(const std::vector<std::string>& arguments);

std::string CliUsage();

}  // namespace app
