// The main window and the login dialog under the offscreen platform.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>

#include "app/DataSourcePicker.h"
#include "app/ErrorBox.h"
#include "app/MessageList.h"
#include "app/ScreenPlacement.h"
#include "app/engine/RunTexts.h"
#include "app/engine/TableLists.h"
#include "app/login.h"
#include "app/mfunit.h"
#include "tests/common/TestDatabase.h"

namespace {

// Creates the single QApplication that every widget in this program needs, before the first test
// runs, and destroys it after the last. The argc and argv are static because QApplication keeps
// references to them, and they must stay valid for as long as the application object exists.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "app_window_test";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { application_.reset(); }

private:
    std::unique_ptr<QApplication> application_;
};
// Registering at static initialization puts the environment in place before RUN_ALL_TESTS starts.
// gtest takes ownership of the environment and deletes it.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Runs `action` on the next modal window of kind W once it is shown.
template <class W>
void WhenModal(std::function<void(W*)> action) {
    // A modal window's exec() blocks the code that opened it, so the action cannot follow the
    // click that shows the window. Instead, a timer polls every 5 ms from inside the window's own
    // event loop, so arm it before that click. The timer stops before the action runs, so a nested
    // event loop started by the action (a message box, say) cannot run the action a second time on
    // the same window. A timer whose window never appears keeps polling and will act on the next
    // window of that kind.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* window = qobject_cast<W*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(window);
        }
    });
    timer->start();
}

// Escape closes the login dialog without typed credentials. As the MariaDB test below shows, the
// open still goes ahead, using the data source's own credentials.
void EscapeNextLogin() {
    WhenModal<TfrmLogin>([](TfrmLogin* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
}

// The text stays empty when no box appeared, which the tests check with isEmpty.
struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Records the next message box and closes it.
void RecordNextBox(ShownBox& shown) {
    // The box is recorded by reference, so `shown` must still exist when the box appears. Every
    // caller keeps it on the test's stack for the whole test.
    WhenModal<QMessageBox>([&shown](QMessageBox* box) {
        shown = {box->windowTitle(), box->text(), box->icon()};
        box->accept();
    });
}

// Answers the next file dialog with `path`.
void ChooseInNextFileDialog(const std::string& path) {
    // The path is copied into the lambda because this function returns before the dialog shows, so
    // a reference to the caller's string could no longer be relied on.
    WhenModal<QFileDialog>([path](QFileDialog* dialog) {
        dialog->selectFile(QString::fromStdString(path));
        static_cast<QDialog*>(dialog)->accept();
    });
}

// Every line of the message list in order, including lines scrolled out of view, unlike
// VisibleLines.
QStringList Lines(const TForm1& form) {
    QStringList lines;
    for (int i = 0; i < form.ListBox1->count(); ++i) lines << form.ListBox1->item(i)->text();
    return lines;
}

// Escape is armed before the click because the click blocks inside the login dialog's exec() until
// that dialog closes.
void Open(QPushButton* button, QLineEdit* edit, const std::string& dataSource) {
    edit->setText(QString::fromStdString(dataSource));
    EscapeNextLogin();
    button->click();
}

// The five run labels in a fixed order: current table, rows posted, post rate, seek rate, last
// value. That order matches kLabelsOfNoRun, which holds their texts before any run.
QStringList RunLabels(const TForm1& form) {
    return {form.Label2->text(), form.Label6->text(), form.PostTime->text(), form.SeekTime->text(),
            form.Label7->text()};
}
const QStringList kLabelsOfNoRun{"Current Table:", "0 rows posted", "Post Rate", "Seek Rate", "Last val:"};

// The lines of the list that the operator sees.
QStringList VisibleLines(const QListWidget& list) {
    QStringList lines;
    for (int row = 0; row < list.count(); ++row)
        if (list.viewport()->rect().contains(list.visualItemRect(list.item(row)))) lines << list.item(row)->text();
    return lines;
}

}  // namespace

// Each pair is a message and what the box shows. A period is added only after a final letter or
// digit, so "code 42" gains one, while ".", "!" and ")" endings are kept as they are. An empty
// message stays empty.
TEST(ErrorBox, APeriodIsAddedAfterLettersAndDigitsOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"Table not found", "Table not found."},
        {"code 42", "code 42."},
        {"done.", "done."},
        {"failed!", "failed!"},
        {"(see log)", "(see log)"},
        {"", ""},
    };
    for (const auto& [message, shown] : cases) EXPECT_EQ(app::WithClosingPeriod(message), shown) << message;
}

