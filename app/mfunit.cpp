/*
 * The converter's main window: it builds, names and lays out its controls, then routes each
 * connect of the source and destination connections through a login dialog. "Open" closes and
 * reopens one side from its typed name, and "Go!" is enabled only while a database type is chosen
 * and both sides are connected. "Go!" copies on a separate thread that shares both connections,
 * the progress object and the Cancelled flag with the window. That thread keeps any escaped error
 * in runError_ and queues runFinished back to the window's thread, which joins the thread and
 * restores the buttons.
 */
#include "app/mfunit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <utility>

#include "app/DataSourcePicker.h"
#include "app/ErrorBox.h"
#include "app/MessageList.h"
#include "app/ScreenPlacement.h"
#include "app/WindowLook.h"
#include "app/WindowProgress.h"
#include "app/engine/RunTexts.h"
#include "app/engine/TableCopyRun.h"
#include "app/login.h"
#include "dbaccess/ConnectionString.h"
#include "schema/CheckTables.h"
#include "support/Version.h"

namespace {

// The designed size is the smallest size placeOnScreen asks for; the layout's size hint can only
// make it larger.
const QSize kDesignedClientSize(518, 409);
const QPoint kDesignedPosition(283, 212);
const QSize kRunButtonSize(117, 41);
constexpr int kFieldMinimumWidth = 80;
// The role texts title the two group boxes and start the message lines and the login dialog's
// title.
const QString kSourceRole = "Source";
const QString kDestinationRole = "Destination";
// Connections to each side a run from the window opens at most.
constexpr int kMostConnections = 16;

// A label whose text changes during a run is never narrower than its widest usual text, and a
// longer text does not make the window's minimum grow under the operator.
void KeepWidthFor(QLabel* label, const std::string& widestText) {
    // The width is measured in the label's own font, so it follows the window's look.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString::fromStdString(widestText)));
}

}  // namespace

// The order matters: controls must exist before they are named, laid out and put in tab order.
// placeOnScreen comes after the layout because it reads the layout's size hint.
TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setObjectName("Form1");
    setWindowTitle("MySQL to SQL Server converter");
    app::ApplyWindowLook(this);
    createControls();
    nameControls();
    layOutControls();
    setTabOrder();
    resetRunLabels();
    placeOnScreen();

    // Each side's connect goes through askForLogin with that side's field and role.
    connSrc.setWillConnect([this](dbaccess::ConnectEvent& event) { connSrcWillConnect(event); });
    connDest.setWillConnect([this](dbaccess::ConnectEvent& event) { connDestWillConnect(event); });
    // WindowProgress is a friend that is given the whole window, so it is made only once every
    // control exists.
    progress_ = std::make_unique<app::WindowProgress>(*this);
    // Only changes of the box are passed on, and the box starts unchecked.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { progress_->setDeleteFromDestination(on); });
}

// The run thread uses this window's connections, progress object and flag, so it is cancelled and
// joined before any member is destroyed.
TForm1::~TForm1() {
    Cancelled = true;
    waitForRun();
}

