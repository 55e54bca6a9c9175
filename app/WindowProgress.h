#pragma once
// The main window as the copy run's receiver. The run works on a thread of its own and reports
// here; the window's thread takes what was reported on a timer and draws it: new message
// lines, the counters formatted into the labels, the run buttons. Nothing is formatted or
// drawn per row, so painting never holds the copy back. The run's closing summary ends the
// message list.

#include <QTimer>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/CopyProgress.h"

class TForm1;

class WindowProgress : public converter::CopyProgress {
public:
    explicit WindowProgress(TForm1& form);

    // Called on the run's thread.
    void clearLines() override;
    void appendLine(const std::string& line) override;
    void tableStarted(const std::string& entry) override;
    void rowCopied(const converter::TableCounters& counters) override;
    void setRunButtons(bool goEnabled, bool cancelEnabled) override;
    bool deleteFromDestination() const override { return deleteFirst_.load(); }
    void runFinished(const converter::RunResult& result) override;

    // Called on the window's thread.
    void setDeleteFromDestination(bool on) { deleteFirst_.store(on); }
    // Draws on the timer while a run goes on, and once more when it has ended.
    void startDrawing();
    void stopDrawing();

private:
    static constexpr int kDrawIntervalMs = 40;

    // What the run reported since the window last drew.
    struct Reported {
        bool cleared = false;
        std::vector<std::string> lines;
        std::optional<std::string> table;
        std::optional<converter::TableCounters> counters;
        std::optional<std::pair<bool, bool>> buttons;
    };
    void draw();

    TForm1& form_;
    QTimer timer_;
    std::mutex mutex_;
    Reported reported_;
    std::atomic<bool> deleteFirst_{false};
};
