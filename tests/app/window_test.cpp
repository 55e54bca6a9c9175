// The main window and the login dialog under the offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "ErrorBox.h"
#include "TestDatabase.h"
#include "engine/TableLists.h"
#include "login.h"
#include "mfunit.h"

namespace {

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
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Runs `action` on the next modal window of kind W once it is shown.
template <class W>
void WhenModal(std::function<void(W*)> action) {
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

void EscapeNextLogin() {
    WhenModal<TfrmLogin>([](TfrmLogin* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
}

struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Records the next message box and closes it.
void RecordNextBox(ShownBox& shown) {
    WhenModal<QMessageBox>([&shown](QMessageBox* box) {
        shown = {box->windowTitle(), box->text(), box->icon()};
        box->accept();
    });
}

QStringList Lines(const TForm1& form) {
    QStringList lines;
    for (int i = 0; i < form.ListBox1->count(); ++i) lines << form.ListBox1->item(i)->text();
    return lines;
}

void Open(QPushButton* button, QLineEdit* edit, const std::string& dataSource) {
    edit->setText(QString::fromStdString(dataSource));
    EscapeNextLogin();
    button->click();
}

}  // namespace

TEST(ErrorBox, APeriodIsAddedAfterLettersAndDigitsOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"Table not found", "Table not found."}, {"code 42", "code 42."}, {"done.", "done."},
        {"failed!", "failed!"},                  {"(see log)", "(see log)"}, {"", ""},
    };
    for (const auto& [message, shown] : cases) EXPECT_EQ(WithClosingPeriod(message), shown) << message;
}

TEST(MainWindow, StartsAsDesignedAndFollowsTheEdgesOnResize) {
    TForm1 form;
    EXPECT_EQ(form.windowTitle(), "MySQL to SQL Server converter");
    EXPECT_EQ(form.font().family(), "Arial");
    EXPECT_EQ(form.font().pointSize(), 8);
    EXPECT_EQ(form.databaseType(), -1);
    EXPECT_FALSE(form.Button1->isEnabled());
    EXPECT_FALSE(form.Button2->isEnabled());
    EXPECT_FALSE(form.CheckBox1->isChecked());

    form.show();
    form.resize(618, 459);
    QApplication::processEvents();
    EXPECT_EQ(form.ListBox1->geometry(), QRect(15, 167, 587, 186));
    EXPECT_EQ(form.Button1->geometry(), QRect(16, 372, 117, 41));
    EXPECT_EQ(form.CheckBox1->geometry(), QRect(24, 423, 233, 17));
    EXPECT_EQ(form.Label7->pos(), QPoint(304, 431));
    EXPECT_EQ(form.GroupBox2->geometry(), QRect(273, 84, 237, 61));
}

TEST(MainWindow, GoIsEnabledExactlyWithATypeAndBothDataSourcesOpen) {
    struct Case {
        bool chooseType, openSource, openDestination, goEnabled;
    };
    const Case cases[] = {
        {false, false, false, false}, {true, false, false, false}, {true, true, false, false},
        {true, false, true, false},   {false, true, true, false},  {true, true, true, true},
    };
    for (const Case& c : cases) {
        testdb::TestDatabase source(testdb::Backend::SQLite), destination(testdb::Backend::SQLite);
        TForm1 form;
        if (c.chooseType) form.RadioNorvak->click();
        if (c.openSource) Open(form.Button3, form.edtSrc, source.location());
        if (c.openDestination) Open(form.Button4, form.edtDest, destination.location());
        EXPECT_EQ(form.Button1->isEnabled(), c.goEnabled)
            << c.chooseType << c.openSource << c.openDestination << " " << Lines(form).join("|").toStdString();
    }
}

TEST(MainWindow, ChoosingTheTypeLastEnablesGo) {
    testdb::TestDatabase source(testdb::Backend::SQLite), destination(testdb::Backend::SQLite);
    TForm1 form;
    Open(form.Button3, form.edtSrc, source.location());
    Open(form.Button4, form.edtDest, destination.location());
    EXPECT_FALSE(form.Button1->isEnabled());
    form.RadioPictera->click();
    EXPECT_TRUE(form.Button1->isEnabled());
    EXPECT_EQ(Lines(form), QStringList({"Source database opened.", "Destination database opened."}));
}

TEST(MainWindow, EveryOpenPromptsWithEmptyFields) {
    testdb::TestDatabase source(testdb::Backend::SQLite);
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

TEST(MainWindow, AFailedOpenShowsTheProvidersErrorAndAddsNoLine) {
    TForm1 form;
    form.edtSrc->setText("no_such_data_source");
    ShownBox shown;
    EscapeNextLogin();
    RecordNextBox(shown);
    form.Button3->click();

    EXPECT_EQ(shown.icon, QMessageBox::Critical);
    EXPECT_EQ(shown.title, QApplication::applicationDisplayName());
    EXPECT_FALSE(shown.text.isEmpty());
    EXPECT_EQ(shown.text.toStdString(), WithClosingPeriod(shown.text.toStdString()));
    EXPECT_EQ(form.ListBox1->count(), 0);
    EXPECT_FALSE(form.connSrc.connected());
    EXPECT_FALSE(form.Button1->isEnabled());
}

TEST(LoginDialog, AnEmptyUserNameIsRefusedAndTheDialogStaysOpen) {
    TForm1 form;
    TfrmLogin dialog(&form);
    ShownBox refused;
    bool stayedOpen = false;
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
        testdb::TestDatabase probe(testdb::Backend::MariaDB);
    } catch (const std::runtime_error& e) {
        GTEST_SKIP() << e.what();
    }
    TForm1 form;
    form.edtSrc->setText("mariadb_test");

    ShownBox refused;
    WhenModal<TfrmLogin>([](TfrmLogin* dialog) {
        QTest::keyClicks(dialog->edtUserName, "convtest");
        QTest::keyClicks(dialog->edtPassword, "wrong password");
        dialog->bbnOK->click();
    });
    RecordNextBox(refused);
    form.Button3->click();
    EXPECT_FALSE(form.connSrc.connected());
    EXPECT_FALSE(refused.text.isEmpty());
    EXPECT_EQ(form.ListBox1->count(), 0);

    // Esc: the data source's own credentials are used.
    EscapeNextLogin();
    form.Button3->click();
    EXPECT_TRUE(form.connSrc.connected());
    EXPECT_EQ(Lines(form), QStringList({"Source database opened."}));
}

// Lets the window's event loop run until the copy run has ended.
void WaitForRunEnd(TForm1& form) {
    QElapsedTimer waited;
    waited.start();
    while (form.runInProgress() && waited.elapsed() < 120000) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(MainWindow, TheRunWorksBesideALiveWindowAndCancelStopsItWhileASecondRunCannotStart) {
    testdb::TestDatabase source(testdb::Backend::SQLite), destination(testdb::Backend::SQLite);
    for (std::string_view entry : converter::TableListFor(converter::kPictera))
        for (const auto* database : {&source, &destination})
            testdb::Exec(*database, "CREATE TABLE " + std::string(entry) + " (id INTEGER, capture_seq_nbr INTEGER)");
    testdb::Exec(source,
                 "INSERT INTO cameras WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                 "SELECT i, i FROM n");
    TForm1 form;
    Open(form.Button3, form.edtSrc, source.location());
    Open(form.Button4, form.edtDest, destination.location());
    form.RadioPictera->click();

    // While the first table copies: the window's timers fire; try a second run and a re-open,
    // then cancel.
    QTimer operatorHand;
    operatorHand.setInterval(1);
    int ticksDuringRun = 0;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        if (form.runInProgress()) ++ticksDuringRun;
        if (!form.Button2->isEnabled() || form.Label6->text() == "0 rows posted") return;
        operatorHand.stop();
        form.Button1->setEnabled(true);
        form.Button1->click();
        form.Button3->click();
        form.Button2->click();
    });
    operatorHand.start();
    form.Button1->click();
    EXPECT_TRUE(form.runInProgress());
    WaitForRunEnd(form);
    EXPECT_GT(ticksDuringRun, 1);

    // The run's own lines, then its summary.
    const QStringList all = Lines(form);
    const QStringList lines = all.mid(0, all.indexOf("Summary:"));
    EXPECT_EQ(all.mid(lines.size()).filter(": ").first().toStdString().rfind("  cameras: ", 0), 0u)
        << all.join("\n").toStdString();
    EXPECT_TRUE(all.last().endsWith(" and was cancelled.")) << all.join("\n").toStdString();
    ASSERT_GE(lines.size(), 3);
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
    testdb::TestDatabase source(testdb::Backend::SQLite), destination(testdb::Backend::SQLite);
    for (std::string_view entry : converter::TableListFor(converter::kPictera))
        for (const auto* database : {&source, &destination})
            testdb::Exec(*database, "CREATE TABLE " + std::string(entry) + " (id INTEGER, capture_seq_nbr INTEGER)");
    testdb::Exec(source, "INSERT INTO cameras VALUES (1, 1), (2, 2)");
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
    const int summary = static_cast<int>(lines.indexOf("Summary:"));
    ASSERT_GT(summary, 0) << lines.join("\n").toStdString();
    EXPECT_EQ(lines[summary - 1], "Exiting loop, 0 errors.");
    EXPECT_EQ(lines.filter(QRegularExpression("^Verified: \\d+ rows, checksum equal$")).size(), 9);
    EXPECT_EQ(lines.indexOf("Verified: 2 rows, checksum equal"), lines.indexOf("Completed. 2 rows attempted, 2 posted.") + 1);
    // A line per table, the totals, the run's duration.
    EXPECT_EQ(lines.size() - summary, 1 + 9 + 2);
    EXPECT_TRUE(lines[summary + 1].startsWith("  cameras: 2 rows attempted, 2 posted, 0 errors, "));
    EXPECT_TRUE(lines[summary + 1].endsWith(" seconds (completed, verified)"));
    EXPECT_TRUE(lines[summary + 10].startsWith("  9 tables: 2 rows attempted, 2 posted, 0 errors, "));
    EXPECT_TRUE(lines.last().startsWith("  The run took "));
}
