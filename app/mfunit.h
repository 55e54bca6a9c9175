#pragma once
// The converter's main window: the database type, the source and destination data sources
// with their "Open" buttons, the message list, "Go!" and "Cancel!" and the run's labels.

#include <QWidget>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dbaccess/Connection.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class WindowProgress;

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
    QPushButton* Button3;
    QGroupBox* GroupBox2;
    QLabel* Label3;
    QLineEdit* edtDest;
    QPushButton* Button4;
    QLabel* Label5;
    QListWidget* ListBox1;
    QPushButton* Button1;
    QPushButton* Button2;
    QLabel* Label2;
    QLabel* Label6;
    QLabel* PostTime;
    QLabel* SeekTime;
    QLabel* Label7;
    QCheckBox* CheckBox1;
    QCheckBox* chkVerify;  // "Verify after copy"

    db::Connection connSrc;
    db::Connection connDest;

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void RadioGroup1Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class WindowProgress;

    // Where a control sits in the designed window and which edges it follows on resize.
    enum class Anchor { TopLeft, BottomLeft, AllSides };
    struct Placement {
        QWidget* control;
        QRect designed;
        Anchor anchor;
    };

    void createControls();
    void placeControls();
    void setTabOrder();
    void openDataSource(db::Connection& connection, const QLineEdit* edit, const char* openedMessage);
    void connSrcWillConnect(db::ConnectEvent& event);
    void connDestWillConnect(db::ConnectEvent& event);
    void askForLogin(db::ConnectEvent& event);
    void appendLine(const QString& line);
    void applyGoRule();
    void runFinished();
    void waitForRun();

    // The cancel request, polled by the run between rows.
    std::atomic<bool> Cancelled{false};
    bool runInProgress_ = false;
    // The run works on this thread, so the window stays live; it reports through progress_.
    std::thread worker_;
    std::string runError_;  // an error that escaped the run, shown when it has ended
    QButtonGroup* radioItems_;
    std::vector<Placement> placements_;
    std::unique_ptr<WindowProgress> progress_;
};
