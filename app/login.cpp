/*
 * Builds a fixed-layout login dialog with a user name field and a masked password field. OK
 * accepts it only when a user name is given, and Cancel rejects it. setDataSource puts the role
 * and name of the data source into the title, and showEvent centers the dialog on its screen each
 * time it is shown.
 */
#include "app/login.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "app/WindowLook.h"

namespace {

const QString kTitle = "Database Login";

}  // namespace

TfrmLogin::TfrmLogin(QWidget* owner)
    : QDialog(owner),
      Label1(new QLabel("Login", this)),
      Label2(new QLabel("Password", this)),
      edtUserName(new QLineEdit(this)),
      edtPassword(new QLineEdit(this)),
      bbnOK(new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), "&OK", this)),
      bbnCancel(new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), "&Cancel", this)) {
    setObjectName("frmLogin");
    setWindowTitle(kTitle);
    app::ApplyWindowLook(this);
    // The size is fixed because every child is placed by absolute geometry.
    setFixedSize(228, 119);

    Label1->setGeometry(48, 20, 26, 14);
    Label2->setGeometry(24, 44, 50, 14);
    for (QLabel* label : {Label1, Label2}) label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    edtUserName->setGeometry(80, 17, 121, 22);
    edtPassword->setGeometry(80, 41, 121, 22);
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setStyleSheet("lineedit-password-character: 42");  // "*"
    bbnOK->setGeometry(56, 76, 75, 29);
    bbnCancel->setGeometry(141, 76, 75, 29);
    // OK is the default button, so Enter goes through bbnOKClick; Cancel is kept from taking Enter
    // when it has focus.
    bbnOK->setDefault(true);
    bbnCancel->setAutoDefault(false);
    setTabOrder(edtUserName, edtPassword);
    setTabOrder(edtPassword, bbnOK);
    setTabOrder(bbnOK, bbnCancel);

    connect(bbnOK, &QPushButton::clicked, this, &TfrmLogin::bbnOKClick);
    connect(bbnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmLogin::setDataSource(const QString& role, const QString& name) {
    // Role "Source" and name "main" give the title "Source: main - Database Login".
    setWindowTitle(role + ": " + name + " - " + kTitle);
}

void TfrmLogin::showEvent(QShowEvent* event) {
    // The dialog is centered on the screen's available area, without the taskbar, and left where
    // it is if there is no screen.
    if (const QScreen* where = screen()) move(where->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TfrmLogin::bbnOKClick() {
    // Only the user name is checked, so an empty password is accepted; after the message the
    // dialog stays open.
    if (edtUserName->text().isEmpty()) {
        QMessageBox(QMessageBox::Critical, "Error", "Please enter a user name.", QMessageBox::Ok, this).exec();
        return;
    }
    accept();
}
