/*
 * Wraps an existing QListWidget as a log. Lines become items sized to their text, and the view
 * follows the bottom unless the operator scrolled up. That follow state is set by the scroll bar's
 * value changes and acted on by its range changes. Copy and save both turn items back into
 * newline-ended text through Joined.
 */
#include "app/MessageList.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QListWidget>
#include <QSaveFile>
#include <QScrollBar>

#include "app/ErrorBox.h"

namespace app {

namespace {

constexpr int kLineHeight = 14;
constexpr int kMinimumLines = 5;

// An empty selection gives an empty string rather than a lone newline, which lets copySelection
// skip the clipboard; ["a","b"] becomes "a\nb\n".
QString Joined(const QStringList& lines) { return lines.isEmpty() ? QString() : lines.join('\n') + '\n'; }

}  // namespace

MessageList::MessageList(QListWidget* list)
    : QObject(list),
      list_(list),
      selectAll_(addAction("Select all", QKeySequence::SelectAll, Qt::WidgetShortcut)),
      copy_(addAction("Copy", QKeySequence::Copy, Qt::WidgetShortcut)),
      save_(addAction("Save log…", QKeySequence::Save, Qt::WindowShortcut)) {
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setTextElideMode(Qt::ElideNone);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Five lines of 14 pixels plus the frame on both edges: with a 1-pixel frame, 72 pixels.
    list_->setMinimumHeight(kMinimumLines * kLineHeight + 2 * list_->frameWidth());
    const QScrollBar* scroll = list_->verticalScrollBar();
    // Following is true only while the bar sits at its maximum; scrolling up turns it off, and
    // returning to the bottom turns it on again.
    connect(scroll, &QScrollBar::valueChanged, this,
            [this, scroll](int value) { following_ = value == scroll->maximum(); });
    // Adding items or resizing the list changes the range without moving the value, so this keeps
    // the newest line in view when the bar was at the bottom before.
    connect(scroll, &QScrollBar::rangeChanged, this, [this] {
        if (following_) list_->scrollToBottom();
    });
    connect(selectAll_, &QAction::triggered, list_, &QListWidget::selectAll);
    connect(copy_, &QAction::triggered, this, &MessageList::copySelection);
    connect(save_, &QAction::triggered, this, &MessageList::askWhereToSave);
}

QAction* MessageList::addAction(const QString& text, const QKeySequence& keys, Qt::ShortcutContext context) {
    auto* action = new QAction(text, list_);
    action->setShortcut(keys);
    action->setShortcutContext(context);
    list_->addAction(action);
    return action;
}

void MessageList::append(const QStringList& lines) {
    if (lines.isEmpty()) return;
    const QFontMetrics metrics(list_->font());
    for (const QString& line : lines) {
        auto* item = new QListWidgetItem(line);
        // As wide as its text, so a long line scrolls into view instead of being cut.
        item->setSizeHint(QSize(metrics.horizontalAdvance(line) + 2 * metrics.averageCharWidth(), kLineHeight));
        item->setToolTip(line);
        list_->addItem(item);
    }
    if (following_) list_->scrollToBottom();
}

void MessageList::clear() {
    list_->clear();
    // An emptied list has nothing scrolled away, so it counts as followed again.
    following_ = true;
}

QString MessageList::selectedText() const {
    QStringList lines;
    for (int row = 0; row < list_->count(); ++row)
        if (const QListWidgetItem* item = list_->item(row); item->isSelected()) lines << item->text();
    return Joined(lines);
}

bool MessageList::saveTo(const QString& path, QString& error) const {
    QStringList lines;
    for (int row = 0; row < list_->count(); ++row) lines << list_->item(row)->text();
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an earlier file at path as it was.
    if (file.open(QIODevice::WriteOnly | QIODevice::Text) && file.write(Joined(lines).toUtf8()) >= 0 && file.commit())
        return true;
    error = "Cannot save the log to " + path + ": " + file.errorString();
    return false;
}

void MessageList::copySelection() const {
    if (const QString text = selectedText(); !text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

void MessageList::askWhereToSave() {
    const QString path = QFileDialog::getSaveFileName(list_->window(), "Save log", "converter-log.txt",
                                                      "Text files (*.txt);;All files (*)");
    if (path.isEmpty()) return;
    QString error;
    if (!saveTo(path, error)) ShowErrorBox(list_->window(), error.toStdString());
}

}  // namespace app
