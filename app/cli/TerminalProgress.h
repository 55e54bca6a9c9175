#pragma once
// The copy run on a terminal or in a pipe: message lines, then the closing summary, on
// standard output (or standard error when standard output carries JSON), and on a terminal a
// live progress line on standard error redrawn at most ten times a second: the table's and the
// run's progress with elapsed time and ETA, then rows posted, both rates, last key; with several
// workers the run's rows with elapsed time and ETA, then what each worker copies.

#include <chrono>
#include <cstdio>
#include <string>

#include "app/engine/CopyProgress.h"
#include "app/progress/RunProgress.h"

namespace app {

class TerminalProgress : public CopyProgress {
public:
    // `lines` receives the message lines and the summary.
    TerminalProgress(bool deleteFirst, bool verbose, std::FILE* lines);
    ~TerminalProgress() override;

    // The run's clock starts here, after the logins.
    void runStarted() { progress_.start(Clock::now()); }

    void clearLines() override {}
    void appendLine(const std::string& line) override;
    void tableStarted(const std::string& entry) override;
    void tableSize(std::optional<long long> rows) override { progress_.tableSize(rows); }
    void rowCopied(const TableCounters& counters) override;
    void setRunButtons(bool goEnabled, bool cancelEnabled) override;
    bool deleteFromDestination() const override { return deleteFirst_; }
    void runStatus(const RunStatus& status) override;
    void sourceStatement(const std::string& sql) override;
    void runFinished(const RunResult& result) override;

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kRedrawInterval{100};

    void drawProgressLine(const std::string& line);
    void clearProgressLine();

    bool deleteFirst_;
    std::FILE* lines_;
    bool verbose_;
    bool live_;  // standard error is a terminal
    bool lineShown_ = false;
    std::string table_;
    RunProgress progress_;
    bool severalWorkers_ = false;
    Clock::time_point lastDrawn_{};
};

}  // namespace app