// A databaseType of -1 means that no type radio button has been chosen yet. Go (Button1) and
// Cancel (Button2) both start disabled.
TEST(MainWindow, StartsWithNoTypeNoRunAndTheWindowsLook) {
    TForm1 form;
    EXPECT_EQ(form.windowTitle(), "MySQL to SQL Server converter");
    EXPECT_EQ(form.font().family(), "Arial");
    EXPECT_EQ(form.font().pointSize(), 8);
    EXPECT_EQ(form.databaseType(), -1);
    EXPECT_FALSE(form.Button1->isEnabled());
    EXPECT_FALSE(form.Button2->isEnabled());
    EXPECT_FALSE(form.CheckBox1->isChecked());
    EXPECT_EQ(RunLabels(form), kLabelsOfNoRun);
}

// Every control of the window that sits directly on `parent`.
std::vector<QWidget*> ControlsOn(const TForm1& form, const QWidget* parent) {
    // The controls are listed by hand, so a control added to the window is checked for layout only
    // once it is added here.
    const std::vector<QWidget*> all{form.RadioGroup1,   form.RadioPictera,    form.RadioNorvak,    form.GroupBox1,
                                    form.Label1,        form.edtSrc,          form.btnSrcPick,     form.Button3,
                                    form.GroupBox2,     form.Label3,          form.edtDest,        form.btnDestPick,
                                    form.Button4,       form.Label5,          form.ListBox1,       form.lblTableBar,
                                    form.prgTable,      form.lblTableFigures, form.lblRunBar,      form.prgRun,
                                    form.lblRunFigures, form.Button1,         form.Button2,        form.Label2,
                                    form.Label6,        form.PostTime,        form.SeekTime,       form.Label7,
                                    form.CheckBox1,     form.chkVerify,       form.lblConnections, form.spnConnections};
    std::vector<QWidget*> on;
    std::copy_if(all.begin(), all.end(), std::back_inserter(on),
                 [&](QWidget* w) { return w->parentWidget() == parent; });
    return on;
}

// On the window and inside each box: every control visible, inside its parent's contents (a
// box's title excluded) and clear of its neighbours; when `whole`, at least as large as it needs.
void ExpectNothingOverlaps(const TForm1& form, bool whole = true) {
    for (const QWidget* parent :
         {static_cast<const QWidget*>(&form), static_cast<const QWidget*>(form.RadioGroup1),
          static_cast<const QWidget*>(form.GroupBox1), static_cast<const QWidget*>(form.GroupBox2)}) {
        const std::vector<QWidget*> controls = ControlsOn(form, parent);
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const QWidget* control = controls[i];
            // Each control's class, object name and geometry are put together, so a failure
            // message says which control broke the rule.
            const std::string name = control->metaObject()->className() + (" " + control->objectName().toStdString()) +
                                     " " + QDebug::toString(control->geometry()).toStdString();
            EXPECT_TRUE(control->isVisible()) << name;
            EXPECT_TRUE(parent->contentsRect().contains(control->geometry()))
                << name << " in " << QDebug::toString(parent->contentsRect()).toStdString();
            if (whole) {
                EXPECT_GE(control->width(), control->minimumSizeHint().width()) << name;
                EXPECT_GE(control->height(), control->minimumSizeHint().height()) << name;
            }
            for (std::size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(control->geometry().intersects(controls[j]->geometry()))
                    << name << " and " << QDebug::toString(controls[j]->geometry()).toStdString();
        }
    }
}

TEST(MainWindowLayout, AtItsMinimumSizeNothingOverlapsAndTheRunsTextsAreWhole) {
    TForm1 form;
    form.show();
    form.resize(form.minimumSize());
    QApplication::processEvents();
    // Resizing to minimumSize must land exactly on minimumSizeHint, so the smallest window is the
    // one the layout asks for.
    ASSERT_EQ(form.size(), form.minimumSizeHint());
    // The widest texts a run produces: a long table name, a seven-digit count, a rate over 30
    // seconds of a day, a nine-digit last value and both progress figures with their elapsed times
    // and ETAs.
    for (auto [label, text] : {std::pair{form.Label2, app::CurrentTableLabel("dev_statuses")},
                               {form.Label6, app::PostedLabel(1234567)},
                               {form.PostTime, app::PostRateLabel(1234567, 30 / 86400.0)},
                               {form.Label7, app::LastValueLabel("123456789")},
                               {form.lblTableFigures, std::string("1234567 of 2345678 rows, 12:34 elapsed, ETA 23:45")},
                               {form.lblRunFigures, std::string("table 9 of 9, 1:23:45 elapsed, ETA 1:02:03")}})
        label->setText(QString::fromStdString(text));
    // The events are processed so the layout takes in the new texts before any geometry is read.
    QApplication::processEvents();
    ExpectNothingOverlaps(form);
    // At the minimum size, each run label must be at least as wide as its text needs, so no figure
    // is cut.
    for (const QLabel* label :
         {form.Label2, form.Label6, form.PostTime, form.Label7, form.lblTableFigures, form.lblRunFigures})
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();

    // 1280 x 800 pixels at 150 %: the smallest window fits with its frame and a panel.
    const QSize scaled = form.minimumSize() * 1.5;
    // The minimum size times 1.5 is in physical pixels on a 1280 by 800 screen. That leaves 50
    // pixels across and 100 down for the window frame and a panel.
    EXPECT_LE(scaled.width(), 1280 - 50);
    EXPECT_LE(scaled.height(), 800 - 100);

    // A text longer than any the run gives is cut rather than moving the window's edges.
    const QSize smallest = form.minimumSize();
    // Each label gets 300 characters, far longer than any run text. The window's minimum size and
    // actual size must not change; the labels must cut the text instead.
    for (QLabel* label : {form.Label2, form.Label6, form.PostTime, form.SeekTime, form.Label7, form.lblTableFigures,
                          form.lblRunFigures})
        label->setText(QString("x").repeated(300));
    QApplication::processEvents();
    EXPECT_EQ(form.minimumSize(), smallest);
    EXPECT_EQ(form.size(), smallest);
    // whole is false here because the overlong labels are now narrower than their own size hints,
    // which is the intended result.
    ExpectNothingOverlaps(form, false);
}

