/*
 * Shows an error as a modal critical message box titled with the application's display name, with
 * its text ended by a period when needed.
 */
#include "app/ErrorBox.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace app {

std::string WithClosingPeriod(const std::string& message) {
    // The unsigned cast makes a trailing UTF-8 byte (128 or more) count as after '.', so "café"
    // also gets a period.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

void ShowErrorBox(QWidget* parent, const std::string& message) {
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                    QString::fromStdString(WithClosingPeriod(message)), QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace app
