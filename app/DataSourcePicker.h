#pragma once
// The button beside a data source field: a menu of the data sources the ODBC driver manager
// knows, read afresh each time it opens, and "Browse…" for a SQLite database file. The choice
// is typed into the field; opening it is left to the field's "Open".

#include <QToolButton>

class QLineEdit;
class QMenu;

namespace app {

class DataSourcePicker : public QToolButton {
    Q_OBJECT
public:
    DataSourcePicker(QLineEdit* field, QWidget* parent);

    // The menu as it is about to be shown: one entry per data source, then "Browse…".
    void fillMenu();

private:
    void browse();

    QLineEdit* field_;
    QMenu* menu_;
};

}  // namespace app
