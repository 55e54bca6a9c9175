#pragma once
// The look shared by the converter's windows: Arial 8 point on the button-face colour.

#include <QFont>
#include <QPalette>
#include <QWidget>

namespace app {

inline void ApplyWindowLook(QWidget* window) {
    QFont font("Arial");
    font.setPointSize(8);
    window->setFont(font);
    window->setBackgroundRole(QPalette::Button);
    window->setAutoFillBackground(true);
}

}  // namespace app