void TForm1::createControls() {
    RadioGroup1 = new QGroupBox("Database type", this);
    RadioPictera = new QRadioButton("Pictera", RadioGroup1);
    RadioNorvak = new QRadioButton("Norvak", RadioGroup1);
    // The ids 0 and 1 are what databaseType returns and what a run receives as its type. With no
    // button checked, checkedId gives -1.
    radioItems_ = new QButtonGroup(this);
    radioItems_->addButton(RadioPictera, 0);
    radioItems_->addButton(RadioNorvak, 1);

    GroupBox1 = new QGroupBox(kSourceRole, this);
    Label1 = new QLabel("ODBC", GroupBox1);
    edtSrc = new QLineEdit(GroupBox1);
    btnSrcPick = new app::DataSourcePicker(edtSrc, GroupBox1);
    Button3 = new QPushButton("Open", GroupBox1);
    GroupBox2 = new QGroupBox(kDestinationRole, this);
    Label3 = new QLabel("ODBC", GroupBox2);
    edtDest = new QLineEdit(GroupBox2);
    btnDestPick = new app::DataSourcePicker(edtDest, GroupBox2);
    Button4 = new QPushButton("Open", GroupBox2);

    Label5 = new QLabel("Messages:", this);
    ListBox1 = new QListWidget(this);
    messages_ = new app::MessageList(ListBox1);
    lblTableBar = new QLabel("Table:", this);
    prgTable = new QProgressBar(this);
    lblTableFigures = new QLabel(this);
    lblRunBar = new QLabel("Run:", this);
    prgRun = new QProgressBar(this);
    lblRunFigures = new QLabel(this);
    lblWorkers = new QLabel(this);
    lblWorkers->hide();

    Button1 = new QPushButton("Go!", this);
    Button2 = new QPushButton("Cancel!", this);
    // "Go!" waits for applyGoRule to find a type and two open connections.
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    Label2 = new QLabel(this);
    Label6 = new QLabel(this);
    PostTime = new QLabel(this);
    SeekTime = new QLabel(this);
    Label7 = new QLabel(this);
    CheckBox1 = new QCheckBox("Delete from destination tables", this);
    chkVerify = new QCheckBox("Verify after copy", this);
    lblConnections = new QLabel("Connections", this);
    spnConnections = new QSpinBox(this);
    // From 1 to kMostConnections (16) connections to each side.
    spnConnections->setRange(1, kMostConnections);
    lblConnections->setBuddy(spnConnections);
    lblAbout = new QLabel(QString("Version ") + support::Version(), this);

    // idClicked passes the id, but the slot takes none; the type is read again through
    // databaseType.
    connect(radioItems_, &QButtonGroup::idClicked, this, &TForm1::RadioGroup1Click);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
}

// Each control is named after its member, so that tools and tests find it by name and the
// list of the window's controls (app/WindowControls.h) reads like this class.
void TForm1::nameControls() {
    const std::pair<QWidget*, const char*> names[] = {
        {RadioGroup1, "RadioGroup1"},
        {RadioPictera, "RadioPictera"},
        {RadioNorvak, "RadioNorvak"},
        {GroupBox1, "GroupBox1"},
        {Label1, "Label1"},
        {edtSrc, "edtSrc"},
        {btnSrcPick, "btnSrcPick"},
        {Button3, "Button3"},
        {GroupBox2, "GroupBox2"},
        {Label3, "Label3"},
        {edtDest, "edtDest"},
        {btnDestPick, "btnDestPick"},
        {Button4, "Button4"},
        {Label5, "Label5"},
        {ListBox1, "ListBox1"},
        {lblTableBar, "lblTableBar"},
        {prgTable, "prgTable"},
        {lblTableFigures, "lblTableFigures"},
        {lblRunBar, "lblRunBar"},
        {prgRun, "prgRun"},
        {lblRunFigures, "lblRunFigures"},
        {lblWorkers, "lblWorkers"},
        {Button1, "Button1"},
        {Button2, "Button2"},
        {Label2, "Label2"},
        {Label6, "Label6"},
        {PostTime, "PostTime"},
        {SeekTime, "SeekTime"},
        {Label7, "Label7"},
        {CheckBox1, "CheckBox1"},
        {chkVerify, "chkVerify"},
        {lblConnections, "lblConnections"},
        {spnConnections, "spnConnections"},
        {lblAbout, "lblAbout"},
    };
    // Each pair's control gets its name as its object name.
    for (const auto& [control, name] : names) control->setObjectName(name);
}

