#pragma once
// A copy-run receiver for tests: records every line, table, table size, counter update, button
// change, source statement and the run's closing result, and counts the workers' reports.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/engine/CopyProgress.h"

struct RecordingProgress : app::CopyProgress {
    std::vector<std::string> lines;
    std::vector<std::string> tables;
    std::vector<std::optional<long long>> sizes;
    app::TableCounters counters;  // the latest
    std::vector<std::pair<bool, bool>> buttons;
    std::vector<std::string> statements;
    std::optional<app::RunResult> finished;
    bool deleteFirst = false;
    // Called after each copied row, e.g. to cancel at a chosen row.
    std::function<void(const app::TableCounters&)> onRow;
    // With several workers, called with each report of what they copy.
    std::function<void(const app::RunStatus&)> onStatus;
    int statuses = 0;

    void clearLines() override { lines.clear(); }
    void appendLine(const std::string& line) override { lines.push_back(line); }
    void tableStarted(const std::string& entry) override { tables.push_back(entry); }
    void tableSize(std::optional<long long> rows) override { sizes.push_back(rows); }
    void rowCopied(const app::TableCounters& latest) override {
        counters = latest;
        if (onRow) onRow(latest);
    }
    void setRunButtons(bool go, bool cancel) override { buttons.emplace_back(go, cancel); }
    bool deleteFromDestination() const override { return deleteFirst; }
    void runStatus(const app::RunStatus& status) override {
        ++statuses;
        if (onStatus) onStatus(status);
    }
    void sourceStatement(const std::string& sql) override { statements.push_back(sql); }
    void runFinished(const app::RunResult& result) override { finished = result; }
};
