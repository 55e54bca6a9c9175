#pragma once
// The choices of one copy run beyond its database type.

#include <optional>
#include <string>
#include <vector>

#include "app/engine/DestinationTypes.h"

namespace app {

class RejectFile;

struct RunOptions {
    // After each table, compare the destination's row count and checksum with the source's.
    bool verify = false;
    // Continue an interrupted run into the same destination; excludes deleting from it. With a
    // state file that records the run, from what it records; else from what the destination holds.
    bool resume = false;
    // Where refused rows are written, when given.
    RejectFile* rejects = nullptr;
    // A table stops after this many row errors; 0: no limit.
    long long maxRowErrors = 0;
    // Workers, each with a connection to the source and one to the destination of its own
    // (the first uses the run's). With one, tables and their rows go in list and key order.
    int workers = 1;
    // The state file that records each part copied, when one is kept.
    std::optional<std::string> stateFile = std::nullopt;
    // Zero dates ("0000-00-00") go to a destination that keeps none as NULL, counted, instead of
    // as row errors.
    bool zeroDatesToNull = false;
    // Copies between two databases of one server made inside the server where that is exact.
    bool inEngineCopy = true;
    // Destination tables of the type that are missing are made like the source's first, their
    // column types mapped by the destination's table after the operator's own rules.
    bool createTables = false;
    std::vector<TypeRule> typeRules = {};
};

}  // namespace app
