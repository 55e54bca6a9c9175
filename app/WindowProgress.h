#pragma once
// The main window as the copy run's receiver. The run reports once per row; the window lets
// user input through at most every few dozen milliseconds and shows the labels' latest texts
// at most about 25 times a second, so painting never holds the copy back. Every label shows
// its latest text at the end of each table and of the run.

#include <array>
#include <chrono>
#include <string>

#include "engine/CopyProgress.h"

class QLabel;
class TForm1;

class WindowProgress : public converter::CopyProgress {
public:
    explicit WindowProgress(TForm1& form);

    void clearLines() override;
    void appendLine(const std::string& line) override;
    void setLabel(converter::RunLabel label, const std::string& text) override;
    void setRunButtons(bool goEnabled, bool cancelEnabled) override;
    void repaint() override;
    void processEvents() override;
    bool deleteFromDestination() const override;

    // Puts every label's latest text on screen.
    void flushLabels();

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kEventInterval{30};
    static constexpr std::chrono::milliseconds kLabelInterval{40};
    static constexpr std::size_t kLabelCount = 5;

    QLabel* labelControl(std::size_t index) const;

    TForm1& form_;
    std::array<std::string, kLabelCount> latest_;
    std::array<bool, kLabelCount> changed_{};
    Clock::time_point lastEvents_{};
    Clock::time_point lastLabels_{};
};
