#pragma once
// The state file: what a run has copied, range by range, so that a run killed at any moment
// resumes to an exact copy. One JSON object a line, each flushed to the disk (fsync) as it is
// written, never kept in the destination's own tables:
//   {"state":"converter copy run","type":0,"source":"SQLite file /a.db","destination":"..."}
//   {"table":"images","plan":[{"from":null,"to":1000},{"from":1000,"to":null},{"null_keys":true}]}
//   {"table":"images","split":{"from":1000,"to":null},"at":5000}
//   {"table":"images","done":{"from":null,"to":1000}}
//   {"table":"cameras","plan":[{"all_rows":true}]}
// A plan names the parts a table's copy is cut into (its latest plan counts); a split cuts a
// part in two; a part is done once its rows are committed. A line the disk did not take whole
// (the last, after a crash) ends the reading: what comes after it is not known.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dbaccess/KeyRange.h"

namespace app {

// The run a state file belongs to.
struct RunIdentity {
    int type = 0;
    std::string source;  // the databases, as dbaccess::DatabaseIdentity describes them
    std::string destination;
    bool operator==(const RunIdentity&) const = default;
};

struct RangeState {
    dbaccess::KeyRange range;
    bool done = false;
};
using TableRanges = std::vector<RangeState>;

struct RecordedRun {
    RunIdentity run;
    std::map<std::string, TableRanges> tables;  // by table name, the tables the run reached
};

// Reads a state file; nothing when there is none. Throws std::runtime_error when it cannot be
// read or is no state file.
std::optional<RecordedRun> ReadStateFile(const std::string& path);

class StateFile {
public:
    // Writes the file afresh (a new file renamed over the old one): the run and what `kept`
    // records of the tables. Throws std::runtime_error when it cannot be written.
    StateFile(std::string path, const RunIdentity& run, const std::map<std::string, TableRanges>& kept = {});
    ~StateFile();
    StateFile(const StateFile&) = delete;
    StateFile& operator=(const StateFile&) = delete;

    const std::string& path() const { return path_; }

    // From any thread; each throws std::runtime_error when the line cannot be written.
    void planned(const std::string& table, const TableRanges& ranges);
    void split(const std::string& table, const dbaccess::KeyRange& range, std::int64_t at);
    void done(const std::string& table, const dbaccess::KeyRange& range);
    // Removes the file: the run has nothing left to resume.
    void remove();

private:
    void write(const std::string& line);

    std::string path_;
    std::mutex mutex_;
    int fd_ = -1;
};

}  // namespace app
