// The converter's window program.

#include <QApplication>

#include "Startup.h"
#include "mfunit.h"

int main(int argc, char* argv[]) {
    InitSupportModules();
    QApplication application(argc, argv);
    QApplication::setApplicationName("converter");
    TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