void TForm1::layOutControls() {
    auto* types = new QVBoxLayout(RadioGroup1);
    types->addWidget(RadioPictera);
    types->addWidget(RadioNorvak);

    // The data source boxes share the width; their fields take what the box has to spare.
    for (auto [box, caption, field, picker, open] : {std::tuple{GroupBox1, Label1, edtSrc, btnSrcPick, Button3},
                                                     std::tuple{GroupBox2, Label3, edtDest, btnDestPick, Button4}}) {
        auto* row = new QHBoxLayout(box);
        row->addWidget(caption);
        // The stretch of 1 gives the field all the width the box has to spare beside its caption,
        // picker and "Open" button.
        row->addWidget(field, 1);
        row->addWidget(picker);
        row->addWidget(open);
        field->setMinimumWidth(kFieldMinimumWidth);
    }
    // Two equal columns: the type and the version on the first row, source and destination on the
    // second.
    auto* dataSources = new QGridLayout;
    dataSources->addWidget(RadioGroup1, 0, 0);
    dataSources->addWidget(lblAbout, 0, 1, Qt::AlignRight | Qt::AlignTop);
    dataSources->addWidget(GroupBox1, 1, 0);
    dataSources->addWidget(GroupBox2, 1, 1);
    dataSources->setColumnStretch(0, 1);
    dataSources->setColumnStretch(1, 1);

    auto* bars = new QGridLayout;
    for (auto [row, caption, bar, figures] :
         {std::tuple{0, lblTableBar, prgTable, lblTableFigures}, std::tuple{1, lblRunBar, prgRun, lblRunFigures}}) {
        bars->addWidget(caption, row, 0);
        bars->addWidget(bar, row, 1);
        bars->addWidget(figures, row, 2);
    }
    // The per-connection line spans all three columns under the two bars.
    bars->addWidget(lblWorkers, 2, 0, 1, 3);
    // The widest texts use the largest figures the labels are expected to show, so the bars keep
    // their width as the figures grow.
    KeepWidthFor(lblTableFigures, "9999999 of 9999999 rows, 59:59 elapsed, ETA 59:59");
    KeepWidthFor(lblRunFigures, "table 9 of 9, 9:59:59 elapsed, ETA 9:59:59");
    bars->setColumnStretch(1, 1);

    auto* labels = new QVBoxLayout;
    labels->setSpacing(1);
    for (QLabel* label : {Label2, Label6, PostTime, SeekTime, Label7}) labels->addWidget(label);
    // Each label is sized from the same RunTexts function that writes it during a run, given large
    // figures.
    KeepWidthFor(Label2, app::CurrentTableLabel("transactions"));
    KeepWidthFor(Label6, app::PostedLabel(9999999));
    KeepWidthFor(PostTime, app::PostRateLabel(99999, 1 / 86400.0));
    KeepWidthFor(SeekTime, app::SeekRateLabel(99999, 1 / 86400.0));
    KeepWidthFor(Label7, app::LastValueLabel("9999999999"));
    auto* run = new QGridLayout;
    Button1->setMinimumSize(kRunButtonSize);
    Button2->setMinimumSize(kRunButtonSize);
    run->addWidget(Button1, 0, 0);
    run->addWidget(Button2, 0, 1);
    run->addWidget(CheckBox1, 1, 0, 1, 2);
    run->addWidget(chkVerify, 2, 0, 1, 2);
    auto* connections = new QHBoxLayout;
    connections->addWidget(lblConnections);
    connections->addWidget(spnConnections);
    connections->addStretch(1);
    run->addLayout(connections, 3, 0, 1, 2);
    // The counter labels fill column 2 beside all four rows of buttons and options, and take the
    // spare width.
    run->addLayout(labels, 0, 2, 4, 1);
    run->setColumnStretch(2, 1);

    // The list takes the height to spare.
    auto* window = new QVBoxLayout(this);
    window->addLayout(dataSources);
    window->addWidget(Label5);
    window->addWidget(ListBox1, 1);
    window->addLayout(bars);
    window->addLayout(run);
}

// The designed place, and room for the list's lines beyond the designed size, as far as the
// screen allows.
void TForm1::placeOnScreen() {
    // expandedTo keeps the larger of each dimension: a size hint of 600×380 asks for 600×409.
    const QRect place = app::PlaceOnScreen(kDesignedClientSize.expandedTo(sizeHint()), kDesignedPosition,
                                           screen()->availableGeometry());
    resize(place.size());
    move(place.topLeft());
}

