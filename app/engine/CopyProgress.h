#pragma once
// What the table copy run reports to, and asks of, whoever drives it: the main window, the
// command-line front end or a test. All calls come from the thread that runs the copy.

#include <string>

namespace converter {

// The labels the run writes, named after the main window's controls.
enum class RunLabel { CurrentTable, Posted, PostRate, SeekRate, LastValue };

class CopyProgress {
public:
    virtual ~CopyProgress() = default;

    // The message list.
    virtual void clearLines() = 0;
    virtual void appendLine(const std::string& line) = 0;

    // A label's new text. Called once per copied row for the row labels: a receiver may show
    // only the latest text at a pace of its own, as long as the latest one is shown in the end.
    virtual void setLabel(RunLabel label, const std::string& text) = 0;

    // "Go!" and "Cancel!" enabled states: (false, true) while a table is copied, (true, false)
    // after it. Also the moment to bring every label up to date.
    virtual void setRunButtons(bool goEnabled, bool cancelEnabled) = 0;

    // Show what was appended so far at once, without handling user input.
    virtual void repaint() = 0;

    // Let pending user input through (once per row): where a cancel request lands.
    virtual void processEvents() = 0;

    // Whether "Delete from destination tables" is ticked; read at the start of each table.
    virtual bool deleteFromDestination() const = 0;

    // Each statement the source query is about to open, for a verbose log.
    virtual void sourceStatement(const std::string& /*sql*/) {}
};

}  // namespace converter
