/*
 * Lets an administrator correct time clock punches and change the clock's settings. The
 * administration dialog lists the punches of an employee and date range, each row keyed by its
 * record address in the clock file. Add and Edit open the entry dialog, which hands its fields to
 * clock_saveEntry and stays open until the punch is written or the user cancels. Edit and Delete
 * lock the record before the user is asked anything. Punch changes reach the file at once, while
 * the settings are written on OK, so Cancel drops the settings but not the punches.
 */
#include "clockadmindlg.h"

#include "balloon.h"
#include "clockemployees.h"
#include "combobox.h"
#include "combodaterange.h"
#include "input.h"
#include "msgseam.h"
#include "qorcommon.h"
#include "reportctrl.h"
#include "session.h"
#include "sessionenvironment.h"
#include "windowhelpers.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include <cstdio>

namespace {

constexpr ColorRef kYellow = rgbColor(255, 255, 0);
// Must agree with the AddColumn calls in the constructor and the cells filled by ShowRow, which
// colours columns 0 to 6 by it.
constexpr int kColumns = 7;

// Every time of the day from 00:00 in steps of the increment.
void fillTimes(CQOR_ComboBox* combo, int increment) {
    combo->ClearItems(1);
    // The blank entry lets a punch be saved without a time, such as one not clocked out yet.
    combo->AddItem("", "");
    // An increment of zero would never advance the loop, so zero and negative values fall back to
    // 15. A step of 20 gives 72 times, from 00:00 to 23:40.
    const int step = increment > 0 ? increment : 15;
    for (int m = 0; m < 24 * 60; m += step) {
        char code[16], text[16];
        // The code has a leading zero and the shown text a space: minute 545 is 545 / 60 = 9 and
        // 545 % 60 = 5, stored as "09:05" and shown as " 9:05".
        std::snprintf(code, sizeof code, "%02d:%02d", m / 60, m % 60);
        std::snprintf(text, sizeof text, "%2d:%02d", m / 60, m % 60);
        combo->AddItem(code, text);
    }
}

// Gives the date in the clock's own form, which ShowRow compares with the first eight characters
// of a punch's clock-in.
std::string todayLong(bool payAlone) {
    ClockNow now;
    clock_takeNow(true, now);
    (void)payAlone;
    return now.date;
}

} // namespace

// ---- the entry

CClockEntryDlg::CClockEntryDlg(const ClockSettings& settings, long address, const std::string& proposedDate,
                               bool payAlone, QWidget* parent)
    : QDialog(parent), m_address(address), m_payAlone(payAlone) {
    setWindowTitle("Edit");
    setFont(QFont("Tahoma", 10));
    resize(420, 260);
    auto label = [this](const char* text, int y) {
        auto* l = new QLabel(text, this);
        l->setGeometry(20, y, 100, 24);
    };
    label("Date", 20);
    label("Employee", 55);
    label("Clock In", 90);
    label("Clock Out", 125);
    label("Note", 160);
    m_date = new CQOR_Input(this);
    m_date->SetFormat('G', 8, 0);
    m_date->setGeometry(120, 18, 120, 26);
    m_employee = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    m_employee->SetFormat('A', 5, 0);
    m_employee->setGeometry(120, 53, 270, 26);
    m_in = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    m_in->SetFormat('@', 5, 0);
    m_in->setGeometry(120, 88, 100, 26);
    m_out = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    m_out->SetFormat('@', 5, 0);
    m_out->setGeometry(120, 123, 100, 26);
    m_note = new CQOR_Input(this);
    m_note->SetFormat('@', 40, 0);
    m_note->setGeometry(120, 158, 280, 26);
    // The lists are filled before the punch's times are set further down, so that those values
    // have entries to match.
    fillTimes(m_in, settings.increment);
    fillTimes(m_out, settings.increment);
    auto* save = new QPushButton("Save", this);
    auto* cancel = new QPushButton("Cancel", this);
    save->setGeometry(100, 210, 100, 28);
    cancel->setGeometry(220, 210, 100, 28);
    connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

    // Address 0 means a new punch. The proposed date is filled in, but no employee is selected, so
    // one has to be picked on purpose.
    if (address == 0) {
        m_date->SetValue(proposedDate);
        for (const ClockEmployee& e : clockemployees_punchList())
            m_employee->AddItem(e.number, clockemployees_comboText(e));
        m_employee->setCurrentIndex(-1);
        return;
    }
    // For an existing punch the list holds just its own employee and is disabled, so the punch
    // cannot be moved to someone else. Building the entry by hand also works for an employee who
    // is no longer in the punch list.
    const ClockRow r = clock_readRow(address);
    ClockEmployee e;
    e.number = r.employee;
    e.name = clockemployees_name(r.employee);
    m_employee->AddItem(e.number, clockemployees_comboText(e));
    m_employee->setCurrentIndex(0);
    m_employee->setEnabled(false);
    m_date->SetValue(r.date);
    // A date already on the punch can be changed by an internal account alone. A blank one may be
    // filled in by others as well.
    m_date->setEnabled(r.date.empty() || session_isInternalAccount());
    m_in->SetValue(r.timeIn);
    m_out->SetValue(r.timeOut);
    m_note->SetValue(r.note);
}

