#pragma once
// The application's standard error report: a message box titled with the application title,
// with an error icon and an OK button, showing the error's message.

#include <string>

class QWidget;

namespace app {

// The message as the report shows it: "." added when its last character comes after "."
// in character order (letters and digits do, ")" and "!" do not).
std::string WithClosingPeriod(const std::string& message);

void ShowErrorBox(QWidget* parent, const std::string& message);

}  // namespace app
