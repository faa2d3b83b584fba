/*
 * Runs one punch at a time for whoever stands at the screen. A number entered or a row
 * double-clicked goes through OnEmployeeEnter, which takes the moment, offers a rounded time and
 * starts the countdown on the one button that applies. The countdown running out, or a press by
 * hand, reaches OnClockIn or OnClockOut, which write with the moment kept in m_now; Reset then
 * puts the page back. A filled m_current means a punch is under way, and the punch and spin
 * handlers do nothing without it.
 */
#include "clockpage.h"

#include "balloon.h"
#include "clockemployees.h"
#include "combobox.h"
#include "input.h"
#include "msgseam.h"
#include "qorcommon.h"
#include "reportctrl.h"
#include "session.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kRefreshMs = 5 * 60 * 1000;

} // namespace

// Follows one button at a time: a second Start without a Stop would leave the first button with
// its counting caption. Without a timer the caption still changes, and the owner calls Tick
// itself.
void CClockCountdown::Start(QPushButton* button, const char* verb, const char* captionFormat, const char* caption) {
    m_button = button;
    m_verb = verb;
    m_format = captionFormat;
    m_caption = caption;
    m_left = kSeconds;
    char text[64];
    std::snprintf(text, sizeof text, m_format.c_str(), m_verb.c_str(), m_left);
    button->setText(text);
    if (m_timer)
        m_timer->start();
}

bool CClockCountdown::Tick() {
    if (!m_button)
        return false;
    // From a start of 5 the ticks show 4, 3, 2 and 1, and the fifth presses the button.
    --m_left;
    if (m_left > 0) {
        char text[64];
        std::snprintf(text, sizeof text, m_format.c_str(), m_verb.c_str(), m_left);
        m_button->setText(text);
        return false;
    }
    // Stop clears m_button, so the pointer is copied first. Stopping before the click keeps a
    // further tick from pressing again while the click's handler has a message box open.
    QPushButton* button = m_button;
    Stop();
    button->click();
    return true;
}

// May be called when nothing runs: with no button the caption is left alone.
void CClockCountdown::Stop() {
    if (m_timer)
        m_timer->stop();
    if (m_button)
        m_button->setText(QString::fromStdString(m_caption));
    m_button = nullptr;
    m_left = 0;
}

CClockPage::CClockPage(bool payAlone, QWidget* parent) : QWidget(parent), m_payAlone(payAlone) {
    auto* label = new QLabel("Employee", this);
    label->setGeometry(20, 24, 80, 24);
    m_employee = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropDown);
    m_employee->setObjectName("clockEmployee");
    m_employee->SetFormat('A', 5, 0);
    m_employee->setEditable(true);
    m_employee->SetSearchType(9);
    m_employee->setGeometry(100, 22, 260, 26);
    m_employee->SetEnterCallback([this](CQOR_ComboBox* combo) {
        std::string typed = combo->currentText().toStdString();
        const int index = combo->currentIndex();
        // The text still being that of the selected item means it was picked from the list, so its
        // code is the employee number. Text edited since then is taken as typed.
        if (index >= 0 && combo->itemText(index).toStdString() == typed)
            typed = combo->itemCode(index);
        return OnEmployeeEnter(typed);
    });
    m_name = new QLabel(this);
    m_name->setGeometry(370, 24, 300, 24);
    auto* timeLabel = new QLabel("Time", this);
    timeLabel->setGeometry(20, 64, 80, 24);
    m_time = new CQOR_Input(this);
    m_time->setObjectName("clockTime");
    m_time->SetFormat('@', 5, 0);
    m_time->setReadOnly(true);
    m_time->setGeometry(100, 62, 80, 26);
    m_time->setFont(QFont("Tahoma", 14, QFont::Bold));
    m_spin = new CTimeSpin(this);
    m_spin->setGeometry(182, 62, 20, 26);
    m_spin->onStep = [this](int steps) { OnSpin(steps); };
    m_in = new QPushButton("Clock In", this);
    m_out = new QPushButton("Clock Out", this);
    m_cancel = new QPushButton("Cancel", this);
    for (QPushButton* b : {m_in, m_out, m_cancel}) {
        b->setAutoDefault(false);
        b->setEnabled(false);
    }
    m_in->setGeometry(220, 58, 130, 34);
    m_out->setGeometry(360, 58, 130, 34);
    m_cancel->setGeometry(500, 58, 100, 34);
    connect(m_in, &QPushButton::clicked, this, [this] { OnClockIn(); });
    connect(m_out, &QPushButton::clicked, this, [this] { OnClockOut(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });

    m_list = new CReportCtrl(this);
    m_list->setObjectName("clockList");
    m_list->AddColumn({"", 'A', 6, {}});
    m_list->AddColumn({"Employee", '@', 20, {}});
    m_list->AddColumn({"Time In", '@', 8, {}});
    m_list->AddColumn({"Time Out", '@', 8, {}});
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // The combo is disabled while a punch is under way, so a double click cannot switch
        // employees in the middle of one.
        if (!m_employee->isEnabled() || !index.isValid())
            return;
        OnEmployeeEnter(m_list->GetItemText(index.row(), 0));
    });

    m_tick = new QTimer(this);
    m_tick->setInterval(1000);
    connect(m_tick, &QTimer::timeout, this, [this] { OnCountdownTick(); });
    m_countdown.SetTimer(m_tick);
    m_refresh = new QTimer(this);
    m_refresh->setInterval(kRefreshMs);
    connect(m_refresh, &QTimer::timeout, this, [this] { RefreshList(); });
}

void CClockPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The lower bounds keep the list from a zero or negative size in a tiny window; a page of 640
    // by 480 gives it 600 by 350.
    m_list->setGeometry(20, 110, std::max(100, width() - 40), std::max(60, height() - 130));
}

void CClockPage::FillEmployees() {
    _messagewindow_settext("Scanning employees...");
    m_employee->ClearItems(1);
    for (const ClockEmployee& e : clockemployees_punchList())
        m_employee->AddItem(e.number, clockemployees_comboText(e));
    _messagewindow_settext("");
    m_employee->setCurrentIndex(-1);
    m_employee->QComboBox::setEditText(QString());
}

void CClockPage::Init(const ClockSettings& settings) {
    // Stored before the list is filled, because RefreshList reads showAll from it.
    m_settings = settings;
    m_spin->setVisible(m_settings.allowUserChange == 1);
    FillEmployees();
    m_employee->setFocus();
    balloon_showForControl("Employee", "Type Employee Number and press Enter\n\nType a question mark to search",
                           m_employee, 1);
    RefreshList();
}

bool CClockPage::TakeNow() {
    return clock_takeNow(m_payAlone, m_now);
}

// Returns 0 once the countdown runs and 1 for a refusal. m_current is set after the last check, so
// a refused employee cannot be punched by the handlers.
int CClockPage::OnEmployeeEnter(const std::string& typed) {
    ClockEmployee e;
    if (!clockemployees_find(typed, e)) {
        msg_box("Employee not found", "Employee");
        m_employee->setCurrentIndex(-1);
        m_employee->QComboBox::setEditText(QString());
        m_current.clear();
        return 1;
    }
    if (e.terminated) {
        msg_box("Employee is terminated", "Employee");
        return 1;
    }
    if (e.excluded) {
        msg_box("Employee is configured to not use the Time Board", "Employee");
        return 1;
    }
    m_name->setText(QString::fromStdString(e.name));
    if (!TakeNow())
        return 1;
    std::string openDay;
    // Done before looking for an open punch: one forgotten on an earlier day is closed here, and
    // the employee is then offered Clock In instead of Clock Out.
    clock_autoClockOut(e.number.c_str(), m_now.date, &openDay);
    bool open = clock_findOpen(e.number.c_str()) != 0;
    // Asked for a clock-out only, and only when the window has set the hook.
    if (open && hasActiveServiceWork && hasActiveServiceWork(e.number)) {
        if (!session_isInternalAccount()) {
            msg_box("Active Service Order(s), cannot continue", "Employee");
            return 1;
        }
        if (msg_box("Active Service Order(s), cannot continue\n\nIgnore this?", "Employee", MsgYesNo) != AnswerYes)
            return 1;
    }
    m_current = e.number;
    // The first four digits are hours and minutes: 081200 gives 0812, which a 15 minute increment
    // to the nearest offers as 08:15.
    const std::string hhmm = m_now.time.substr(0, 4);
    m_time->SetValue(clock_roundTime(hhmm.c_str(), m_settings.increment, m_settings.roundMethod));
    m_in->setEnabled(!open);
    m_out->setEnabled(open);
    m_employee->setEnabled(false);
    m_cancel->setEnabled(true);
    if (onBusy)
        onBusy(true);
    if (open)
        m_countdown.Start(m_out, "Out", "Clock %s (%d)", "Clock Out");
    else
        m_countdown.Start(m_in, "In", "Clock %s (%d)", "Clock In");
    return 0;
}

