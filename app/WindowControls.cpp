/*
 * Builds a text listing of a window's child widgets, one line each with class name, object name
 * and quoted caption, descending only into group boxes. Captions come from a button's text, a
 * label's text, a group box's title or a line edit's text, and are empty for other widgets. The
 * release string in them is replaced by a fixed marker.
 */
#include "app/WindowControls.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "support/Version.h"

namespace app {
namespace {

QString Caption(const QWidget& control) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(&control)) return label->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(&control)) return box->title();
    if (const auto* field = qobject_cast<const QLineEdit*>(&control)) return field->text();
    return {};
}

void ListControls(const QWidget& parent, QString& list) {
    // Direct children only, so a widget inside any container other than a group box is left out of
    // the list.
    for (const QWidget* control : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QString caption = Caption(*control).replace(support::Version(), "<version>");
        list += QString("%1 %2 \"%3\"\n").arg(control->metaObject()->className(), control->objectName(), caption);
        if (qobject_cast<const QGroupBox*>(control)) ListControls(*control, list);
    }
}

}  // namespace

QString ControlList(const QWidget& window) {
    QString list;
    ListControls(window, list);
    return list;
}

}  // namespace app
