// The converter's window program. `converter [--source NAME] [--dest NAME]` starts with the
// data source names already typed in.

#include <QApplication>
#include <QCommandLineParser>
#include <QLineEdit>
#include <clocale>

#include "app/mfunit.h"
#include "support/Startup.h"
#include "support/Version.h"

int main(int argc, char* argv[]) {
    InitSupportModules();
    QApplication application(argc, argv);
    // Qt takes the user's locale for the C library too; numbers travel to and from the servers
    // as text with a decimal point whatever the user's language.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("converter");
    QApplication::setApplicationVersion(support::Version());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "MySQL to SQL Server converter: the window that copies the tables of a Pictera or Norvak\n"
        "database from one ODBC data source to another, with live counts, Cancel, an optional\n"
        "emptying of each destination table and an optional verify after each table. It starts\n"
        "with the data source names given here typed in; converter-cli runs the same copy without\n"
        "a window.");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption source("source", "Source data source name (or SQLite file path).", "NAME");
    const QCommandLineOption dest("dest", "Destination data source name (or SQLite file path).", "NAME");
    parser.addOptions({source, dest});
    parser.process(application);  // --help and --version print and end; a wrong option ends with status 1

    TForm1 Form1;
    Form1.edtSrc->setText(parser.value(source));
    Form1.edtDest->setText(parser.value(dest));
    Form1.show();
    return QApplication::exec();
}