void CClockPage::OnCountdownTick() {
    m_countdown.Tick();
}

void CClockPage::OnSpin(int steps) {
    if (m_current.empty() || m_settings.allowUserChange != 1)
        return;
    // The countdown is not started again after a step, so the employee then has to press the
    // button.
    m_countdown.Stop();
    m_time->SetValue(clock_spinTime(m_time->GetValue(), m_settings.increment, steps));
}

void CClockPage::OnClockIn() {
    if (m_current.empty())
        return;
    m_countdown.Stop();
    const std::string time = m_time->GetValue();
    // Date and time are those taken when the employee was entered, not when the button went down;
    // the time field supplies the time that counts.
    clock_punchIn(m_current.c_str(), m_now.date.c_str(), m_now.time.c_str(), time.c_str(), "");
    RefreshList();
    Reset();
}

void CClockPage::OnClockOut() {
    if (m_current.empty())
        return;
    m_countdown.Stop();
    const std::string time = m_time->GetValue();
    clock_punchOut(m_current.c_str(), m_now.date.c_str(), m_now.time.c_str(), time.c_str(), "");
    RefreshList();
    Reset();
}

void CClockPage::OnCancel() {
    Reset();
}

void CClockPage::Reset() {
    // Must come before m_current is cleared and the buttons go grey, so that no tick is left to
    // press one and the caption is plain again.
    m_countdown.Stop();
    m_time->SetValue("");
    m_employee->setCurrentIndex(-1);
    m_employee->QComboBox::setEditText(QString());
    m_name->clear();
    m_current.clear();
    m_employee->setEnabled(true);
    m_cancel->setEnabled(false);
    m_in->setEnabled(false);
    m_out->setEnabled(false);
    if (onBusy)
        onBusy(false);
    // Comes after the combo is enabled, since Qt gives no focus to a disabled widget.
    m_employee->setFocus();
}

void CClockPage::RefreshList() {
    // The list shows the day of the last now; before the first punch, the local day.
    std::string today = m_now.date;
    if (today.empty()) {
        ClockNow local;
        // Asks for the computer's own clock and leaves m_now empty, so merely showing the list
        // needs no server.
        clock_takeNow(true, local);
        today = local.date;
    }
    m_list->DeleteRows(RPT_ALL);
    for (const ClockRow& r : clock_todayRows(today, m_settings.showAll == 1)) {
        const int row = m_list->InsertRow(m_list->GetRowCount(), r.employee.c_str());
        m_list->SetRowKey(row, static_cast<int>(r.address));
        m_list->SetCellText(row, 1, r.name.c_str());
        m_list->SetCellText(row, 2, r.timeIn.c_str());
        m_list->SetCellText(row, 3, r.timeOut.c_str());
    }
    // Starting a running QTimer begins its interval anew, so the five minutes count from the
    // latest fill, whatever caused it.
    StartRefresh();
}

void CClockPage::StopRefresh() {
    m_refresh->stop();
}

void CClockPage::StartRefresh() {
    m_refresh->start();
}