// The names must match the field names that clock_saveEntry returns. A name that is not matched
// here points the balloon at the note.
QWidget* CClockEntryDlg::FieldOf(const std::string& name) const {
    if (name == "Date")
        return m_date;
    if (name == "Employee")
        return m_employee;
    if (name == "Clock In")
        return m_in;
    if (name == "Clock Out")
        return m_out;
    return m_note;
}

void CClockEntryDlg::OnSave() {
    ClockEntryInput in;
    in.date = m_date->GetValue();
    // With nothing selected the index is -1, and an empty code is passed on instead of asking the
    // list for an item that does not exist.
    in.employee = m_employee->currentIndex() >= 0 ? m_employee->itemCode(m_employee->currentIndex()) : "";
    in.employeeListed = !in.employee.empty();
    in.clockIn = m_in->currentIndex() >= 0 ? m_in->itemCode(m_in->currentIndex()) : "";
    in.clockOut = m_out->currentIndex() >= 0 ? m_out->itemCode(m_out->currentIndex()) : "";
    in.note = m_note->GetValue();
    m_result = clock_saveEntry(in, m_address, m_payAlone);
    // A message means the entry was refused: it is shown beside the field concerned and the dialog
    // stays open with the input kept.
    if (!m_result.message.empty()) {
        balloon_showForControl("", m_result.message, FieldOf(m_result.field), BalloonWarning);
        return;
    }
    // A result that is neither written nor explained by a message also leaves the dialog open. The
    // caller reads m_result for the new record's address.
    if (m_result.rc == ClockWritten)
        accept();
}

// ---- the administration

