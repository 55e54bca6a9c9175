#include "mfunit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "ErrorBox.h"
#include "WindowLook.h"
#include "WindowProgress.h"
#include "dbaccess/ConnectionString.h"
#include "engine/NorvakSchemaStep.h"
#include "engine/TableCopyRun.h"
#include "login.h"

namespace {

const QSize kDesignedClientSize(518, 409);
const std::string kConnectionPrefix = "Provider=MSDASQL.1;Persist Security Info=True;Option=149505;Data Source=";

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setObjectName("Form1");
    setWindowTitle("MySQL to SQL Server converter");
    ApplyWindowLook(this);
    createControls();
    placeControls();
    setTabOrder();
    move(283, 212);
    resize(kDesignedClientSize);

    connSrc.setWillConnect([this](db::ConnectEvent& event) { connSrcWillConnect(event); });
    connDest.setWillConnect([this](db::ConnectEvent& event) { connDestWillConnect(event); });
    progress_ = std::make_unique<WindowProgress>(*this);
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { progress_->setDeleteFromDestination(on); });
}

TForm1::~TForm1() {
    Cancelled = true;
    waitForRun();
}

void TForm1::createControls() {
    RadioGroup1 = new QGroupBox("Database type", this);
    RadioPictera = new QRadioButton("Pictera", RadioGroup1);
    RadioNorvak = new QRadioButton("Norvak", RadioGroup1);
    radioItems_ = new QButtonGroup(this);
    radioItems_->addButton(RadioPictera, 0);
    radioItems_->addButton(RadioNorvak, 1);

    GroupBox1 = new QGroupBox("Source", this);
    Label1 = new QLabel("ODBC", GroupBox1);
    edtSrc = new QLineEdit(GroupBox1);
    Button3 = new QPushButton("Open", GroupBox1);
    GroupBox2 = new QGroupBox("Destination", this);
    Label3 = new QLabel("ODBC", GroupBox2);
    edtDest = new QLineEdit(GroupBox2);
    Button4 = new QPushButton("Open", GroupBox2);

    Label5 = new QLabel("Messages:", this);
    ListBox1 = new QListWidget(this);
    ListBox1->setUniformItemSizes(true);
    Button1 = new QPushButton("Go!", this);
    Button2 = new QPushButton("Cancel!", this);
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    Label2 = new QLabel("Current Table:", this);
    Label6 = new QLabel("0 rows posted", this);
    PostTime = new QLabel("Post Rate", this);
    SeekTime = new QLabel("Seek Rate", this);
    Label7 = new QLabel("Last val:", this);
    CheckBox1 = new QCheckBox("Delete from destination tables", this);
    chkVerify = new QCheckBox("Verify after copy", this);

    connect(radioItems_, &QButtonGroup::idClicked, this, &TForm1::RadioGroup1Click);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
}

void TForm1::placeControls() {
    // Inside the group boxes, which never resize.
    RadioPictera->setGeometry(8, 16, 225, 17);
    RadioNorvak->setGeometry(8, 34, 225, 17);
    Label1->move(24, 22);
    edtSrc->setGeometry(64, 19, 121, 22);
    Button3->setGeometry(192, 19, 40, 22);
    Label3->move(24, 22);
    edtDest->setGeometry(65, 19, 121, 22);
    Button4->setGeometry(192, 19, 40, 22);

    const auto label = [](QLabel* control, int left, int top) {
        control->adjustSize();
        return QRect(QPoint(left, top), control->size());
    };
    placements_ = {
        {RadioGroup1, {16, 8, 241, 57}, Anchor::TopLeft},
        {GroupBox1, {16, 84, 241, 61}, Anchor::TopLeft},
        {GroupBox2, {273, 84, 237, 61}, Anchor::TopLeft},
        {Label5, label(Label5, 15, 152), Anchor::TopLeft},
        {ListBox1, {15, 167, 487, 136}, Anchor::AllSides},
        {Button1, {16, 322, 117, 41}, Anchor::BottomLeft},
        {Button2, {172, 322, 117, 41}, Anchor::BottomLeft},
        {Label2, label(Label2, 304, 317), Anchor::BottomLeft},
        {Label6, label(Label6, 304, 333), Anchor::BottomLeft},
        {PostTime, label(PostTime, 304, 350), Anchor::BottomLeft},
        {SeekTime, label(SeekTime, 304, 366), Anchor::BottomLeft},
        {Label7, label(Label7, 304, 381), Anchor::BottomLeft},
        {CheckBox1, {24, 373, 233, 17}, Anchor::BottomLeft},
        {chkVerify, {24, 390, 233, 17}, Anchor::BottomLeft},
    };
    for (const Placement& placement : placements_) placement.control->setGeometry(placement.designed);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    const QSize grown = size() - kDesignedClientSize;
    for (const Placement& placement : placements_) {
        QRect place = placement.designed;
        if (placement.anchor == Anchor::BottomLeft) place.translate(0, grown.height());
        if (placement.anchor == Anchor::AllSides) place.adjust(0, 0, grown.width(), grown.height());
        // A label keeps the width its latest text needs.
        if (auto* text = qobject_cast<QLabel*>(placement.control)) place.setSize(text->sizeHint());
        placement.control->setGeometry(place);
    }
    QWidget::resizeEvent(event);
}

