// Renders the converter window during and after a demo run into image files, for the
// documentation.
//   converter-screenshot SOURCE DEST DURING_IMAGE AFTER_IMAGE
// Opens both data sources (each login prompt answered with Esc), chooses Pictera, "Verify after
// copy" and two connections, presses "Go!", saves the window once the last table is between a quarter and
// three quarters copied, and again as it stands when the run has ended. Each picture carries
// the list of the window's controls (app/WindowControls.h), for the test that keeps the
// pictures current.

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <cstdio>

#include "app/WindowControls.h"
#include "app/mfunit.h"

namespace {

// The last table's bar is drawn partly filled.
bool LastTableUnderWay(const TForm1& form) {
    const QProgressBar* bar = form.prgTable;
    const int range = bar->maximum() - bar->minimum();
    return form.Label2->text().endsWith(" images") && range > 0 && bar->value() > range / 4 &&
           bar->value() < range * 3 / 4;
}

bool SavePicture(TForm1& form, const QString& controls, const QString& path) {
    QImage picture = form.grab().toImage();
    picture.setText(app::kControlListKey, controls);
    return picture.save(path);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("converter");
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: converter-screenshot SOURCE DEST DURING_IMAGE AFTER_IMAGE\n");
        return 2;
    }
    TForm1 form;
    const QString controls = app::ControlList(form);  // as the window starts, before the run changes its labels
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
    form.chkVerify->click();
    form.spnConnections->setValue(2);
    form.Button1->click();
    bool during = false;
    while (form.runInProgress()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!during && LastTableUnderWay(form)) during = SavePicture(form, controls, arguments[3]);
    }
    closeLogins.stop();
    QApplication::processEvents();
    if (!during) std::fprintf(stderr, "converter-screenshot: the run ended before the last table was under way\n");
    return during && SavePicture(form, controls, arguments[4]) ? 0 : 1;
}
