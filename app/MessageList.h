#pragma once
// The message list as the operator reads it, five lines high at least: new lines are followed
// unless the operator has scrolled up to read older ones, also while the list changes its height; every line shows its
// whole text on hover and can be read past the list's width; lines can be selected, copied and saved (context menu,
// Ctrl+A, Ctrl+C, and Ctrl+S anywhere in the window).

#include <QObject>
#include <QString>
#include <QStringList>

class QAction;
class QListWidget;

namespace app {

class MessageList : public QObject {
    Q_OBJECT
public:
    explicit MessageList(QListWidget* list);

    void append(const QStringList& lines);
    void clear();
    // The selected lines in list order, each ended by a newline.
    QString selectedText() const;
    // Writes every line, each ended by a newline; false with `error` set when it cannot.
    bool saveTo(const QString& path, QString& error) const;

    QAction* selectAllAction() const { return selectAll_; }
    QAction* copyAction() const { return copy_; }
    QAction* saveAction() const { return save_; }

private:
    QAction* addAction(const QString& text, const QKeySequence& keys, Qt::ShortcutContext context);
    void copySelection() const;
    void askWhereToSave();

    QListWidget* list_;
    bool following_ = true;  // the newest line is in view, and stays so
    QAction* selectAll_;
    QAction* copy_;
    QAction* save_;
};

}  // namespace app