TEST(MainWindowLayout, TheFieldsAndTheListGrowWithTheWindowAndTheRestKeepsItsSize) {
    TForm1 form;
    form.show();
    form.resize(form.minimumSize());
    QApplication::processEvents();
    // Sizes are taken at the minimum size so that growth can be measured against them after the
    // resize.
    const QSize source = form.edtSrc->size(), destination = form.edtDest->size(), list = form.ListBox1->size();
    const QSize go = form.Button1->size();

    form.resize(form.minimumSize() + QSize(400, 300));
    QApplication::processEvents();
    // Each field must take at least 150 of the 400 extra pixels of width, and its height stays the
    // same.
    EXPECT_GE(form.edtSrc->width(), source.width() + 150);
    EXPECT_GE(form.edtDest->width(), destination.width() + 150);
    EXPECT_EQ(form.edtSrc->height(), source.height());
    // The list takes all of the extra width and height, 400 by 300, while the Go button keeps its
    // size.
    EXPECT_EQ(form.ListBox1->size(), list + QSize(400, 300));
    EXPECT_EQ(form.Button1->size(), go);
    ExpectNothingOverlaps(form);
}

TEST(MainWindowLayout, TheWindowStartsWholeOnAScreenOf1280By800At150Percent) {
    TForm1 form;
    // 1280 by 800 at 150 % gives about 853 by 533 logical pixels. The frame adds 16 pixels across
    // and 40 down for the borders and title bar.
    const QRect screen(0, 0, 853, 533);  // logical pixels
    const QSize frame(16, 40);
    // Three cases: the whole screen, a 30-pixel panel at the bottom, and a 30-pixel panel at the
    // top. A 518 by 409 window placed at 283, 212 would need 212 + 409 + 40 = 661 of 533 rows, so
    // PlaceOnScreen must move it, shrink it, or both. The result, frame included, must lie inside
    // the available area and be no smaller than the minimum size hint.
    for (const QRect& available : {screen, screen.adjusted(0, 0, 0, -30), screen.adjusted(0, 30, 0, 0)}) {
        const QRect place = app::PlaceOnScreen(form.sizeHint(), QPoint(283, 212), available);
        EXPECT_TRUE(available.contains(QRect(place.topLeft(), place.size() + frame)))
            << QDebug::toString(place).toStdString();
        EXPECT_GE(place.width(), form.minimumSizeHint().width());
        EXPECT_GE(place.height(), form.minimumSizeHint().height());
    }
    // Where the screen has room, the designed place.
    EXPECT_EQ(app::PlaceOnScreen(QSize(518, 409), QPoint(283, 212), QRect(0, 0, 1920, 1080)),
              QRect(283, 212, 518, 409));
}

// Go's state is checked for each combination of the three conditions. Only the case with all three
// set expects Go enabled.
TEST(MainWindow, GoIsEnabledExactlyWithATypeAndBothDataSourcesOpen) {
    struct Case {
        bool chooseType, openSource, openDestination, goEnabled;
    };
    const Case cases[] = {
        {false, false, false, false}, {true, false, false, false}, {true, true, false, false},
        {true, false, true, false},   {false, true, true, false},  {true, true, true, true},
    };
    for (const Case& c : cases) {
        // Each case gets fresh databases and a fresh window, so no connection carries over from
        // the case before.
        tests::TestDatabase source(tests::Backend::SQLite), destination(tests::Backend::SQLite);
        TForm1 form;
        if (c.chooseType) form.RadioNorvak->click();
        if (c.openSource) Open(form.Button3, form.edtSrc, source.location());
        if (c.openDestination) Open(form.Button4, form.edtDest, destination.location());
        EXPECT_EQ(form.Button1->isEnabled(), c.goEnabled)
            << c.chooseType << c.openSource << c.openDestination << " " << Lines(form).join("|").toStdString();
    }
}

