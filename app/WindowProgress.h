#pragma once
// The main window as the copy run's receiver. The run works on a thread of its own and reports
// here; the window's thread takes what was reported on a timer and draws it: new message
// lines, the counters formatted into the labels, the progress bars with their figures, the run
// buttons, with several connections a line for each. Nothing is formatted or drawn per row, so painting never holds the
// copy back. The run's closing summary ends the message list.

#include <QTimer>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/engine/CopyProgress.h"
#include "app/progress/RunProgress.h"

class TForm1;

namespace app {

class WindowProgress : public app::CopyProgress {
public:
    explicit WindowProgress(TForm1& form);

    // Called on the run's thread.
    void clearLines() override;
    void appendLine(const std::string& line) override;
    void tableStarted(const std::string& entry) override;
    void tableSize(std::optional<long long> rows) override;
    void rowCopied(const app::TableCounters& counters) override;
    void setRunButtons(bool goEnabled, bool cancelEnabled) override;
    void runStatus(const app::RunStatus& status) override;
    bool deleteFromDestination() const override { return deleteFirst_.load(); }
    void runFinished(const app::RunResult& result) override;

    // Called on the window's thread.
    void setDeleteFromDestination(bool on) { deleteFirst_.store(on); }
    // The run's clock starts and the window draws on the timer until the run has ended, then
    // once more.
    void runStarted();
    void runEnded();

private:
    static constexpr int kDrawIntervalMs = 40;

    // What the run reported since the window last drew.
    struct Reported {
        bool cleared = false;
        std::vector<std::string> lines;
        std::optional<std::string> table;
        std::optional<app::TableCounters> counters;
        std::optional<std::pair<bool, bool>> buttons;
        std::optional<app::RunStatus> status;
    };
    void draw();
    void drawProgress(const app::RunProgress& progress);

    TForm1& form_;
    QTimer timer_;
    std::mutex mutex_;
    Reported reported_;
    app::RunProgress progress_;  // guarded by mutex_
    std::atomic<bool> deleteFirst_{false};
};

}  // namespace app
