#pragma once
// The choices of one copy run beyond its database type.

namespace app {

class RejectFile;

struct RunOptions {
    // After each table, compare the destination's row count and checksum with the source's.
    bool verify = false;
    // Continue an interrupted run into the same destination; excludes deleting from it.
    bool resume = false;
    // Where refused rows are written, when given.
    RejectFile* rejects = nullptr;
    // A table stops after this many row errors; 0: no limit.
    long long maxRowErrors = 0;
};

}  // namespace app