// Go is checked again when the type changes, not only when a data source opens.
TEST(MainWindow, ChoosingTheTypeLastEnablesGo) {
    tests::TestDatabase source(tests::Backend::SQLite), destination(tests::Backend::SQLite);
    TForm1 form;
    Open(form.Button3, form.edtSrc, source.location());
    Open(form.Button4, form.edtDest, destination.location());
    EXPECT_FALSE(form.Button1->isEnabled());
    form.RadioPictera->click();
    EXPECT_TRUE(form.Button1->isEnabled());
    EXPECT_EQ(Lines(form), QStringList({"Source database opened.", "Destination database opened."}));
}

// Each open shows the login dialog with empty fields, so a user name typed for one open is not
// offered at the next. Return in the user name field accepts the dialog.
TEST(MainWindow, EveryOpenPromptsWithEmptyFields) {
    tests::TestDatabase source(tests::Backend::SQLite);
    TForm1 form;
    form.edtSrc->setText(QString::fromStdString(source.location()));
    int prompts = 0;
    for (int open = 0; open < 2; ++open) {
        WhenModal<TfrmLogin>([&prompts](TfrmLogin* dialog) {
            ++prompts;
            EXPECT_TRUE(dialog->edtUserName->text().isEmpty());
            EXPECT_TRUE(dialog->edtPassword->text().isEmpty());
            QTest::keyClicks(dialog->edtUserName, "someone");
            QTest::keyClick(dialog->edtUserName, Qt::Key_Return);
        });
        form.Button3->click();
    }
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(Lines(form), QStringList({"Source database opened.", "Source database opened."}));
    EXPECT_TRUE(form.connSrc.connected());
}

// A failing open shows a critical box titled with the application's display name. Its text already
// has its closing period, so applying WithClosingPeriod again changes nothing. The list gets a
// single log line.
TEST(MainWindow, AFailedOpenShowsTheProvidersErrorAndLogsIt) {
    TForm1 form;
    form.edtSrc->setText("no_such_data_source");
    ShownBox shown;
    EscapeNextLogin();
    RecordNextBox(shown);
    form.Button3->click();

    EXPECT_EQ(shown.icon, QMessageBox::Critical);
    EXPECT_EQ(shown.title, QApplication::applicationDisplayName());
    EXPECT_FALSE(shown.text.isEmpty());
    EXPECT_EQ(shown.text.toStdString(), app::WithClosingPeriod(shown.text.toStdString()));
    ASSERT_EQ(Lines(form).size(), 1);
    EXPECT_TRUE(Lines(form)[0].startsWith("Source database not opened: ")) << Lines(form)[0].toStdString();
    // section(": ", 1) keeps everything after the first ": " of the log line. The box's text must
    // start with it, so the log carries the provider's whole message.
    EXPECT_TRUE(shown.text.startsWith(Lines(form)[0].section(": ", 1))) << "the box's message, whole";
    EXPECT_FALSE(form.connSrc.connected());
    EXPECT_FALSE(form.Button1->isEnabled());
}

// A failed re-open closes the connection that was open before. Go stays disabled after a type
// change too, and comes back only when both sides are open again.
TEST(MainWindow, GoFollowsEveryConnectionChangeAFailedReopenDisablesIt) {
    tests::TestDatabase source(tests::Backend::SQLite), destination(tests::Backend::SQLite);
    TForm1 form;
    form.RadioPictera->click();
    Open(form.Button3, form.edtSrc, source.location());
    Open(form.Button4, form.edtDest, destination.location());
    ASSERT_TRUE(form.Button1->isEnabled());

    // The source re-opened with a name that fails: its connection is closed, so no "Go!".
    ShownBox shown;
    // This box recorder and the Escape armed inside Open wait for different kinds of window, so
    // each one handles only its own.
    RecordNextBox(shown);
    Open(form.Button3, form.edtSrc, "no_such_data_source");
    EXPECT_FALSE(shown.text.isEmpty());
    EXPECT_FALSE(form.connSrc.connected());
    EXPECT_FALSE(form.Button1->isEnabled());
    form.RadioNorvak->click();
    EXPECT_FALSE(form.Button1->isEnabled());

    Open(form.Button3, form.edtSrc, source.location());
    EXPECT_TRUE(form.Button1->isEnabled());
    // The same for the destination.
    RecordNextBox(shown);
    Open(form.Button4, form.edtDest, "no_such_data_source");
    EXPECT_FALSE(form.connDest.connected());
    EXPECT_FALSE(form.Button1->isEnabled());
    const QStringList lines = Lines(form);
    // The five lines are: source opened, destination opened, source not opened, source opened,
    // destination not opened.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.filter(QRegularExpression("^(Source|Destination) database opened\\.$")).size(), 3);
    EXPECT_TRUE(lines[2].startsWith("Source database not opened: "));
    EXPECT_TRUE(lines[4].startsWith("Destination database not opened: "));
}