void TForm1::setTabOrder() {
    const QWidget* order[] = {edtSrc, Button3, Button1, edtDest, Button4, ListBox1, Button2, RadioPictera, RadioNorvak, CheckBox1,
                              chkVerify};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(const_cast<QWidget*>(order[i - 1]), const_cast<QWidget*>(order[i]));
}

int TForm1::databaseType() const { return radioItems_->checkedId(); }

void TForm1::Button1Click() {
    // "Go!" may be enabled again between tables; a run never starts inside another.
    if (runInProgress_) return;
    runInProgress_ = true;
    runError_.clear();
    progress_->startDrawing();
    converter::RunOptions options;
    options.verify = chkVerify->isChecked();
    worker_ = std::thread([this, type = databaseType(), options] {
        try {
            converter::TableCopyRun run(connSrc, connDest, *progress_, Cancelled, converter::NorvakSchemaCheck());
            run.run(type, options);
        } catch (const std::exception& e) {
            runError_ = e.what();
        }
        QMetaObject::invokeMethod(this, &TForm1::runFinished, Qt::QueuedConnection);
    });
}

void TForm1::runFinished() {
    if (!runInProgress_) return;
    waitForRun();
    progress_->stopDrawing();
    runInProgress_ = false;
    if (!runError_.empty()) ShowErrorBox(this, runError_);
}

void TForm1::waitForRun() {
    if (worker_.joinable()) worker_.join();
}

void TForm1::Button2Click() { Cancelled = true; }

void TForm1::Button3Click() { openDataSource(connSrc, edtSrc, "Source database opened."); }

void TForm1::Button4Click() { openDataSource(connDest, edtDest, "Destination database opened."); }

void TForm1::RadioGroup1Click() { applyGoRule(); }

void TForm1::openDataSource(db::Connection& connection, const QLineEdit* edit, const char* openedMessage) {
    // The run works on both connections and their queries: they are not replaced under it.
    if (runInProgress_) return;
    RunHandler(this, [&] {
        connection.close();
        // The typed name is quoted, so it cannot add attributes to the connection string.
        connection.setConnectionString(kConnectionPrefix + db::QuoteOdbcValue(edit->text().toStdString()));
        connection.open();
        appendLine(openedMessage);
        applyGoRule();
    });
}

void TForm1::connSrcWillConnect(db::ConnectEvent& event) { askForLogin(event); }

void TForm1::connDestWillConnect(db::ConnectEvent& event) { askForLogin(event); }

void TForm1::askForLogin(db::ConnectEvent& event) {
    // A fresh dialog per connect, so nothing typed is remembered; released after use.
    TfrmLogin dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    event.userName = dialog.edtUserName->text().toStdString();
    event.password = dialog.edtPassword->text().toStdString();
}

void TForm1::appendLine(const QString& line) {
    auto* item = new QListWidgetItem(line);
    item->setSizeHint(QSize(0, 14));
    ListBox1->addItem(item);
}

void TForm1::applyGoRule() { Button1->setEnabled(databaseType() >= 0 && connSrc.connected() && connDest.connected()); }

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing during a run cancels it; the run ends before the window goes.
    Cancelled = true;
    waitForRun();
    runFinished();
    QWidget::closeEvent(event);
}
