/*
 * Carries progress from the copy thread to the window. Each CopyProgress callback only records
 * what it was told into reported_ and progress_ under mutex_. draw runs on the window's thread
 * every 40 ms while the timer runs, takes that record out and updates the form's widgets.
 * runStarted starts the run clock and the timer; runEnded stops the timer, finishes the clock and
 * draws once more so the final state shows.
 */
#include "app/WindowProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <cmath>

#include "app/MessageList.h"
#include "app/mfunit.h"
#include "app/progress/ProgressTexts.h"

namespace app {

namespace {

using Clock = app::RunProgress::Clock;

constexpr int kBarSteps = 1000;

void ShowText(QLabel* label, const std::string& text) { label->setText(QString::fromStdString(text)); }

// A share of nothing known is shown as a busy bar.
void ShowShare(QProgressBar* bar, std::optional<double> fraction) {
    if (!fraction) {
        // A 0 to 0 range makes QProgressBar show a busy indicator instead of a share.
        bar->setRange(0, 0);
        return;
    }
    bar->setRange(0, kBarSteps);
    // A fraction of 0.4567 becomes 457 of the 1000 steps, rounded to nearest.
    bar->setValue(static_cast<int>(std::lround(*fraction * kBarSteps)));
}

}  // namespace

WindowProgress::WindowProgress(TForm1& form) : form_(form) {
    timer_.setInterval(kDrawIntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { draw(); });
}

void WindowProgress::clearLines() {
    std::lock_guard lock(mutex_);
    // The flag makes the next draw empty the list before adding lines, so lines appended after the
    // clear within the same interval still show.
    reported_.cleared = true;
    reported_.lines.clear();
}

void WindowProgress::appendLine(const std::string& line) {
    std::lock_guard lock(mutex_);
    reported_.lines.push_back(line);
}

void WindowProgress::tableStarted(const std::string& entry) {
    std::lock_guard lock(mutex_);
    reported_.table = app::CurrentTableLabel(entry);
    progress_.tableStarted(Clock::now());
}

void WindowProgress::tableSize(std::optional<long long> rows) {
    std::lock_guard lock(mutex_);
    progress_.tableSize(rows);
}

void WindowProgress::rowCopied(const app::TableCounters& counters) {
    std::lock_guard lock(mutex_);
    reported_.counters = counters;
    // The table's share counts attempted rows, so refused rows move the bar as well as posted
    // ones.
    progress_.rowsDone(counters.attempted);
}

void WindowProgress::setRunButtons(bool goEnabled, bool cancelEnabled) {
    std::lock_guard lock(mutex_);
    reported_.buttons = {goEnabled, cancelEnabled};
    // A disabled cancel button is taken as the end of the current table.
    if (!cancelEnabled) progress_.tableEnded();
}

void WindowProgress::runStatus(const app::RunStatus& status) {
    std::lock_guard lock(mutex_);
    reported_.status = status;
    progress_.runRows(status.rows, status.totalRows);
}

void WindowProgress::runFinished(const app::RunResult& result) {
    // Formatted before locking so the run's thread holds mutex_ only for the insert.
    const std::vector<std::string> summary = app::SummaryLines(result);
    std::lock_guard lock(mutex_);
    reported_.lines.insert(reported_.lines.end(), summary.begin(), summary.end());
}

void WindowProgress::runStarted() {
    {
        // The lock is released before touching widgets and before draw, which locks the same
        // non-recursive mutex again.
        std::lock_guard lock(mutex_);
        progress_.start(Clock::now());
    }
    form_.lblWorkers->clear();
    form_.lblWorkers->hide();
    draw();
    timer_.start();
}

void WindowProgress::runEnded() {
    timer_.stop();
    {
        std::lock_guard lock(mutex_);
        progress_.finish(Clock::now());
    }
    draw();
}

void WindowProgress::draw() {
    Reported reported;
    app::RunProgress progress;
    {
        std::lock_guard lock(mutex_);
        // exchange leaves reported_ empty so each report is drawn once; progress_ is copied
        // instead, since its clock-based figures are redrawn on every tick.
        reported = std::exchange(reported_, {});
        progress = progress_;
    }
    // Cleared before appending, so lines gathered after a clear survive it.
    if (reported.cleared) form_.messages_->clear();
    QStringList lines;
    for (const std::string& line : reported.lines) lines << QString::fromStdString(line);
    form_.messages_->append(lines);
    if (reported.table) ShowText(form_.Label2, *reported.table);
    if (reported.counters) {
        const app::CounterTexts texts = app::FormatCounters(*reported.counters);
        ShowText(form_.Label6, texts.posted);
        if (texts.postRate) ShowText(form_.PostTime, *texts.postRate);
        if (texts.seekRate) ShowText(form_.SeekTime, *texts.seekRate);
        if (texts.lastValue) ShowText(form_.Label7, *texts.lastValue);
    }
    if (reported.status) {
        QStringList workers;
        for (const app::WorkerStatus& worker : reported.status->workers)
            workers << QString::fromStdString(app::WorkerText(worker));
        form_.lblWorkers->setText(workers.join('\n'));
        // Hidden when the status lists no workers.
        form_.lblWorkers->setVisible(!workers.isEmpty());
    }
    if (reported.buttons) {
        form_.Button1->setEnabled(reported.buttons->first);
        form_.Button2->setEnabled(reported.buttons->second);
    }
    drawProgress(progress);
}

void WindowProgress::drawProgress(const app::RunProgress& progress) {
    const auto now = Clock::now();
    ShowShare(form_.prgTable, progress.table(now).fraction);
    ShowText(form_.lblTableFigures, app::TableFiguresText(progress, now));
    ShowShare(form_.prgRun, progress.run(now).fraction);
    ShowText(form_.lblRunFigures, app::RunFiguresText(progress, now));
}

}  // namespace app
