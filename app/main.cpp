// The converter's window program. `converter [--source NAME] [--dest NAME]` starts with the
// data source names already typed in.

#include <QApplication>
#include <QLineEdit>

#include "Startup.h"
#include "mfunit.h"

namespace {

void TypeDataSourceNames(const QStringList& arguments, TForm1& form) {
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == "--source") form.edtSrc->setText(arguments[i + 1]);
        if (arguments[i] == "--dest") form.edtDest->setText(arguments[i + 1]);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    InitSupportModules();
    QApplication application(argc, argv);
    QApplication::setApplicationName("converter");
    TForm1 Form1;
    TypeDataSourceNames(QApplication::arguments(), Form1);
    Form1.show();
    return QApplication::exec();
}
