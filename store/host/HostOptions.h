#pragma once
// The command line of norvak-host.

#include <optional>
#include <string>
#include <vector>

#include "support/Currency.h"

namespace store {

struct HostOptions {
    std::string dataSource;    // ODBC data source name or SQLite file path
    std::string settingsFile;  // instead: open the store from this settings file, as the kiosk does
    std::string database;      // optional database on the server
    std::string user;
    int devId = 1;
    std::vector<int> cassetteIds;  // empty: the device's cassettes in the database
    std::string bankIdNbr = "999";
    std::string cardNbr;  // empty: a new test card for each run
    support::Currency amount = support::Currency::fromUnits(20 * support::Currency::kScale);
    std::string tranCode = "TEST";
    bool checkTables = false;
    bool deleteTest = false;  // delete the rows of earlier runs instead of running a cycle
    bool help = false;
    bool version = false;
    std::string traceFolder;  // empty: no trace log
    int retryPauseMs = 2000;
};

// Parses argv; on a usage error returns nothing and puts the reason in error. With --help
// or --version nothing else is checked.
std::optional<HostOptions> ParseHostOptions(const std::vector<std::string>& args, std::string& error);

extern const char* const kHostUsage;

}  // namespace store