TEST(MainWindow, TheLoginTitleNamesTheSideAndTheDataSource) {
    tests::TestDatabase source(tests::Backend::SQLite), destination(tests::Backend::SQLite);
    TForm1 form;
    QStringList titles;
    for (auto [button, edit, database] :
         {std::tuple{form.Button3, form.edtSrc, &source}, {form.Button4, form.edtDest, &destination}}) {
        edit->setText(QString::fromStdString(database->location()));
        WhenModal<TfrmLogin>([&titles](TfrmLogin* dialog) {
            titles << dialog->windowTitle();
            // Rejecting the dialog cancels this open. Only the title is of interest here.
            dialog->reject();
        });
        button->click();
    }
    EXPECT_EQ(titles,
              QStringList({"Source: " + QString::fromStdString(source.location()) + " - Database Login",
                           "Destination: " + QString::fromStdString(destination.location()) + " - Database Login"}));
    // A login dialog opened on its own, not through either open button, has no side or data source
    // in its title.
    EXPECT_EQ(TfrmLogin(&form).windowTitle(), "Database Login");
}

TEST(MainWindow, ThePickerListsTheDriverManagersDataSourcesAndBrowsesForAFile) {
    tests::TestDatabase file(tests::Backend::SQLite);
    TForm1 form;
    // fillMenu is called directly so the menu holds the data sources without the button being
    // pressed.
    form.btnDestPick->fillMenu();
    QStringList entries;
    for (QAction* action : form.btnDestPick->menu()->actions())
        if (!action->isSeparator()) entries << action->text();
    ASSERT_GE(entries.size(), 2);
    EXPECT_TRUE(entries.contains("mariadb_test")) << entries.join("|").toStdString();
    EXPECT_EQ(entries.last(), "Browse…");

    // Choosing a data source writes its name into this side's field only. The source field stays
    // empty.
    form.btnDestPick->menu()->actions()[entries.indexOf("mariadb_test")]->trigger();
    EXPECT_EQ(form.edtDest->text(), "mariadb_test");
    EXPECT_TRUE(form.edtSrc->text().isEmpty());

    ChooseInNextFileDialog(file.location());
    // The last entry, Browse…, opens a file dialog. The path chosen there becomes the destination
    // field's text.
    form.btnDestPick->menu()->actions().last()->trigger();
    EXPECT_EQ(form.edtDest->text(), QString::fromStdString(file.location()));
}

