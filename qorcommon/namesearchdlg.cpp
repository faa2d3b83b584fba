/*
 * Shows the name search window and gives its caller the chosen customer number.
 * namesearch_runExport opens the files, runs the dialog, remembers the choice and closes the files
 * again. Typing restarts a short timer, whose end stops the old search and starts a new one on a
 * worker thread; the worker posts rows and status texts to the window's thread, tagged with a
 * search number so that late ones are dropped. A second thread asks the phone system for an active
 * call. Both threads are joined before the files close, and the search must not be joined while
 * the kit lock is held, because its thread needs that lock.
 */
#include "namesearchdlg.h"

#include "asteriskmanagerclient.h"
#include "datapath.h"
#include "datetext.h"
#include "exportframe.h"
#include "input.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "onscreenkeyboard.h"
#include "otherfiles.h"
#include "prefs.h"
#include "qorcommon.h"
#include "reportctrl.h"
#include "sessionenvironment.h"
#include "taskstatusbar.h"
#include "text.h"
#include "windowhelpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kTypingPauseMs = 300;
// The position is the number namesearch_statusIcon returns (0 blank to 5 cancelled by the
// customer), so the order here must follow that function.
constexpr const char* kIcons[] = {"blank.ico", "inprogress.ico", "completed.ico",
                                  "cancelled.ico", "confirmed.ico", "userCancel.ico"};

// Gives the key form of aridx: "123" and "0123" both become "00123".
std::string padded5(const std::string& number) {
    char text[6] = {};
    text_copyBounded(text, text_skipLeadingZeros(number.c_str()), sizeof text);
    text_zeroPad5(text);
    return text;
}

// Owned by the name search export: the AR data path and client the dialog's look-ups use.
struct ExportPaths {
    std::string dataPath, client;
};
// The appointment list points the kit at another module's path for a moment; these values let it
// switch back.
ExportPaths& exportPaths() {
    static ExportPaths paths;
    return paths;
}

} // namespace

