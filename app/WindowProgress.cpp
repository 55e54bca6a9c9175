#include "WindowProgress.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "engine/RunTexts.h"
#include "mfunit.h"

namespace {

void ShowText(QLabel* label, const std::string& text) {
    label->setText(QString::fromStdString(text));
    label->resize(label->sizeHint());
}

}  // namespace

WindowProgress::WindowProgress(TForm1& form) : form_(form) {
    timer_.setInterval(kDrawIntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { draw(); });
}

void WindowProgress::clearLines() {
    std::lock_guard lock(mutex_);
    reported_.cleared = true;
    reported_.lines.clear();
}

void WindowProgress::appendLine(const std::string& line) {
    std::lock_guard lock(mutex_);
    reported_.lines.push_back(line);
}

void WindowProgress::tableStarted(const std::string& entry) {
    std::lock_guard lock(mutex_);
    reported_.table = converter::CurrentTableLabel(entry);
}

void WindowProgress::rowCopied(const converter::TableCounters& counters) {
    std::lock_guard lock(mutex_);
    reported_.counters = counters;
}

void WindowProgress::setRunButtons(bool goEnabled, bool cancelEnabled) {
    std::lock_guard lock(mutex_);
    reported_.buttons = {goEnabled, cancelEnabled};
}

void WindowProgress::runFinished(const converter::RunResult& result) {
    const std::vector<std::string> summary = converter::SummaryLines(result);
    std::lock_guard lock(mutex_);
    reported_.lines.insert(reported_.lines.end(), summary.begin(), summary.end());
}

void WindowProgress::startDrawing() { timer_.start(); }

void WindowProgress::stopDrawing() {
    timer_.stop();
    draw();
}

void WindowProgress::draw() {
    Reported reported;
    {
        std::lock_guard lock(mutex_);
        reported = std::exchange(reported_, {});
    }
    if (reported.cleared) form_.ListBox1->clear();
    for (const std::string& line : reported.lines) form_.appendLine(QString::fromStdString(line));
    if (reported.table) ShowText(form_.Label2, *reported.table);
    if (reported.counters) {
        const converter::CounterTexts texts = converter::FormatCounters(*reported.counters);
        ShowText(form_.Label6, texts.posted);
        if (texts.postRate) ShowText(form_.PostTime, *texts.postRate);
        if (texts.seekRate) ShowText(form_.SeekTime, *texts.seekRate);
        if (texts.lastValue) ShowText(form_.Label7, *texts.lastValue);
    }
    if (reported.buttons) {
        form_.Button1->setEnabled(reported.buttons->first);
        form_.Button2->setEnabled(reported.buttons->second);
    }
}