TEST(LoginDialog, AnEmptyUserNameIsRefusedAndTheDialogStaysOpen) {
    TForm1 form;
    TfrmLogin dialog(&form);
    ShownBox refused;
    bool stayedOpen = false;
    // Everything happens inside the dialog's own exec(). Clicking OK with an empty name shows a
    // box from a nested event loop, and the recorder armed just before it closes that box. The
    // dialog must still be visible with result() 0, meaning not yet accepted. Return in the
    // password field then accepts the dialog with the name typed.
    WhenModal<TfrmLogin>([&](TfrmLogin* shown) {
        RecordNextBox(refused);
        shown->bbnOK->click();
        stayedOpen = shown->isVisible() && shown->result() == 0;
        QTest::keyClicks(shown->edtUserName, "operator");
        QTest::keyClick(shown->edtPassword, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(refused.text, "Please enter a user name.");
    EXPECT_EQ(refused.icon, QMessageBox::Critical);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(dialog.edtUserName->text(), "operator");
    EXPECT_EQ(dialog.edtPassword->echoMode(), QLineEdit::Password);
}

TEST(LoginDialog, CredentialsReachTheConnectAndEscapeConnectsWithoutThem) {
    try {
        // Building a MariaDB test database throws when no MariaDB server can be reached; the test
        // is then skipped rather than failed.
        tests::TestDatabase probe(tests::Backend::MariaDB);
    } catch (const std::runtime_error& e) {
        GTEST_SKIP() << e.what();
    }
    TForm1 form;
    form.edtSrc->setText("mariadb_test");

    ShownBox refused;
    // A wrong password is typed so the driver refuses the connection. That shows the typed
    // credentials, not the data source's own, reach the connect.
    WhenModal<TfrmLogin>([](TfrmLogin* dialog) {
        QTest::keyClicks(dialog->edtUserName, "convtest");
        QTest::keyClicks(dialog->edtPassword, "wrong password");
        dialog->bbnOK->click();
    });
    RecordNextBox(refused);
    form.Button3->click();
    EXPECT_FALSE(form.connSrc.connected());
    EXPECT_FALSE(refused.text.isEmpty());
    ASSERT_EQ(form.ListBox1->count(), 1);
    EXPECT_TRUE(Lines(form)[0].startsWith("Source database not opened: "));

    // Esc: the data source's own credentials are used.
    EscapeNextLogin();
    form.Button3->click();
    EXPECT_TRUE(form.connSrc.connected());
    EXPECT_EQ(Lines(form).last(), "Source database opened.");
}

// Lets the window's event loop run until the copy run has ended.
void WaitForRunEnd(TForm1& form) {
    QElapsedTimer waited;
    waited.start();
    while (form.runInProgress() && waited.elapsed() < 120000) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(MainWindow, TheRunWorksBesideALiveWindowAndCancelStopsItWhileASecondRunCannotStart) {
    tests::TestDatabase source(tests::Backend::SQLite), destination(tests::Backend::SQLite);
    // The destination's columns are declared apart from the source's, so that the rows go one by
    // one instead of in one statement inside SQLite.
    for (std::string_view entry : app::TableListFor(app::kPictera)) {
        tests::Exec(source, "CREATE TABLE " + std::string(entry) + " (id INTEGER, capture_seq_nbr INTEGER)");
        tests::Exec(destination, "CREATE TABLE " + std::string(entry) + " (id BIGINT, capture_seq_nbr BIGINT)");
    }
    // 500 000 rows keep the first table copying long enough for the timer below to act mid-run.
    tests::Exec(source,
                "INSERT INTO cameras WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500000) "
                "SELECT i, i FROM n");
    TForm1 form;
    Open(form.Button3, form.edtSrc, source.location());
    Open(form.Button4, form.edtDest, destination.location());
    form.RadioPictera->click();

    // While the first table copies: the window's timers fire; try a second run and a re-open,
    // then cancel.
    QTimer operatorHand;
    // The timer acts only once Cancel is enabled and the posted label has moved past zero, which
    // means the run has started posting rows. It then records whether both open buttons are
    // disabled. It force-enables Go and clicks it, because a second run must not start even then.
    // It clicks the disabled source open, which Qt ignores, and finally clicks Cancel.
    operatorHand.setInterval(1);
    int ticksDuringRun = 0;
    bool openDisabled = false;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        if (form.runInProgress()) ++ticksDuringRun;
        if (!form.Button2->isEnabled() || form.Label6->text() == "0 rows posted") return;
        operatorHand.stop();
        openDisabled = !form.Button3->isEnabled() && !form.Button4->isEnabled();
        form.Button1->setEnabled(true);
        form.Button1->click();
        form.Button3->click();
        form.Button2->click();
    });
    operatorHand.start();
    form.Button1->click();
    EXPECT_TRUE(form.runInProgress());
    WaitForRunEnd(form);
    // More than one tick during the run shows that the window's event loop kept running while rows
    // were copied.
    EXPECT_GT(ticksDuringRun, 1);
    EXPECT_TRUE(openDisabled);
    EXPECT_TRUE(form.Button3->isEnabled());
    EXPECT_TRUE(form.Button4->isEnabled());

    // The run's own lines, then its summary.
    const QStringList all = Lines(form);
    // If "Summary:" were missing, indexOf would give -1 and mid(0, -1) the whole list. The checks
    // below would then fail with the full list printed.
    const QStringList lines = all.mid(0, all.indexOf("Summary:"));
    EXPECT_EQ(all.mid(lines.size()).filter(": ").first().toStdString().rfind("  cameras: ", 0), 0u)
        << all.join("\n").toStdString();
    EXPECT_TRUE(all.last().endsWith(" and was cancelled.")) << all.join("\n").toStdString();
    ASSERT_GE(lines.size(), 3);
    // Exactly one "Current table:" line, and no "database opened" line, show that neither the
    // second Go nor the re-open did anything during the run.
    EXPECT_EQ(lines.filter("Current table: ").size(), 1) << lines.join("\n").toStdString();
    EXPECT_TRUE(lines.filter("database opened").isEmpty());
    EXPECT_TRUE(lines[lines.size() - 2].startsWith("CANCELLED. ")) << lines.join("\n").toStdString();
    EXPECT_EQ(lines.last(), "Exiting loop, 0 errors.");
    EXPECT_FALSE(form.Button2->isEnabled());
    EXPECT_TRUE(form.Button1->isEnabled());
    EXPECT_FALSE(form.runInProgress());
    // The labels end showing the latest values.
    const QString posted = lines[lines.size() - 2].section(' ', 4, 4);
    EXPECT_EQ(form.Label6->text(), posted + " rows posted");
    EXPECT_EQ(form.Label2->text(), "Current table: cameras");
}

TEST(MainWindow, VerifyAfterCopyAddsAVerifyLinePerTableAndTheSummaryEndsTheList) {
    tests::TestDatabase source(tests::Backend::SQLite), destination(tests::Backend::SQLite);
    for (std::string_view entry : app::TableListFor(app::kPictera))
        for (const auto* database : {&source, &destination})
            tests::Exec(*database, "CREATE TABLE " + std::string(entry) + " (id INTEGER, capture_seq_nbr INTEGER)");
    tests::Exec(source, "INSERT INTO cameras VALUES (1, 1), (2, 2)");
    TForm1 form;
    EXPECT_EQ(form.chkVerify->text(), "Verify after copy");
    EXPECT_FALSE(form.chkVerify->isChecked());
    Open(form.Button3, form.edtSrc, source.location());
    Open(form.Button4, form.edtDest, destination.location());
    form.RadioPictera->click();
    form.chkVerify->click();

    form.Button1->click();
    WaitForRunEnd(form);

    const QStringList lines = Lines(form);
    // The list ends with "Summary:", then one line per table, then the totals, then the run's
    // duration: 1 + 9 + 2 lines for the nine tables of the Pictera list.
    const int summary = static_cast<int>(lines.indexOf("Summary:"));
    ASSERT_GT(summary, 0) << lines.join("\n").toStdString();
    EXPECT_EQ(lines[summary - 1], "Exiting loop, 0 errors.");
    EXPECT_EQ(lines.filter(QRegularExpression("^Verified: \\d+ rows, checksum equal$")).size(), 9);
    // The cameras table's verify line comes right after its own completion line, before the next
    // table starts.
    EXPECT_EQ(lines.indexOf("Verified: 2 rows, checksum equal"),
              lines.indexOf("Completed. 2 rows attempted, 2 posted.") + 1);
    // A line per table, the totals, the run's duration.
    EXPECT_EQ(lines.size() - summary, 1 + 9 + 2);
    EXPECT_TRUE(lines[summary + 1].startsWith("  cameras: 2 rows attempted, 2 posted, 0 errors, "));
    EXPECT_TRUE(lines[summary + 1].endsWith(" seconds (completed, verified)"));
    // summary + 10 skips the heading and the nine table lines, so it lands on the totals line.
    EXPECT_TRUE(lines[summary + 10].startsWith("  9 tables: 2 rows attempted, 2 posted, 0 errors, "));
    EXPECT_TRUE(lines.last().startsWith("  The run took "));
}

// Source tables of the Pictera list: each table's rows, keyed 1 up.
void CreatePicteraTables(tests::TestDatabase& source, tests::TestDatabase& destination, int rows) {
    // Both sides get identical columns. The recursive query fills each source table with rows i, i
    // for i from 1 to `rows`, so 300 gives keys 1 to 300, and 1 gives a single row (1, 1).
    for (std::string_view entry : app::TableListFor(app::kPictera))
        for (const auto* database : {&source, &destination})
            tests::Exec(*database, "CREATE TABLE " + std::string(entry) + " (id INTEGER, capture_seq_nbr INTEGER)");
    for (std::string_view entry : app::TableListFor(app::kPictera))
        tests::Exec(source, "INSERT INTO " + std::string(entry) +
                                " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                std::to_string(rows) + ") SELECT i, i FROM n");
}

TEST(MainWindow, ARunStartsWithTheLabelsOfNoTableSoAFailedRunShowsNothingOfTheOneBefore) {
    tests::TestDatabase source(tests::Backend::SQLite), destination(tests::Backend::SQLite);
    CreatePicteraTables(source, destination, 300);
    TForm1 form;
    Open(form.Button3, form.edtSrc, source.location());
    Open(form.Button4, form.edtDest, destination.location());
    form.RadioPictera->click();
    form.Button1->click();
    WaitForRunEnd(form);
    // images is the table the labels show at the end of a full run, with all 300 of its rows
    // posted.
    EXPECT_EQ(RunLabels(form).mid(0, 2), QStringList({"Current table: images", "300 rows posted"}));
    EXPECT_EQ(form.Label7->text(), "Last val: 300");
    // The bars end full, with the figures of the last table and of the run.
    EXPECT_EQ(form.prgTable->value(), form.prgTable->maximum());
    EXPECT_EQ(form.prgRun->value(), form.prgRun->maximum());
    EXPECT_TRUE(form.lblTableFigures->text().startsWith("300 of 300 rows, "))
        << form.lblTableFigures->text().toStdString();
    EXPECT_TRUE(form.lblRunFigures->text().startsWith("table 9 of 9, ")) << form.lblRunFigures->text().toStdString();
    EXPECT_FALSE(form.lblRunFigures->text().contains("ETA"));

    // Every source table gone: the run is refused before its first table.
    for (std::string_view entry : app::TableListFor(app::kPictera))
        tests::Exec(source, "DROP TABLE " + std::string(entry));
    // With every source table dropped, pressing Go must first clear the labels, the bars and the
    // table figures. Otherwise a refused run would still show the figures of the run before it.
    form.Button1->click();
    EXPECT_EQ(RunLabels(form), kLabelsOfNoRun);
    EXPECT_EQ(form.prgTable->value(), form.prgTable->minimum());
    EXPECT_EQ(form.prgRun->value(), form.prgRun->minimum());
    EXPECT_EQ(form.lblTableFigures->text(), "");
    WaitForRunEnd(form);
    EXPECT_EQ(Lines(form).filter(QRegularExpression("^\\*\\*\\*Run refused")).size(), 1)
        << Lines(form).join("\n").toStdString();
    // After the refusal, every label except the current table's must still hold its no-run text.
    EXPECT_EQ(RunLabels(form).mid(1), kLabelsOfNoRun.mid(1));
}

TEST(MainWindow, TheListShowsTheNewestLinesOfARun) {
    tests::TestDatabase source(tests::Backend::SQLite), destination(tests::Backend::SQLite);
    CreatePicteraTables(source, destination, 1);
    TForm1 form;
    // The window is shown so the list has a real viewport, which VisibleLines needs.
    form.show();
    Open(form.Button3, form.edtSrc, source.location());
    Open(form.Button4, form.edtDest, destination.location());
    form.RadioPictera->click();
    form.Button1->click();
    WaitForRunEnd(form);
    QApplication::processEvents();
    // Even with one row per table, the run writes at least ten more lines than fit, so the list
    // must have scrolled to reach the end.
    ASSERT_GT(form.ListBox1->count(), VisibleLines(*form.ListBox1).size() + 10);
    const QStringList shown = VisibleLines(*form.ListBox1);
    ASSERT_GE(shown.size(), 3);
    // The run's summary ends the list.
    EXPECT_TRUE(shown.last().startsWith("  The run took ")) << shown.join("\n").toStdString();
}

class MessageListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A list of 300 by 120 holds only a few lines, so a few dozen lines are enough to make it
        // scroll.
        list.resize(300, 120);
        list.show();
        QApplication::processEvents();
    }
    QStringList Numbered(int from, int to) {
        QStringList lines;
        for (int i = from; i <= to; ++i) lines << QString("line %1").arg(i);
        return lines;
    }
    QListWidget list;
    // Members are built in declaration order, so the list exists before the MessageList that is
    // given its address, and it is destroyed after it.
    app::MessageList messages{&list};
};

