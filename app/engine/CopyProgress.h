#pragma once
// What the table copy run reports to, and asks of, whoever drives it: the main window, the
// command-line front end or a test. All calls come from the thread that runs the copy; a
// receiver that shows them on another thread hands them over itself.

#include <cstdint>
#include <optional>
#include <string>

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

    // Each statement the source is about to run, for a verbose log.
    virtual void sourceStatement(const std::string& /*sql*/) {}

    // The run has ended, after its last line: what it did, for the closing summary.
    virtual void runFinished(const RunResult& /*result*/) {}
};

}  // namespace app
