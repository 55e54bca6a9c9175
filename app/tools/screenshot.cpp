// Renders the converter window after a demo run into an image file, for the documentation.
//   converter-screenshot SOURCE DEST IMAGE
// Opens both data sources (each login prompt answered with Esc), chooses Pictera, presses
// "Go!" and saves the window as it stands when the run has ended.

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>

#include "mfunit.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("converter");
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: converter-screenshot SOURCE DEST IMAGE\n");
        return 2;
    }
    TForm1 form;
    form.show();

    QTimer closeLogins;
    QObject::connect(&closeLogins, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    closeLogins.start(20);

    form.edtSrc->setText(arguments[1]);
    form.Button3->click();
    form.edtDest->setText(arguments[2]);
    form.Button4->click();
    form.RadioPictera->click();
    form.Button1->click();
    while (form.runInProgress()) QApplication::processEvents(QEventLoop::AllEvents, 20);
    closeLogins.stop();
    form.ListBox1->scrollToBottom();
    QApplication::processEvents();
    return form.grab().save(arguments[3]) ? 0 : 1;
}
