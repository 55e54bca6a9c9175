/*
 * A tool button whose drop-down menu is rebuilt on every opening: one entry per name from
 * dbaccess::Connection::KnownDataSources, a disabled placeholder when there are none, then a
 * Browse entry that opens a file dialog. Each choice only writes text into the line edit given to
 * the constructor, which the button keeps for its whole life.
 */
#include "app/DataSourcePicker.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>

#include "dbaccess/Connection.h"

namespace app {

DataSourcePicker::DataSourcePicker(QLineEdit* field, QWidget* parent)
    : QToolButton(parent), field_(field), menu_(new QMenu(this)) {
    setText("…");
    setToolTip("Choose a data source, or a SQLite database file");
    setPopupMode(QToolButton::InstantPopup);
    setMenu(menu_);
    // Room for the text beside the menu's arrow, which the style draws over the button's corner.
    setMinimumWidth(sizeHint().width() + style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, this));
    // Filling on aboutToShow rather than once here lets a data source defined while the window is
    // open appear the next time the menu opens.
    connect(menu_, &QMenu::aboutToShow, this, &DataSourcePicker::fillMenu);
}

void DataSourcePicker::fillMenu() {
    // Cleared first because fillMenu runs on every opening, and entries would otherwise pile up as
    // duplicates.
    menu_->clear();
    const std::vector<std::string> names = dbaccess::Connection::KnownDataSources();
    for (const std::string& name : names) {
        const QString text = QString::fromStdString(name);
        // The lambda captures its own copy of the text, and field_ as context ends the connection
        // if the field is destroyed.
        menu_->addAction(text, field_, [this, text] { field_->setText(text); });
    }
    if (names.empty()) menu_->addAction("No data sources defined")->setEnabled(false);
    menu_->addSeparator();
    menu_->addAction("Browse…", this, &DataSourcePicker::browse);
}

void DataSourcePicker::browse() {
    // The dialog starts in the folder of the current text; a plain data source name has no folder
    // and resolves against the current directory.
    const QString path =
        QFileDialog::getOpenFileName(window(), "SQLite database", QFileInfo(field_->text()).absolutePath(),
                                     "SQLite databases (*.db *.db3 *.sqlite *.sqlite3);;All files (*)");
    // Cancelling the dialog gives an empty path, which leaves the field as it was.
    if (!path.isEmpty()) field_->setText(path);
}

}  // namespace app