CNameSearchDlg::CNameSearchDlg(const std::string& start, const std::string& lastCustomer,
                               const std::string& doctorId, bool optometry, QWidget* owner)
    : QDialog(owner), optometry_(optometry), lastCustomer_(lastCustomer), doctorId_(doctorId) {
    setObjectName("CNameSearchDlg");
    setWindowTitle("Name Search");
    resize(640, 470);
    auto* caption = new QLabel("Last / First Name", this);
    caption->setGeometry(12, 12, 130, 24);
    input_ = new CQOR_Input(this);
    QFont inputFont("Tahoma");
    inputFont.setPixelSize(14);
    input_->CreateInput('@', 30, 0x42, this, 1028, &inputFont, 0, nullptr);
    input_->setObjectName("1028");
    input_->setGeometry(145, 10, 300, 26);
    // The callback and the Enter action run on the window's thread, where the search number, the
    // timer and the widgets are used without a lock.
    input_->SetChangeCallback([this](CQOR_Input*) { textChanged(); });
    input_->SetEnterAction([this] { OnEnter(); }, 1);
    // The same filter sits on the input, the result list and the appointment list, so F3 and F4
    // work whichever of them has the focus.
    input_->installEventFilter(this);
    appointmentButton_ = new QPushButton("...", this);
    appointmentButton_->setObjectName("1031");
    appointmentButton_->setAutoDefault(false);
    appointmentButton_->setGeometry(452, 8, 50, 30);
    appointmentButton_->setIcon(QIcon("resource/appointment.ico"));
    appointmentButton_->setIconSize(QSize(24, 24));
    appointmentButton_->setVisible(optometry_);
    connect(appointmentButton_, &QPushButton::clicked, this, &CNameSearchDlg::OnAppointments);

    list_ = new CReportCtrl(this);
    list_->setObjectName("1029");
    list_->ModifyStyle(0, LVS_SINGLESEL);
    QFont listFont("Tahoma");
    listFont.setPixelSize(14);
    list_->setFont(listFont);
    list_->SetRowHeight(30);
    list_setExplorerStyle(list_);
    const struct {
        const char* title;
        int width;
    } columns[] = {{"Patient", 0}, {"Last Name", 15}, {"First Name", 15}, {"Address", 18}, {"Home Phone", 11}};
    for (const auto& c : columns) {
        CReportColumnDef def;
        def.title = c.title;
        def.width = c.width;
        list_->AddColumn(def);
    }
    // The hidden first column carries the customer number of each row; OnSelect reads the choice
    // from there.
    list_->setColumnHidden(0, true);
    list_->setGeometry(10, 46, 620, 340);
    list_->installEventFilter(this);
    connect(list_, &QAbstractItemView::doubleClicked, this, &CNameSearchDlg::OnSelect);
    connect(list_, &CReportCtrl::notifyParent, this, [this](int message, long long, long long) {
        if (message == RPT_ENTER)
            OnSelect();
    });

    appointments_ = new CReportCtrl(this);
    appointments_->setObjectName("5078");
    appointments_->hide();
    appointments_->installEventFilter(this);
    connect(appointments_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { takeAppointment(index.row()); });

    select_ = new QPushButton("&Select", this);
    select_->setObjectName("5100");
    advanced_ = new QPushButton("&Advanced", this);
    advanced_->setObjectName("1030");
    cancel_ = new QPushButton("Ca&ncel", this);
    cancel_->setObjectName("2");
    int x = 10;
    for (QPushButton* b : {select_, advanced_, cancel_}) {
        // Without this, a dialog button could take the Enter key that the input and the lists
        // handle themselves.
        b->setAutoDefault(false);
        b->setGeometry(x, 396, 120, 30);
        x += 130;
    }
    connect(select_, &QPushButton::clicked, this, &CNameSearchDlg::OnSelect);
    connect(advanced_, &QPushButton::clicked, this, &CNameSearchDlg::OnAdvanced);
    connect(cancel_, &QPushButton::clicked, this, &CNameSearchDlg::reject);

    auto* statusArea = new QWidget(this);
    statusArea->setGeometry(0, 0, 640, 470);
    statusArea->lower();
    status_ = dialog_addStatusBar(this, statusArea);
    statusIcon_ = new QLabel(status_);
    statusIcon_->hide();
    statusLabel_ = new QLabel(status_);
    status_->addWidget(statusIcon_);
    status_->addWidget(statusLabel_, 1);

    // The timer has to exist before the start text is set below, because a change of the input
    // starts it.
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &CNameSearchDlg::OnSearchTimer);

    input_->SetValue(start);
    // Recorded as already seen, so a later change callback that brings the same text starts no
    // search.
    lastText_ = start.substr(0, 80);
    input_->setFocus();
    {
        // The lock covers only these look-ups and is released at the end of the block, before the
        // threads and timer that follow can come into play.
        std::lock_guard<std::mutex> kit(namesearch_kitLock());
        if (!lastCustomer_.empty()) {
            const long address = EQLKEY(2, padded5(lastCustomer_).c_str());
            if (address != 0) {
                otherFile_setAddress(OtherArMast, address);
                otherFile_read(OtherArMast, true);
                setStatus(QString::fromStdString(num_printf(
                    "* Enter Name as Last/First or Phone%s, Press F3 to load Number %s (%s) *",
                    optometry_ ? " or Health Care Number" : "", text_skipLeadingZeros(lastCustomer_.c_str()),
                    otherFile_field(OtherArMast, 1))));
            }
        }
        // With fewer than 50 customers the full list fits under the hit cap, so even an empty or
        // one-character text is searched and the list fills as soon as the window opens.
        smallFile_ = DATENT(1) < kNameSearchHitMax;
    }
    startCallCheck();
    touch_ = std::getenv("QOR_TOUCHOSK") != nullptr;
    if (touch_) {
        show();
        osk_open(this, 1);
    }
    if (smallFile_)
        timer_->start(kTypingPauseMs);
}

// Both threads use this object, so they must have ended before its members go; destroying a
// std::thread that is still joinable would also end the program. Calls still queued for the dialog
// are dropped by Qt.
CNameSearchDlg::~CNameSearchDlg() {
    stopSearch();
    stopCallCheck();
    if (touch_)
        osk_close();
}

QString CNameSearchDlg::statusText() const {
    return statusLabel_->text();
}

bool CNameSearchDlg::callIconShown() const {
    return !statusIcon_->isHidden();
}

void CNameSearchDlg::setStatus(const QString& text) {
    statusLabel_->setText(text);
}

// Each real change restarts the single-shot timer, so a search begins only after 300 ms without
// typing. Text beyond 80 characters is cut off on both sides of the comparison and so counts as no
// change.
void CNameSearchDlg::textChanged() {
    const std::string text = input_->GetValueStr().substr(0, 80);
    if (text == lastText_)
        return;
    lastText_ = text;
    typing_ = true;
    timer_->start(kTypingPauseMs);
}