void TForm1::setTabOrder() {
    QWidget* const order[] = {edtSrc,   btnSrcPick, Button3,      Button1,     edtDest,   btnDestPick, Button4,
                              ListBox1, Button2,    RadioPictera, RadioNorvak, CheckBox1, chkVerify,   spnConnections};
    // Each widget is chained to the one before it, so 14 widgets take 13 calls.
    for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

// The labels as a new run finds them: nothing of an earlier run is left on them.
void TForm1::resetRunLabels() {
    Label2->setText("Current Table:");
    Label6->setText("0 rows posted");
    PostTime->setText("Post Rate");
    SeekTime->setText("Seek Rate");
    Label7->setText("Last val:");
}

int TForm1::databaseType() const { return radioItems_->checkedId(); }

void TForm1::Button1Click() {
    // "Go!" may be enabled again between tables; a run never starts inside another.
    if (runInProgress_) return;
    // The flag is set before the thread starts, so a second click or an "Open" during the run
    // returns at once.
    runInProgress_ = true;
    runError_.clear();
    setOpenButtonsEnabled(false);
    resetRunLabels();
    progress_->runStarted();
    app::RunOptions options;
    options.verify = chkVerify->isChecked();
    options.workers = spnConnections->value();
    // The type and options are read here on the window's thread and copied into the thread.
    // Changing the radio buttons or options during a run does not reach it.
    worker_ = std::thread([this, type = databaseType(), options] {
        try {
            // The run holds references to both connections, the progress object and the flag,
            // which are all members of this window that outlive the thread.
            app::TableCopyRun run(connSrc, connDest, *progress_, Cancelled, schema::CheckNorvakSchema);
            run.run(type, options);
        } catch (const std::exception& e) {
            // runError_ is read only in runFinished after the join, so the thread's write is
            // visible there.
            runError_ = e.what();
        }
        // The queued call runs runFinished on the window's thread once the event loop gets to it;
        // its join then waits for this lambda to return.
        QMetaObject::invokeMethod(this, &TForm1::runFinished, Qt::QueuedConnection);
    });
}

void TForm1::runFinished() {
    // closeEvent calls runFinished directly after joining; the queued call that follows then finds
    // the flag cleared and returns here. With no run at all, it returns at once as well.
    if (!runInProgress_) return;
    waitForRun();
    progress_->runEnded();
    runInProgress_ = false;
    setOpenButtonsEnabled(true);
    applyGoRule();
    // The error box comes last, after the buttons are back as they should be.
    if (!runError_.empty()) app::ShowErrorBox(this, runError_);
}

void TForm1::waitForRun() {
    // A thread that was never started or is already joined is not joinable, so a second call
    // returns at once.
    if (worker_.joinable()) worker_.join();
}

// Cancel only raises the flag. The window stays in its run state until the thread queues
// runFinished.
void TForm1::Button2Click() { Cancelled = true; }

void TForm1::Button3Click() { openDataSource(connSrc, edtSrc, kSourceRole); }

void TForm1::Button4Click() { openDataSource(connDest, edtDest, kDestinationRole); }

void TForm1::RadioGroup1Click() { applyGoRule(); }

void TForm1::openDataSource(dbaccess::Connection& connection, const QLineEdit* field, const QString& role) {
    // The run works on both connections and their queries: they are not replaced under it.
    if (runInProgress_) return;
    // Closing first, then applying the rule, keeps "Go!" disabled while this side is not
    // connected, including while a login dialog is open.
    connection.close();
    applyGoRule();
    try {
        // The typed name is quoted, so it cannot add attributes to the connection string.
        connection.setConnectionString(dbaccess::SystemConnectionString(field->text().toStdString()));
        connection.open();
        messages_->append({role + " database opened."});
    } catch (const std::exception& e) {
        messages_->append({role + " database not opened: " + QString::fromStdString(e.what())});
        app::ShowErrorBox(this, e.what());
    }
    // Applied again on success and on failure, since the connection's state may have changed
    // either way.
    applyGoRule();
}

void TForm1::setOpenButtonsEnabled(bool enabled) {
    Button3->setEnabled(enabled);
    Button4->setEnabled(enabled);
}

void TForm1::connSrcWillConnect(dbaccess::ConnectEvent& event) { askForLogin(event, edtSrc, kSourceRole); }

void TForm1::connDestWillConnect(dbaccess::ConnectEvent& event) { askForLogin(event, edtDest, kDestinationRole); }

void TForm1::askForLogin(dbaccess::ConnectEvent& event, const QLineEdit* field, const QString& role) {
    // A fresh dialog per connect, so nothing typed is remembered; released after use.
    TfrmLogin dialog(this);
    dialog.setDataSource(role, field->text());
    // A cancelled dialog leaves the event's user name and password as they came.
    if (dialog.exec() != QDialog::Accepted) return;
    event.userName = dialog.edtUserName->text().toStdString();
    event.password = dialog.edtPassword->text().toStdString();
}

// For example, with Pictera chosen, the source open and the destination not, "Go!" stays disabled.
void TForm1::applyGoRule() { Button1->setEnabled(databaseType() >= 0 && connSrc.connected() && connDest.connected()); }

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing during a run cancels it; the run ends before the window goes.
    Cancelled = true;
    waitForRun();
    // runFinished restores the buttons and shows any error before the window closes.
    runFinished();
    QWidget::closeEvent(event);
}
