// The converter's window program. `converter [--source NAME] [--dest NAME]` starts with the
// data source names already typed in.

#include <QApplication>
#include <QCommandLineParser>
#include <QLineEdit>

#include "app/mfunit.h"
#include "support/Startup.h"

int main(int argc, char* argv[]) {
    InitSupportModules();
    QApplication application(argc, argv);
    QApplication::setApplicationName("converter");

    QCommandLineParser parser;
    parser.setApplicationDescription("MySQL to SQL Server converter");
    parser.addHelpOption();
    const QCommandLineOption source("source", "Source data source name (or SQLite file path).", "NAME");
    const QCommandLineOption dest("dest", "Destination data source name (or SQLite file path).", "NAME");
    parser.addOptions({source, dest});
    parser.process(application);  // --help prints the options and ends; a wrong option ends with status 1

    TForm1 Form1;
    Form1.edtSrc->setText(parser.value(source));
    Form1.edtDest->setText(parser.value(dest));
    Form1.show();
    return QApplication::exec();
}