void CNameSearchDlg::OnSearchTimer() {
    timer_->stop();
    typing_ = false;
    // The old search has to end before the list is cleared: its join makes the rows still queued
    // out of date, so they cannot land in the new list.
    stopSearch();
    const std::string text = input_->GetValueStr().substr(0, 80);
    list_->DeleteRows(RPT_ALL);
    // stopSearch may just have set this text; it is kept so that the user sees why the former
    // results are gone.
    if (statusText() != "Search interrupted")
        setStatus("");
    // In a larger file a single character would match too much, so at least two are needed.
    if (text.size() > 1 || smallFile_)
        startSearch(text);
}

// Needs the former thread to be joined already, as OnSearchTimer does: assigning to a joinable
// std::thread ends the program, and clearing the cancel flag would let an old search run on.
void CNameSearchDlg::startSearch(const std::string& text) {
    const int search = ++searchNumber_;
    cancelSearch_ = false;
    searchRunning_ = true;
    const bool optometry = optometry_;
    // The text and the edition are copied into the thread, so it reads neither the widgets nor a
    // string that typing may change.
    searchThread_ = std::thread([this, search, text, optometry] {
        auto post = [this, search](std::function<void()> work) {
            // The queued call runs on the window's thread, and the number is compared there, at
            // delivery. If search 4 posted a row and search 5 has begun since, the row is dropped.
            QMetaObject::invokeMethod(
                this, [this, search, work] {
                    if (search == searchNumber_)
                        work();
                },
                Qt::QueuedConnection);
        };
        const NameSearchOutcome outcome = namesearch_run(
            text, optometry, cancelSearch_,
            [&](const NameSearchRow& row) { post([this, search, row] { addRow(search, row); }); },
            [&](const std::string& status) { post([this, status] { setStatus(QString::fromStdString(status)); }); });
        post([this, outcome] {
            if (outcome.cacheError) {
                setStatus("");
                msg_box("Cache error - contact QOR");
            } else if (outcome.cancelled) {
                setStatus("Cancelled");
            } else {
                setStatus(QString::fromStdString(namesearch_statusText(outcome.hits)));
            }
        });
        searchRunning_ = false;
    });
}

// Can be called at any time from the window's thread, and a second call returns at once. A
// finished thread stays joinable until it is joined here, so the join is needed even when nothing
// is running.
void CNameSearchDlg::stopSearch() {
    if (!searchThread_.joinable())
        return;
    // Read before the cancel flag is set and the thread joined; afterwards it would be false in
    // every case and an interrupted search could not be told from a finished one.
    const bool running = searchRunning_;
    cancelSearch_ = true;
    searchThread_.join();
    // Whatever it posted belongs to a finished search.
    ++searchNumber_;
    if (running)
        setStatus("Search interrupted");
}

// The thread looks at the flag only before and after its login, so the join may wait for a call to
// the phone system to return.
void CNameSearchDlg::stopCallCheck() {
    cancelCall_ = true;
    if (callThread_.joinable())
        callThread_.join();
}

void CNameSearchDlg::addRow(int search, const NameSearchRow& row) {
    if (search != searchNumber_)
        return;
    const int r = list_->InsertRow(-1, row.number.c_str());
    list_->SetCellText(r, 1, row.last.c_str());
    list_->SetCellText(r, 2, row.first.c_str());
    list_->SetCellText(r, 3, row.address.c_str());
    list_->SetCellText(r, 4, row.phone.c_str());
    // The last column is fitted at the first and the ninth row only, not again for each row that
    // arrives.
    if (r == 0 || r == 8)
        list_->AutoSizeLastColumn();
}

void CNameSearchDlg::startCallCheck() {
    // The configuration and the preferences are read here; the thread only talks to the system.
    phone_ = std::make_unique<AsteriskManagerClient>();
    phone_->sessionState = g_session.sessionState;
    // Without readable phone settings no thread is started and the status text stays as it was.
    if (!phone_->ReadSettings(nullptr))
        return;
    callRunning_ = true;
    const QString before = statusText();
    setStatus("Checking phone...");
    callThread_ = std::thread([this, before] {
        std::string number;
        // Checked again after the login, so a window that is closing does not wait for the
        // extension query as well.
        if (!cancelCall_ && phone_->Login() && !cancelCall_)
            number = phone_callerDigits(phone_->CallerOnExtension());
        QMetaObject::invokeMethod(
            this, [this, number, before] {
                if (!number.empty()) {
                    callerNumber_ = number;
                    statusIcon_->setPixmap(QIcon("resource/contact.ico").pixmap(16, 16));
                    statusIcon_->show();
                    // callerNumber_ is set here, on the window's thread, so F4 does nothing until
                    // this result has been delivered.
                    setStatus(QString::fromStdString(
                        num_printf("* Active phone call detected - Press F4 to search for %s *", number.c_str())));
                } else if (statusText() == "Checking phone...") {
                    // The old text comes back only if the checking text still stands; a search may
                    // have written its own status meanwhile, and that one is kept.
                    setStatus(before);
                }
            },
            Qt::QueuedConnection);
        callRunning_ = false;
    });
}