TEST_F(MessageListTest, FollowsTheNewestLineUnlessTheOperatorHasScrolledUp) {
    messages.append(Numbered(1, 40));
    EXPECT_EQ(VisibleLines(list).last(), "line 40");

    // Scrolled up to read: new lines do not pull the list away.
    list.verticalScrollBar()->setValue(5);
    const QStringList reading = VisibleLines(list);
    messages.append(Numbered(41, 60));
    QApplication::processEvents();
    EXPECT_EQ(VisibleLines(list), reading);

    // Back at the end: followed again, one line at a time as in a run.
    list.scrollToBottom();
    for (int i = 61; i <= 70; ++i) messages.append(Numbered(i, i));
    QApplication::processEvents();
    EXPECT_EQ(VisibleLines(list).last(), "line 70");
}

TEST_F(MessageListTest, ALongLineCanBeReadWholeOnHoverAndByScrollingSideways) {
    // The line is far wider than the 300-pixel list, so it can only be read through the tooltip or
    // by scrolling sideways.
    const QString longLine = "[HY000] " + QString("constraint failed ").repeated(20) + "(images capture_seq_nbr=19)";
    messages.append({"short", longLine});
    QApplication::processEvents();
    EXPECT_EQ(list.item(1)->toolTip(), longLine);
    EXPECT_EQ(list.textElideMode(), Qt::ElideNone);
    // The horizontal scroll range plus the viewport width must cover the line's full width in the
    // list's font.
    EXPECT_GE(list.horizontalScrollBar()->maximum() + list.viewport()->width(),
              list.fontMetrics().horizontalAdvance(longLine));
}

