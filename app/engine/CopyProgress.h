#pragma once
// What the table copy run reports to, and asks of, whoever drives it: the main window, the
// command-line front end or a test. Calls come one at a time, from the threads that run the copy;
// a receiver that shows them on another thread hands them over itself. With several workers the
// calls about tables (lines, table start and size, counters, buttons) come for one table at a
// time, in table order: each table's as it becomes the earliest table not yet ended.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/engine/RunSummary.h"

namespace app {

// The counters of the table being copied, cumulative for that table.
struct TableCounters {
    long long attempted = 0;
    long long posted = 0;
    double seekSeconds = 0;               // reading the source and matching fields
    double postSeconds = 0;               // appending and posting destination rows
    std::optional<std::int64_t> lastKey;  // batch tables: the key of the latest row read
};

// One worker of a run with several: what it copies now.
struct WorkerStatus {
    int worker = 0;      // from 1
    std::string table;   // the list entry; empty while it has nothing to copy
    std::string part;    // the part of the table: "keys 1000 to 1999", "null keys", "all rows"
    long long rows = 0;  // rows of that part copied so far
};

// A run with several workers, about ten times a second.
struct RunStatus {
    std::vector<WorkerStatus> workers;
    long long rows = 0;                  // rows attempted in every table so far
    std::optional<long long> totalRows;  // the rows the source's tables hold, where counted
};

class CopyProgress {
public:
    virtual ~CopyProgress() = default;

    // The message list.
    virtual void clearLines() = 0;
    virtual void appendLine(const std::string& line) = 0;

    // A table starts, named by its list entry.
    virtual void tableStarted(const std::string& entry) = 0;
    // The rows the source holds for the table just started, counted before its rows are read;
    // nothing when the count failed (the table is copied all the same).
    virtual void tableSize(std::optional<long long> /*rows*/) {}
    // After each copied row. Called once per row: keep it cheap and format when drawing.
    virtual void rowCopied(const TableCounters& counters) = 0;

    // "Go!" and "Cancel!" enabled states: (false, true) while a table is copied, (true, false)
    // after it.
    virtual void setRunButtons(bool goEnabled, bool cancelEnabled) = 0;

    // Whether "Delete from destination tables" is ticked; read at the start of each table.
    virtual bool deleteFromDestination() const = 0;

    // With several workers: what each copies and the run's rows.
    virtual void runStatus(const RunStatus& /*status*/) {}

    // Each statement the source is about to run, for a verbose log.
    virtual void sourceStatement(const std::string& /*sql*/) {}

    // The run has ended, after its last line: what it did, for the closing summary.
    virtual void runFinished(const RunResult& /*result*/) {}
};

}  // namespace app
