#pragma once
// A copy-run receiver for tests: records every line, label, button change and source statement.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/CopyProgress.h"

struct RecordingProgress : converter::CopyProgress {
    std::vector<std::string> lines;
    std::map<converter::RunLabel, std::string> labels;
    std::vector<std::pair<bool, bool>> buttons;
    std::vector<std::string> statements;
    bool deleteFirst = false;
    // Called after each label change, e.g. to cancel at a chosen row.
    std::function<void(converter::RunLabel, const std::string&)> onLabel;

    void clearLines() override { lines.clear(); }
    void appendLine(const std::string& line) override { lines.push_back(line); }
    void setLabel(converter::RunLabel label, const std::string& text) override {
        labels[label] = text;
        if (onLabel) onLabel(label, text);
    }
    void setRunButtons(bool go, bool cancel) override { buttons.emplace_back(go, cancel); }
    void repaint() override {}
    void processEvents() override {}
    bool deleteFromDestination() const override { return deleteFirst; }
    void sourceStatement(const std::string& sql) override { statements.push_back(sql); }
};