CClockAdminDlg::CClockAdminDlg(ClockSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_payAlone(g_session.payAlone != 0) {
    setWindowTitle("Administration");
    setFont(QFont("Tahoma", 10));
    qor_setResolution(this, 2, 28);
    // Falls back to a fixed size when the resolution set above leaves the window too narrow for
    // the controls.
    if (width() < 700)
        resize(900, 640);
    // OnAdd and OnEdit open the entry dialog through this function, so a caller able to replace it
    // can drive the dialog without a modal loop.
    m_runEntry = [](CClockEntryDlg& entry) { return entry.exec(); };

    m_configBox = new QGroupBox("Configuration", this);
    m_configBox->setGeometry(15, 10, 860, 120);
    auto label = [](QWidget* parent, const char* text, int x, int y) {
        auto* l = new QLabel(text, parent);
        l->setGeometry(x, y, 140, 24);
    };
    label(m_configBox, "Rounding Increment", 15, 25);
    label(m_configBox, "Rounding Method", 15, 55);
    label(m_configBox, "Show Employees", 15, 85);
    m_increment = new CQOR_ComboBox(m_configBox, CQOR_ComboBox::KindDropList);
    for (int minutes : {1, 6, 10, 15, 20, 30})
        m_increment->AddItemNumber(minutes, std::to_string(minutes));
    m_method = new CQOR_ComboBox(m_configBox, CQOR_ComboBox::KindDropList);
    m_method->AddItemNumber(1, "Normal");
    m_method->AddItemNumber(2, "Down");
    m_method->AddItemNumber(3, "Up");
    m_show = new CQOR_ComboBox(m_configBox, CQOR_ComboBox::KindDropList);
    m_show->AddItemNumber(1, "All");
    m_show->AddItemNumber(0, "Clocked-In");
    m_increment->setGeometry(160, 23, 120, 26);
    m_method->setGeometry(160, 53, 120, 26);
    m_show->setGeometry(160, 83, 120, 26);
    // The items have to be in the boxes before the current settings can select one of them.
    m_increment->SetValueInt(m_settings.increment);
    m_method->SetValueInt(m_settings.roundMethod);
    m_show->SetValueInt(m_settings.showAll);

    m_adminBox = new QGroupBox("Adminstration", this);
    m_employee = new CQOR_ComboBox(m_adminBox, CQOR_ComboBox::KindDropList);
    m_employee->SetFormat('A', 5, 0);
    // The empty code stands for all employees and is what OnApply passes on when this item is
    // chosen.
    m_employee->AddItem("", "<All>");
    for (const ClockEmployee& e : clockemployees_punchList())
        m_employee->AddItem(e.number, clockemployees_comboText(e));
    m_employee->setCurrentIndex(0);
    m_employee->setGeometry(10, 28, 280, 26);
    // Today is kept in two forms: m_today for comparing with clock-ins, m_proposed as date text
    // for the range box and new punches.
    m_today = todayLong(m_payAlone);
    m_proposed = clock_dateText(m_today);
    m_range = new CQOR_ComboDateRange(m_proposed.c_str(), m_adminBox);
    m_range->AddItemNumber(DateRangeDates::RangeToday, DateRangeDates::RangeName(DateRangeDates::RangeToday));
    m_range->AddItemNumber(DateRangeDates::RangeYesterday, DateRangeDates::RangeName(DateRangeDates::RangeYesterday));
    m_range->AddItemNumber(DateRangeDates::RangeLast7Days, DateRangeDates::RangeName(DateRangeDates::RangeLast7Days));
    m_range->AddItemNumber(DateRangeDates::RangeCustom, "Custom...");
    m_range->SetToday(m_proposed.c_str());
    // GetRange writes its dates in this form, and OnApply passes them unchanged to
    // clock_rangeRows.
    m_range->outputForm = DateRangeDates::FormLong;
    m_range->SetValueInt(DateRangeDates::RangeToday);
    m_range->setGeometry(300, 28, 180, 26);
    m_apply = new QPushButton("Apply", m_adminBox);
    m_apply->setGeometry(490, 27, 90, 28);
    m_list = new CReportCtrl(m_adminBox);
    m_list->setObjectName("adminList");
    m_list->AddColumn({"", 'A', 6, {}});
    m_list->AddColumn({"Employee", '@', 15, {}});
    m_list->AddColumn({"Date", 'G', 10, {}});
    m_list->AddColumn({"Time In", '@', 8, {}});
    m_list->AddColumn({"Time Out", '@', 8, {}});
    m_list->AddColumn({"Hours", '@', 8, {}});
    m_list->AddColumn({"Note", '@', 25, {}});
    m_add = new QPushButton("Add", m_adminBox);
    m_edit = new QPushButton("Edit", m_adminBox);
    m_delete = new QPushButton("Delete", m_adminBox);
    m_ok = new QPushButton("OK", this);
    m_cancel = new QPushButton("Cancel", this);
    // Push buttons in a dialog are auto-default, so Enter in a field could press one of them, such
    // as Delete.
    for (QPushButton* b : {m_apply, m_add, m_edit, m_delete, m_ok, m_cancel})
        b->setAutoDefault(false);
    connect(m_apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(m_add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    // Called by hand to lay out the controls before the dialog is first shown. OnApply then fills
    // the list with today's punches, the range preset above.
    resizeEvent(nullptr);
    OnApply();
}

// The constructor passes null, which must not reach QDialog's handler.
void CClockAdminDlg::resizeEvent(QResizeEvent* event) {
    if (event)
        QDialog::resizeEvent(event);
    m_configBox->setGeometry(15, 10, std::max(200, width() - 30), 125);
    // At 900 by 640 the box is 870 wide and 640 - 150 - 80 = 410 high, and the list in it is 860
    // by 310. The lower bounds keep sizes usable in a small window: a height of 300 would give 70
    // and is raised to 150.
    const int boxW = std::max(200, width() - 30), boxH = std::max(150, height() - 150 - 80);
    m_adminBox->setGeometry(15, 150, boxW, boxH);
    m_list->setGeometry(5, 65, std::max(100, boxW - 10), std::max(50, boxH - 65 - 30 - 5));
    dlg_layoutButtonRow(m_adminBox, 0, 0, boxW, boxH - 2, 80, 23, {m_add, m_edit, m_delete});
    dlg_layoutButtonRow(this, 0, 0, width(), height() - 20, 120, 26, {m_ok, m_cancel});
}

ClockSettings CClockAdminDlg::chosenSettings() const {
    // Starts from the current settings so that values without a box on this page are carried over
    // unchanged.
    ClockSettings s = m_settings;
    s.increment = m_increment->GetValueInt();
    s.roundMethod = m_method->GetValueInt();
    s.showAll = m_show->GetValueInt();
    return s;
}

void CClockAdminDlg::ShowRow(int row, const ClockRow& r) {
    // The record address is the link from the row back to the file. OnEdit and OnDelete read it
    // from here and ignore a row whose key is not positive.
    m_list->SetRowKey(row, static_cast<int>(r.address));
    m_list->SetCellText(row, 0, r.employee.c_str());
    m_list->SetCellText(row, 1, r.name.c_str());
    m_list->SetCellText(row, 2, r.date.c_str());
    m_list->SetCellText(row, 3, r.timeIn.c_str());
    m_list->SetCellText(row, 4, r.timeOut.c_str());
    m_list->SetCellText(row, 5, r.hours.c_str());
    m_list->SetCellText(row, 6, r.note.c_str());
    // Automatic clock-outs and punches left open on an earlier day stand out.
    const bool flagged = r.note == kAutoClockOutNote || (r.timeOut.empty() && r.clockIn.substr(0, 8) != m_today);
    // The colour is set in both cases, so a row corrected through OnEdit loses its yellow. A punch
    // still open from today stays plain, while the same punch from yesterday is marked.
    for (int c = 0; c < kColumns; ++c)
        m_list->SetCellBackColor(row, c, flagged ? kYellow : kNoColor, false);
}

void CClockAdminDlg::AddRow(const ClockRow& r, int at) {
    const int row = m_list->InsertRow(at, r.employee.c_str());
    ShowRow(row, r);
}

void CClockAdminDlg::OnApply() {
    const std::string employee =
        m_employee->currentIndex() >= 0 ? m_employee->itemCode(m_employee->currentIndex()) : std::string();
    char start[32] = {}, end[32] = {};
    m_range->GetRange(start, end);
    // The list is rebuilt from the file, so a row that OnAdd appended outside the chosen range
    // disappears here.
    m_list->DeleteRows(RPT_ALL);
    for (const ClockRow& r : clock_rangeRows(employee, start, end))
        AddRow(r, m_list->GetRowCount());
}

void CClockAdminDlg::OnAdd() {
    CClockEntryDlg entry(m_settings, 0, m_proposed, m_payAlone, this);
    // Both the accepted dialog and the written result are required before the address is used to
    // read the record.
    if (m_runEntry(entry) != QDialog::Accepted || entry.result().rc != ClockWritten)
        return;
    ClockRow r = clock_readRow(entry.result().address);
    r.name = clockemployees_name(r.employee);
    // The new punch is appended whatever employee and range are chosen, so the user sees what was
    // just saved.
    AddRow(r, m_list->GetRowCount());
    // The next new punch starts with this date, which helps when several are entered for the same
    // day.
    m_proposed = r.date;
}

void CClockAdminDlg::OnEdit() {
    const int row = m_list->FindNextRow(RPT_SELECTED, -1);
    if (row < 0)
        return;
    const long address = m_list->GetRowKey(row);
    if (address <= 0)
        return;
    CClockFile& f = clock_file();
    // The record is made current and locked before the dialog opens, so another station cannot
    // change it while it is being edited. If it is locked already, the user is told and nothing
    // opens.
    f.SetRecordAddress(address);
    if (!f.LockCurrentRecord()) {
        clock_showLocked();
        return;
    }
    CClockEntryDlg entry(m_settings, address, m_proposed, m_payAlone, this);
    const bool saved = m_runEntry(entry) == QDialog::Accepted && entry.result().rc == ClockWritten;
    if (!saved) {
        // The address is set again because work done while the dialog was open may have moved the
        // file to another record, and the unlock acts on the current one.
        f.SetRecordAddress(address);
        f.UnlockRecord();
        return;
    }
    // Read back from the file, so the row shows what was stored and not what was typed.
    ClockRow r = clock_readRow(address);
    r.name = clockemployees_name(r.employee);
    ShowRow(row, r);
}

void CClockAdminDlg::OnDelete() {
    const int row = m_list->FindNextRow(RPT_SELECTED, -1);
    if (row < 0)
        return;
    const long address = m_list->GetRowKey(row);
    if (address <= 0)
        return;
    CClockFile& f = clock_file();
    f.SetRecordAddress(address);
    // Locked before the question is asked, so the record cannot change between the question and
    // the deletion.
    if (!f.LockCurrentRecord()) {
        clock_showLocked();
        return;
    }
    // Yes is choice 0. Every other answer gives the lock back and leaves the punch as it was.
    if (msg_choose("Delete this entry?", "Confirm", {"Yes", "No"}, 1) != 0) {
        f.SetRecordAddress(address);
        f.UnlockRecord();
        return;
    }
    // The position is set afresh after the question, so that the read and the deletion act on the
    // chosen record.
    f.SetRecordAddress(address);
    f.ReadRecord(1);
    f.DeleteRecord();
    f.SetRecordAddress(address);
    f.UnlockRecord();
    // The row leaves the list last, once the record has been deleted from the file.
    m_list->DeleteRow(row, false);
}

void CClockAdminDlg::OnOK() {
    // Until this point the boxes affect nothing else: an entry dialog opened earlier still gets
    // the old increment from m_settings.
    m_settings = chosenSettings();
    clock_writeSettings(m_settings);
    accept();
}
