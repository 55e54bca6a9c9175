#include "WindowProgress.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "mfunit.h"

WindowProgress::WindowProgress(TForm1& form) : form_(form) {}

void WindowProgress::clearLines() { form_.ListBox1->clear(); }

void WindowProgress::appendLine(const std::string& line) { form_.appendLine(QString::fromStdString(line)); }

void WindowProgress::setLabel(converter::RunLabel label, const std::string& text) {
    const auto index = static_cast<std::size_t>(label);
    latest_[index] = text;
    changed_[index] = true;
}

void WindowProgress::setRunButtons(bool goEnabled, bool cancelEnabled) {
    flushLabels();
    form_.Button1->setEnabled(goEnabled);
    form_.Button2->setEnabled(cancelEnabled);
}

void WindowProgress::repaint() {
    flushLabels();
    form_.repaint();
}

void WindowProgress::processEvents() {
    const auto now = Clock::now();
    if (now - lastEvents_ < kEventInterval) return;
    lastEvents_ = now;
    if (lastEvents_ - lastLabels_ >= kLabelInterval) {
        flushLabels();
        lastLabels_ = lastEvents_;
    }
    QCoreApplication::processEvents();
}

bool WindowProgress::deleteFromDestination() const { return form_.CheckBox1->isChecked(); }

void WindowProgress::flushLabels() {
    for (std::size_t index = 0; index < kLabelCount; ++index) {
        if (!changed_[index]) continue;
        changed_[index] = false;
        QLabel* label = labelControl(index);
        label->setText(QString::fromStdString(latest_[index]));
        label->resize(label->sizeHint());
    }
}

QLabel* WindowProgress::labelControl(std::size_t index) const {
    using converter::RunLabel;
    switch (static_cast<RunLabel>(index)) {
        case RunLabel::CurrentTable: return form_.Label2;
        case RunLabel::Posted: return form_.Label6;
        case RunLabel::PostRate: return form_.PostTime;
        case RunLabel::SeekRate: return form_.SeekTime;
        case RunLabel::LastValue: return form_.Label7;
    }
    return form_.Label2;
}
