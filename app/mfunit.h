#pragma once
// The converter's main window: the database type, the source and destination data sources
// with their pickers and "Open" buttons, the message list, the progress of the table and of
// the run (with several connections, a line for each), "Go!" and "Cancel!", the run's options
// and labels. Laid out to fit any screen: nothing
// overlaps at its minimum size, and the fields and the list grow with the window.

#include <QWidget>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "dbaccess/Connection.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace app {
class DataSourcePicker;
class MessageList;
class WindowProgress;
}  // namespace app

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The radio index: -1 none, 0 Pictera, 1 Norvak.
    int databaseType() const;
    bool runInProgress() const { return runInProgress_; }

    QGroupBox* RadioGroup1;
    QRadioButton* RadioPictera;
    QRadioButton* RadioNorvak;
    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* edtSrc;
    app::DataSourcePicker* btnSrcPick;
    QPushButton* Button3;
    QGroupBox* GroupBox2;
    QLabel* Label3;
    QLineEdit* edtDest;
    app::DataSourcePicker* btnDestPick;
    QPushButton* Button4;
    QLabel* Label5;
    QListWidget* ListBox1;
    QLabel* lblTableBar;
    QProgressBar* prgTable;
    QLabel* lblTableFigures;
    QLabel* lblRunBar;
    QProgressBar* prgRun;
    QLabel* lblRunFigures;
    QLabel* lblWorkers;  // with several connections, a line for what each copies
    QPushButton* Button1;
    QPushButton* Button2;
    QLabel* Label2;
    QLabel* Label6;
    QLabel* PostTime;
    QLabel* SeekTime;
    QLabel* Label7;
    QCheckBox* CheckBox1;
    QCheckBox* chkVerify;  // "Verify after copy"
    QLabel* lblConnections;
    QSpinBox* spnConnections;  // the run's connections to each side
    QLabel* lblAbout;          // the release, "Version 1.2.3"

    dbaccess::Connection connSrc;
    dbaccess::Connection connDest;

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void RadioGroup1Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class app::WindowProgress;
    void createControls();
    void nameControls();
    void layOutControls();
    void placeOnScreen();
    void setTabOrder();
    void resetRunLabels();
    // `role` names the side in the message lines and the login title: "Source", "Destination".
    void openDataSource(dbaccess::Connection& connection, const QLineEdit* field, const QString& role);
    void connSrcWillConnect(dbaccess::ConnectEvent& event);
    void connDestWillConnect(dbaccess::ConnectEvent& event);
    void askForLogin(dbaccess::ConnectEvent& event, const QLineEdit* field, const QString& role);
    void applyGoRule();
    void setOpenButtonsEnabled(bool enabled);
    void runFinished();
    void waitForRun();

    // The cancel request, polled by the run between rows.
    std::atomic<bool> Cancelled{false};
    bool runInProgress_ = false;
    // The run works on this thread, so the window stays live; it reports through progress_.
    std::thread worker_;
    std::string runError_;  // an error that escaped the run, shown when it has ended
    QButtonGroup* radioItems_;
    app::MessageList* messages_;
    std::unique_ptr<app::WindowProgress> progress_;
};
