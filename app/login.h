#pragma once
// The database login dialog: asks for the user name and password of one connect.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* owner);

    // Names the connect the credentials are for in the title: "Source: pictera_mysql - Database Login".
    void setDataSource(const QString& role, const QString& name);

    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* edtUserName;
    QLineEdit* edtPassword;
    QPushButton* bbnOK;
    QPushButton* bbnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void bbnOKClick();
};