TEST_F(MessageListTest, SelectAllCopyAndSaveGiveTheWholeTextOfTheLines) {
    messages.append(Numbered(1, 30));
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    // Select all and copy give every line followed by a newline, the last line included.
    EXPECT_EQ(QApplication::clipboard()->text(), Numbered(1, 30).join('\n') + '\n');

    // Lines chosen out of order are copied in list order.
    list.clearSelection();
    list.item(7)->setSelected(true);
    list.item(2)->setSelected(true);
    messages.copyAction()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "line 3\nline 8\n");
    QStringList menu;
    for (const QAction* action : list.actions()) menu << action->text();
    EXPECT_EQ(menu, QStringList({"Select all", "Copy", "Save log…"}));
    EXPECT_EQ(list.contextMenuPolicy(), Qt::ActionsContextMenu);

    const std::string path = ::testing::TempDir() + "window_test_log.txt";
    ChooseInNextFileDialog(path);
    // Ctrl+S opens the file dialog, which is answered with a file in gtest's temporary folder.
    // That file must then hold the same text the copy gave.
    QTest::keyClick(&list, Qt::Key_S, Qt::ControlModifier);
    std::ifstream saved(path);
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_EQ(text.str(), (Numbered(1, 30).join('\n') + '\n').toStdString());
    std::remove(path.c_str());

    QString error;
    // A path whose folder does not exist makes saveTo return false and fill `error` with a message
    // that names the path.
    EXPECT_FALSE(messages.saveTo("/no/such/folder/log.txt", error));
    EXPECT_TRUE(error.startsWith("Cannot save the log to /no/such/folder/log.txt: ")) << error.toStdString();
}