// The one way to accept the dialog. Both threads end first, so that the caller can close the files
// as soon as exec returns.
void CNameSearchDlg::choose(const std::string& key) {
    stopSearch();
    stopCallCheck();
    chosen_ = key;
    done(QDialog::Accepted);
}

void CNameSearchDlg::OnSelect() {
    // Once a key is chosen, a further double click or Enter that still arrives must not replace
    // it.
    if (!chosen_.empty())
        return;
    if (list_->CountRows(RPT_SELECTED) != 1) {
        msg_box("Please select a Patient", "Patient", MsgOk);
        return;
    }
    const int row = list_->FindNextRow(RPT_SELECTED, -1);
    choose(list_->GetItemText(row, 0));
}

void CNameSearchDlg::OnAdvanced() {
    // Not a customer number but a mark for the caller; the export passes it on without storing it
    // as the last customer.
    choose("]]ADV");
}

// A typed customer number wins over the list: "123" is accepted at once if 00123 exists. Otherwise
// Enter moves into the results, and a single result is taken directly.
void CNameSearchDlg::OnEnter() {
    const std::string text = input_->GetValueStr();
    std::string number;
    {
        // The block releases the lock before choose or stopSearch can join the search thread;
        // joining with the lock held would deadlock with a search waiting for it.
        std::lock_guard<std::mutex> kit(namesearch_kitLock());
        number = namesearch_findNumber(text);
    }
    if (!number.empty()) {
        choose(number);
        return;
    }
    if (!typing_)
        stopSearch();
    if (list_->GetRowCount() > 0) {
        list_->SetRowState(0, RPT_SELECT | RPT_FOCUS);
        list_->setFocus();
        if (list_->GetRowCount() == 1)
            OnSelect();
    }
}

void CNameSearchDlg::OnF3() {
    if (!lastCustomer_.empty())
        choose(lastCustomer_);
}

void CNameSearchDlg::OnF4() {
    if (callerNumber_.empty())
        return;
    input_->SetValue(callerNumber_);
    input_->selectAll();
    input_->setFocus();
    // Setting the text here and calling the timer's handler directly searches at once, without the
    // typing pause; the handler also stops a timer that the change of the input may have started.
    lastText_ = callerNumber_;
    OnSearchTimer();
}

bool CNameSearchDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F3) {
            OnF3();
            return true;
        }
        if (key == Qt::Key_F4) {
            OnF4();
            return true;
        }
        if (watched == appointments_ && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            takeAppointment(appointments_->FindNextRow(RPT_SELECTED, -1));
            return true;
        }
    }
    // The appointment list acts as a popup: it closes as soon as the focus goes elsewhere.
    if (watched == appointments_ && event->type() == QEvent::FocusOut)
        appointments_->hide();
    return QDialog::eventFilter(watched, event);
}

void CNameSearchDlg::OnAppointments() {
    if (appointments_->isVisible()) {
        appointments_->hide();
        return;
    }
    // Columns and icons are added at the first opening only; a second pass would add the columns
    // again.
    if (!appointmentsSetUp_) {
        appointmentsSetUp_ = true;
        for (const auto& [title, width] : {std::pair<const char*, int>{"Patient", 0}, {"Time", 7}, {"Name", 25}}) {
            CReportColumnDef def;
            def.title = title;
            def.width = width;
            appointments_->AddColumn(def);
        }
        appointments_->setColumnHidden(0, true);
        appointments_->SetExtendedStyle(LVS_EX_CHECKBOXES);
        QList<QIcon> icons;
        for (const char* name : kIcons)
            icons.push_back(QIcon(QString("resource/") + name));
        appointments_->SetImageList(icons);
    }
    appointments_->DeleteRows(RPT_ALL);
    std::vector<AppointmentRow> rows;
    {
        std::lock_guard<std::mutex> kit(namesearch_kitLock());
        const CommonModuleRow& inv = *common_moduleRow(4);
        // The event files belong to another module, so the kit is pointed there and back within
        // one hold of the lock; a search running in between would otherwise work with the wrong
        // path.
        MKN_SETUP(inv.path.c_str(), inv.client.c_str());
        otherFile_open(OtherInvEvent);
        const QDate today = QDate::currentDate();
        const QTime now = QTime::currentTime();
        rows = namesearch_appointments(today.toString("yyyyMMdd").toStdString(), now.hour() * 100 + now.minute(),
                                       doctorId_);
        otherFile_close(OtherInvEvent);
        MKN_SETUP(exportPaths().dataPath.c_str(), exportPaths().client.c_str());
    }
    for (const AppointmentRow& a : rows) {
        const int r = appointments_->InsertRow(-1, a.number.c_str());
        appointments_->SetCellText(r, 1, a.time.c_str());
        appointments_->SetCellText(r, 2, a.name.c_str());
        appointments_->SetItemImage(r, 1, a.icon);
    }
    const QRect button = appointmentButton_->geometry();
    // With a button 30 high, four rows give 30 + 15 + 19 * 3 = 102; from 18 rows on the height
    // stays at 365.
    const int height = std::min(365, button.height() + 15 + 19 * std::max(0, static_cast<int>(rows.size()) - 1));
    appointments_->setGeometry(button.right() + 2, button.top() - 15, 300, height);
    appointments_->show();
    appointments_->raise();
    appointments_->setFocus();
}

void CNameSearchDlg::takeAppointment(int row) {
    // FindNextRow's answer is passed in unchecked, so a row outside the list, as when none is
    // selected, is ignored here.
    if (row < 0 || row >= appointments_->GetRowCount())
        return;
    const std::string number = appointments_->GetItemText(row, 0);
    input_->SetValue(number);
    choose(number);
}

void CNameSearchDlg::reject() {
    stopSearch();
    stopCallCheck();
    QDialog::reject();
}

// QDialog's own close handling may call reject, which stops the threads again; by then neither is
// joinable, so that does nothing.
void CNameSearchDlg::closeEvent(QCloseEvent* event) {
    stopSearch();
    stopCallCheck();
    QDialog::closeEvent(event);
}

const char* namesearch_runExport(const char* dataPath, const char* client, const char* startText, int mode) {
    // Owned by ar_nameSearch: the chosen key or "]]ADV" until its next call.
    static char result[16];
    result[0] = '\0';
    common_sessionSetUp(SetUpControlFile | SetUpInstallFacts | SetUpTheme);
    if (!common_haveApplication())
        return result;
    // Remembers whether this call started the kit, because only then may it shut the kit down at
    // the end; a caller's running kit is left open.
    const bool started = common_startKit(CommonKitBracket::Isam, 12, 60, 4) == 0;
    exportPaths() = {dataPath ? dataPath : "", client ? client : ""};
    const bool optometry = g_session.optometryEdition != 0;
    {
        // Released before the dialog is built: the constructor and the search thread take the same
        // lock themselves.
        std::lock_guard<std::mutex> kit(namesearch_kitLock());
        MKN_SETUP(exportPaths().dataPath.c_str(), exportPaths().client.c_str());
        arCustomer_open();
        db_openFile("arextra", 3, ISAM_SHARED);
        db_openFile("arextra_cust", 4, ISAM_SHARED);
        db_openFile("arextra_name", 5, ISAM_SHARED);
        arExtra_checkSize();
        if (optometry)
            otherFile_open(OtherArPatient);
    }
    const std::string lastCustomer = prefs_getValue("LAST_CUST");
    // Only mode 1 passes a doctor id, which turns the appointment list into that doctor's whole
    // day; otherwise the list covers the time around now.
    const std::string doctorId = mode == 1 ? std::string(prefs_getValue("LAST_DOCTORID")) : std::string();
    std::string chosen;
    {
        // The inner block destroys the dialog, and so joins its threads, before the files are
        // closed below.
        CNameSearchDlg dialog(startText ? startText : "", lastCustomer, doctorId, optometry,
                              QApplication::activeWindow());
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.chosen();
    }
    // A cancelled dialog leaves chosen empty, and the former customer is written back instead of
    // an empty value.
    if (chosen != "]]ADV")
        prefs_setValue("LAST_CUST", chosen.empty() ? lastCustomer.c_str() : chosen.c_str());
    {
        std::lock_guard<std::mutex> kit(namesearch_kitLock());
        for (int n : {1, 2, 3, 5, 4})
            CLSFIL(n, ISAM_SHARED);
        if (optometry)
            otherFile_close(OtherArPatient);
        // The phone index is opened only by a phone search, so it is closed through its own flag
        // and not in the loop above.
        namesearch_closePhoneIndex();
    }
    if (started)
        CLISAM();
    // The text is copied into the static buffer because chosen ends with this function while the
    // caller keeps the pointer.
    text_copyBounded(result, chosen.c_str(), sizeof result);
    return result;
}

extern "C" const char* ar_nameSearch(const char* dataPath, const char* client, const char* startText, int mode) {
    return namesearch_runExport(dataPath, client, startText, mode);
}
