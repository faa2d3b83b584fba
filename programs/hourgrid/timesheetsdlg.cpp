/*
 * Runs the time-sheet window, where one employee at a time is opened, given pay and deduction
 * lines, and stored. The constructor opens the files, builds the controls and settles the pay
 * codes; a short timer then sets the entry date. An employee picked in the combo box or the list
 * goes through OpenEmployee, adding and deleting change timesheet_state().current, and the rows
 * and total are redrawn from it. OnEndSwitch stores and clears that entry, and runs before the
 * commands that work on all entries. CloseProgram stores what is open, then closes the files.
 */
#include "timesheetsdlg.h"

#include "autoprocessdlg.h"
#include "balloon.h"
#include "buttonbar.h"
#include "combobox.h"
#include "datetext.h"
#include "deductiontable.h"
#include "employeeid.h"
#include "employeelistctrl.h"
#include "input.h"
#include "msgseam.h"
#include "numtext.h"
#include "paycodetable.h"
#include "paymast.h"
#include "paytp.h"
#include "qorcommon.h"
#include "reportctrl.h"
#include "resources.h"
#include "session.h"
#include "sessionenvironment.h"
#include "styledbutton.h"
#include "text.h"
#include "themedgroupbox.h"
#include "timesheetentry.h"
#include "timesheetreportdlg.h"

#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kToolBarHeight = 80;
constexpr int kBandHeight = 70;
constexpr int kListWidth = 300;
constexpr int kStatusBarHeight = 24;
constexpr int kButtonRowHeight = 44;
// Delay before OnStartTimer, which cannot run until the constructor has returned to the event
// loop.
constexpr int kTimerMs = 300;

QPushButton* makeButton(const char* caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    // Enter never presses a button of this window.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QLabel* makeLabel(const char* caption, QWidget* parent) {
    auto* l = new QLabel(caption, parent);
    l->setFont(QFont("Tahoma", 9));
    return l;
}

// Deletes the top row until the count is zero, so an empty list is left as it is.
void clearRows(CReportCtrl* list) {
    while (list->GetRowCount() > 0)
        list->DeleteRow(0, false);
}

void addColumn(CReportCtrl* list, const char* title, int width, int type = '@') {
    CReportColumnDef c;
    c.title = title;
    c.width = width;
    c.type = type;
    list->AddColumn(c);
}

} // namespace

CTimeSheetsDlg::CTimeSheetsDlg(QWidget* parent) : QDialog(parent), m_toolBar(std::make_unique<CButtonBar>()) {
    setWindowTitle("Time Sheets");
    setFont(QFont("Tahoma", 9));
    qor_setResolution(this, 3, QOR_SWP_NOZORDER | QOR_SWP_NOREDRAW | QOR_SWP_NOACTIVATE);
    session_start("PAY", this, StartIcon | StartStatusBar | StartDeveloperAllowed);
    session_getWindowsUser();
    setWindowTitle(QString::fromStdString(session_windowTitle("PAY", "Time Sheets")));
    // OnAutoProcess asks its question through this function and sees only the result: false means
    // cancelled and leaves the choice untouched.
    m_askAuto = [this](AutoChoice* choice) {
        CAutoProcessDlg dialog(this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        choice->frequency = dialog.frequency();
        choice->payCode = dialog.payCode();
        choice->job = dialog.job();
        return true;
    };
    m_showReport = [this] {
        CTimeSheetReportDlg report(this);
        report.exec();
    };

    if (!timesheet_openFiles()) {
        // Marks the program as ended so that neither the destructor nor CloseProgram tries to
        // store or close anything. No control exists on this path, which is why the layout and
        // paint code test for null.
        m_ended = true;
        return;
    }
    CreateControls();
    FillEmployeeList();
    EnableEntry(false);
    LayoutControls();
    CreateToolBar();

    // Whether commission or salary codes matter depends on the employees still working here, so
    // terminated ones are passed over.
    bool anyCommission = false, anySalary = false;
    for (long at : timesheet_employeesByName()) {
        const TimeSheetEmployee e = timesheet_employeeAt(at);
        if (e.terminated)
            continue;
        anyCommission = anyCommission || e.payCategory == 'C';
        anySalary = anySalary || e.payCategory == 'S';
    }
    paymast_record().address = 0;
    if (!timesheet_choosePayCodes(anyCommission, anySalary)) {
        msg_box(kCommissionMissingText, "Commission Pay Code Missing");
        // CloseProgram closes the files that are open by now, and the return keeps the start timer
        // from being set.
        CloseProgram();
        return;
    }
    QTimer::singleShot(kTimerMs, this, [this] { OnStartTimer(); });
}

CTimeSheetsDlg::~CTimeSheetsDlg() {
    // Covers a window destroyed without going through CloseProgram, which sets m_ended. The open
    // entry has to be stored while the files are still open.
    if (!m_ended && timesheet_filesOpen()) {
        if (!m_employee.empty())
            StoreEntry();
        m_closing = true;
        timesheet_closeFiles();
    }
}

void CTimeSheetsDlg::CreateControls() {
    m_list = new CEmployeeListCtrl(this);
    m_list->setObjectName("employeeList");
    m_list->setOwnerDrawnCells(1);
    m_list->SetupColumns(true);
    addColumn(m_list, "C", 3);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { OnListSelection(); });

    m_employeeBox = new CThemedGroupBox("Employee", this);
    m_sheetBox = new CThemedGroupBox("Time Sheets", this);
    m_inputBox = new CThemedGroupBox("Input", this);
    for (CThemedGroupBox* box : {m_employeeBox, m_sheetBox, m_inputBox}) {
        box->InitColors(1);
        // The group boxes are only frames around other controls, so mouse clicks must pass through
        // them.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    m_employeeInput = new CQOR_Input(this);
    m_employeeInput->setObjectName("employeeInput");
    m_employeeInput->SetFormat('A', 5, 0);
    m_employeeInput->setFont(QFont("Courier New", 11));
    m_employeeInput->setGeometry(kListWidth + 20, kToolBarHeight + 10, 240, 26);
    m_employeeCombo = m_employeeInput->CreateComboBox(CQOR_ComboBox::KindDropDown, 1021, 0);
    m_employeeCombo->setObjectName("employeeCombo");
    m_employeeCombo->SetRememberKey("Employee ID", "LAST_EMPL");
    m_employeeCombo->SetSearchType(9);
    // Enter opens the typed number after it is normalised; the callback gives 0 when the employee
    // was opened and 1 when not.
    m_employeeCombo->SetEnterCallback([this](CQOR_ComboBox* combo) {
        return OpenEmployee(employeeId_normalise(combo->editText())) ? 0 : 1;
    });
    // Filling the list and clearing the choice with index -1 also change the selection, and
    // neither may open an employee.
    m_employeeCombo->SetSelChangeCallback([this](CQOR_ComboBox* combo) {
        if (m_filling || combo->currentIndex() < 0)
            return;
        OpenEmployee(combo->itemCode(combo->currentIndex()));
    });

    m_employeeText = makeLabel("", this);
    m_employeeText->setObjectName("employeeText");
    m_employeeText->setFont(QFont("Tahoma", 11));
    m_employeeText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_periodEnding = makeLabel("Pay Period Ending", this);

    m_typeLabel = makeLabel("Type", this);
    m_type = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    m_type->setObjectName("type");
    m_type->AddItem("P", "Pay Rate");
    m_type->AddItem("D", "Deduction");
    m_type->SetSelChangeCallback([this](CQOR_ComboBox*) { OnTypeChange(); });

    m_payCodeLabel = makeLabel("Paycode", this);
    m_payCode = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    m_payCode->setObjectName("payCode");
    m_payCode->SetSelChangeCallback([this](CQOR_ComboBox*) { OnPayCodeChange(true); });

    m_hoursLabel = makeLabel("Hours", this);
    m_hours = new CQOR_Input(this);
    m_hours->setObjectName("hours");
    m_hours->SetFormat('C', 8, CQOR_Input::FlagKeepEmpty);
    m_hours->SetDecimals(2);
    m_rateLabel = makeLabel("Rate", this);
    m_rate = new CQOR_Input(this);
    m_rate->setObjectName("rate");
    m_rate->SetFormat('C', 8, CQOR_Input::FlagKeepEmpty);
    m_rate->SetDecimals(3);

    m_jobLabel = makeLabel("Job", this);
    m_job = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    m_job->setObjectName("job");
    // Number 0 stands for no job: OnReset goes back to it, and ShowEntryRows leaves the job cell
    // blank for it.
    m_job->AddItemNumber(0, "<None>");
    for (const auto& [number, name] : timesheet_jobs())
        m_job->AddItemNumber(number, num_printf("%-5.5s - %s", std::to_string(number).c_str(), name.c_str()));

    m_add = makeButton("&Add", this);
    m_reset = makeButton("&Reset", this);
    m_delete = makeButton("&Delete", this);
    m_end = makeButton("F2 - End / &Switch", this);
    m_close = makeButton("&Close", this);
    connect(m_add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_reset, &QPushButton::clicked, this, [this] { OnReset(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_end, &QPushButton::clicked, this, [this] { OnEndSwitch(); });
    connect(m_close, &QPushButton::clicked, this, [this] { CloseProgram(); });
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    // The shortcut belongs to the window and not to the button, so it has to check for itself that
    // an entry is open; EnableEntry disables the button otherwise.
    connect(f2, &QShortcut::activated, this, [this] {
        if (m_end->isEnabled())
            OnEndSwitch();
    });

    m_entries = new CReportCtrl(this);
    m_entries->setObjectName("entries");
    m_entries->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Wide enough for "Deduction", the longest type.
    addColumn(m_entries, "Type", 11);
    addColumn(m_entries, "Code", 16);
    addColumn(m_entries, "Hours", 7);
    addColumn(m_entries, "Rate", 7);
    addColumn(m_entries, "Job", 10);
    addColumn(m_entries, "Total", 9);

    m_total = makeLabel("", this);
    m_total->setObjectName("total");
    QFont big("Tahoma", 14);
    big.setBold(true);
    m_total->setFont(big);
    m_total->hide();
}

void CTimeSheetsDlg::CreateToolBar() {
    m_toolBar->SetParent(this);
    m_toolBar->SetFont(QFont("Arial", 10));
    struct Entry {
        const char* caption;
        const char* tip;
        int command;
        const char* icon;
    };
    const Entry entries[] = {
        {"Auto Process", "Auto Process Salary Employees", CmdAutoProcess, "pay_payemp.ico"},
        {"Report", "Show Timesheet Report", CmdReport, "pay_detail.ico"},
        {"Reset", "Reset All Timesheets", CmdReset, "recycle2.ico"},
        {"Exit", "Exit Calculate Payroll", 2, "sched_exit.ico"},
    };
    for (const Entry& e : entries) {
        CStyledButton* b = m_toolBar->AddButton(e.caption, e.tip, e.command, e.icon);
        if (!b)
            continue;
        b->setAutoDefault(false);
        // The table is local to this method, so the handler captures its own copy of the command
        // number for clicks that come later.
        const int command = e.command;
        connect(b, &QPushButton::clicked, this, [this, command] { OnCommand(command); });
    }
    m_toolBar->Arrange(0, 0, std::min(width(), 420), kToolBarHeight);
}

void CTimeSheetsDlg::LayoutControls() {
    // A resize can arrive when the controls were never created, as after a failed file opening.
    if (!m_entries)
        return;
    const int w = width(), h = height();
    // Everything between the tool bar and this line belongs to the list and the boxes. With a
    // height of 700 it is 700 - 24 - 44 = 632, so the employee list is 552 high.
    const int bottom = h - kStatusBarHeight - kButtonRowHeight;
    m_list->setGeometry(0, kToolBarHeight, kListWidth, bottom - kToolBarHeight);

    const int x0 = kListWidth + 12, right = w - 12, W = right - x0;
    int y = kToolBarHeight + 8;
    m_employeeCombo->setGeometry(x0 + 8, y, 260, 26);
    y += 34;
    const int boxWidth = std::min(W, 440);
    m_employeeBox->setGeometry(x0, y, boxWidth, 120);
    m_employeeText->setGeometry(x0 + 12, y + 24, boxWidth - 24, 92);
    m_periodEnding->setGeometry(x0 + boxWidth + 12, y + 4, 200, 20);
    y += 128;

    m_sheetBox->setGeometry(x0, y, W, bottom - y - 4);
    const int inner = y + 26;
    const int inputWidth = 300;
    m_inputBox->setGeometry(x0 + 8, inner, inputWidth, 230);
    const int lx = x0 + 20, fx = x0 + 100, fw = inputWidth - 104;
    int row = inner + 28;
    const std::pair<QWidget*, QWidget*> rows[] = {{m_typeLabel, m_type},
                                                  {m_payCodeLabel, m_payCode},
                                                  {m_hoursLabel, m_hours},
                                                  {m_rateLabel, m_rate},
                                                  {m_jobLabel, m_job}};
    // Five rows of 32 pixels starting at inner + 28 leave row at inner + 188. The buttons below
    // then end at inner + 220, inside the 230 of the input box; another row would need a taller
    // box.
    for (auto [label, field] : rows) {
        label->setGeometry(lx, row + 3, 78, 20);
        field->setGeometry(fx, row, fw, 26);
        row += 32;
    }
    m_add->setGeometry(fx, row + 4, 90, 28);
    m_reset->setGeometry(fx + 100, row + 4, 90, 28);

    const int listX = x0 + inputWidth + 20, listW = right - 8 - listX;
    const int listBottom = bottom - 4 - 8 - 40;
    m_entries->setGeometry(listX, inner, listW, listBottom - inner);
    m_delete->setGeometry(listX, listBottom + 6, 100, 28);
    m_total->setGeometry(listX + listW - 260, listBottom + 4, 260, 32);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    const int endWidth = 170, closeWidth = 110, gap = 8;
    // Centres the two buttons as one group: at a width of 1000 the first starts at (1000 - 170 - 8
    // - 110) / 2 = 356.
    const int bx = (w - endWidth - gap - closeWidth) / 2, by = bottom + (kButtonRowHeight - 32) / 2;
    m_end->setGeometry(bx, by, endWidth, 32);
    m_close->setGeometry(bx + endWidth + gap, by, closeWidth, 32);

    // The inner box above the outer one, both under the controls.
    for (CThemedGroupBox* box : {m_inputBox, m_sheetBox, m_employeeBox})
        box->lower();
    // The columns share the list's width in the proportions of their character widths.
    const int weights[] = {9, 16, 7, 7, 10, 9};
    // The weights add up to 58, the divisor below, and the two must change together. With 580
    // usable pixels the first column gets 580 * 9 / 58 = 90 and the second 160. The floor of 200
    // keeps the widths positive in a narrow window.
    const int usable = std::max(200, listW - 24);
    for (int column = 0; column < 6; ++column)
        m_entries->setColumnWidth(column, usable * weights[column] / 58);
}

void CTimeSheetsDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayoutControls();
    if (m_toolBar->count() > 0)
        m_toolBar->Arrange(0, 0, std::min(width(), 420), kToolBarHeight);
}

void CTimeSheetsDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(0, 0, width(), kBandHeight, Qt::white);
    // The input box lies inside the time-sheet box, so it is filled after it; the other way round
    // the outer fill would cover it.
    for (CThemedGroupBox* box : {m_sheetBox, m_inputBox, m_employeeBox})
        if (box)
            box->FillBackground(painter);
    if (width() >= 800)
        res_paintLogo(this, painter, 420, -1, -1);
}

void CTimeSheetsDlg::keyPressEvent(QKeyEvent* event) {
    // Taken here so that QDialog does not go looking for a default button to press. Other keys go
    // on to QDialog, which turns Escape into reject.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Escape ends up here, and going through CloseProgram makes it store the open entry and close the
// files like the Close button does.
void CTimeSheetsDlg::reject() {
    CloseProgram();
}

// CloseProgram may already have run by now; its m_ended test makes the second call harmless to the
// files.
void CTimeSheetsDlg::closeEvent(QCloseEvent* event) {
    CloseProgram();
    event->accept();
}

// Sets the date that new entries carry. StoreEntry and OnAutoProcess set it themselves if they are
// reached while it is still empty.
void CTimeSheetsDlg::OnStartTimer() {
    date_setToday();
    m_entryDate = date_today();
    if (!m_periodEnding)
        return;
    m_periodEnding->clear();
    m_employeeCombo->setFocus();
    balloon_showForControl("Employee",
                           "Select Employee from left \nor\nType Employee Number and press Enter\nor\nType a "
                           "question mark to search",
                           m_employeeCombo, BalloonInfo);
}

// Rebuilds the list and the combo box together from the master file, leaving out terminated
// employees. m_filling stays set throughout so that the selection changes this causes do not open
// anybody.
void CTimeSheetsDlg::FillEmployeeList() {
    m_filling = true;
    clearRows(m_list);
    m_employeeCombo->ClearItems(0);
    for (long at : timesheet_employeesByName()) {
        const TimeSheetEmployee e = timesheet_employeeAt(at);
        if (e.terminated)
            continue;
        m_employeeCombo->AddItem(
            e.number, num_printf("%-5.5s - %s", employeeId_shown(e.number).c_str(), e.name.c_str()));
        // AddEmployee is given paymast_field as its source, so it depends on the
        // timesheet_employeeAt call above having just unpacked this same record into paymast's
        // slots. No other record may be read in between.
        const int row = m_list->AddEmployee(at, paymast_field, false);
        const int lines = timesheet_lineCountOf(e.number);
        m_list->SetItemTextRaw(row, kCountColumn, lines > 0 ? std::to_string(lines).c_str() : "");
    }
    // The loop leaves the last employee read in paymast's slots; clearing the address keeps that
    // record from passing for a chosen one.
    paymast_record().address = 0;
    m_employeeCombo->setCurrentIndex(-1);
    static_cast<QComboBox*>(m_employeeCombo)->setEditText(QString());
    m_filling = false;
}

// Rows are keyed by master record address, so the number is first looked up in the master file.
// Gives -1 when there is no such employee.
int CTimeSheetsDlg::ListRowOf(const std::string& number) const {
    TimeSheetEmployee e;
    if (!timesheet_findEmployee(number, &e))
        return -1;
    return m_list->FindByData(e.address, false);
}

// Refreshes the count cell of one employee without rebuilding the list, and shows zero as blank.
// An employee who has no row, such as a terminated one, is skipped.
void CTimeSheetsDlg::UpdateLineCount(const std::string& number) {
    const int row = ListRowOf(number);
    if (row < 0)
        return;
    const int lines = timesheet_lineCountOf(number);
    m_list->SetItemTextRaw(row, kCountColumn, lines > 0 ? std::to_string(lines).c_str() : "");
}

// Entry fields and employee choice exclude each other: while an entry is open the combo box is
// locked, and the way to another employee is OnEndSwitch. The list stays usable because
// OnListSelection makes that call itself.
void CTimeSheetsDlg::EnableEntry(bool open) {
    for (QWidget* w : std::initializer_list<QWidget*>{m_type, m_payCode, m_hours, m_rate, m_job, m_add,
                                                      m_reset, m_entries, m_delete, m_end})
        w->setEnabled(open);
    m_employeeInput->setEnabled(!open);
    m_employeeCombo->setEnabled(!open);
}

// Opens the entry of one employee and returns true only when the fields are ready for input. A
// number not in the master file or a terminated employee gets a message and false, before any
// entry is looked up.
bool CTimeSheetsDlg::OpenEmployee(const std::string& number) {
    TimeSheetEmployee e;
    if (!timesheet_findEmployee(number, &e)) {
        msg_box("Employee not found");
        m_employee.clear();
        return false;
    }
    if (e.terminated) {
        msg_box("Employee is terminated, cannot enter timesheet");
        return false;
    }
    m_open = e;
    m_employeeText->setText(
        QString::fromStdString(num_printf("%s\n%s\n%s   %s\n%s", e.name.c_str(), e.street.c_str(),
                                          e.cityProvince.c_str(), e.postalCode.c_str(), e.phone.c_str())));
    m_employee = e.number;
    paytp_findEntry(m_employee.c_str());
    // A new entry carries its employee and date from the start, as its audit lines do.
    TimeSheetState& s = timesheet_state();
    // An index of -1 after the search means that the employee has no stored entry yet.
    if (s.currentIndex == -1) {
        text_copyBounded(s.current.employee, m_employee.c_str(), sizeof s.current.employee);
        text_copyBounded(s.current.periodDate, m_entryDate.c_str(), sizeof s.current.periodDate);
    }
    ShowEntryRows();
    UpdateTotal();
    EnableEntry(true);
    m_type->SetValue("P");
    // Fills the code list for pay rates and picks the default code. It reads m_open, so that has
    // to be set by this point.
    OnTypeChange();
    return true;
}

void CTimeSheetsDlg::OnListSelection() {
    if (m_filling || m_closing)
        return;
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    if (rows.size() != 1)
        return;
    // The address is read before OnEndSwitch, which stores the previous employee and resets the
    // controls.
    const long at = m_list->GetRowKey(rows.first().row());
    if (!m_employee.empty())
        OnEndSwitch();
    const TimeSheetEmployee e = timesheet_employeeAt(at);
    // While this is set, OnTypeChange and OnReset do not pull the focus to the pay code, as they
    // do for a typed number.
    m_listDriven = true;
    OpenEmployee(e.number);
    m_listDriven = false;
}

// Switches the input between pay and deduction. A deduction has an amount but no hours, so the
// hours are hidden and the rate field takes the amount. Codes flagged 'N' are left out, but the
// others keep their table index as value, so gaps in the list do no harm. Deductions are shown by
// letter: index 3 gives 'A' + 3 - 1, which is 'C'.
void CTimeSheetsDlg::OnTypeChange() {
    m_payCode->ClearItems(1);
    const bool deduction = std::string(m_type->GetValue()) == "D";
    if (!deduction) {
        m_hours->show();
        m_hoursLabel->show();
        m_rateLabel->setText("Rate");
        for (int c = 1; c <= g_payCodeTable.count && c <= kPayCodeTableSize; ++c)
            if (g_payCodeTable.entry[c].activeFlag != 'N')
                m_payCode->AddItemNumber(c, num_printf("%d - %s", c, g_payCodeTable.entry[c].name));
    } else {
        m_hours->hide();
        m_hoursLabel->hide();
        m_rateLabel->setText("Amount");
        for (int d = 1; d <= g_deductionTable.count && d <= kDeductionTableSize; ++d)
            if (g_deductionTable.entry[d].activeFlag != 'N')
                m_payCode->AddItemNumber(d,
                                         num_printf("%c - %s", 'A' + d - 1, g_deductionTable.entry[d].name));
    }
    // Clears the fields first, since OnPayCodeChange at the end puts in the defaults of the chosen
    // code and a later reset could wipe them.
    OnReset();
    // Code 1 is the starting choice; the commission or salary code replaces it when the employee
    // is in that category and such a code was found, 0 meaning none.
    m_payCode->SetValueInt(1);
    const TimeSheetState& s = timesheet_state();
    if (!deduction && m_open.payCategory == 'C' && s.commissionCode != 0)
        m_payCode->SetValueInt(s.commissionCode);
    if (!deduction && m_open.payCategory == 'S' && s.salaryCode != 0)
        m_payCode->SetValueInt(s.salaryCode);
    if (!m_listDriven)
        m_payCode->setFocus();
    OnPayCodeChange(false);
}

// Sets the hours and rate fields for the chosen code. Both are enabled first because the previous
// code may have locked one. The focus moves only when the user made the choice, so that a call
// from OnTypeChange leaves it alone.
void CTimeSheetsDlg::OnPayCodeChange(bool byUser) {
    m_hours->setEnabled(true);
    m_rate->setEnabled(true);
    if (std::string(m_type->GetValue()) == "D") {
        m_rate->SetValue("");
        if (byUser)
            m_rate->setFocus();
        return;
    }
    const int code = m_payCode->GetValueInt();
    m_hours->SetValue("");
    const PayCodeDefaults d = timesheet_payCodeDefaults(code, m_open);
    m_rate->SetValue(d.rate);
    // Locked hours still show their fixed value, which OnAdd reads like typed ones; a locked rate
    // is blanked.
    if (!d.hoursEnabled) {
        m_hours->SetValue(d.hours);
        m_hours->setEnabled(false);
    }
    if (!d.rateEnabled) {
        m_rate->SetValue("");
        m_rate->setEnabled(false);
    }
    if (byUser) {
        // Goes to the first field that can be typed in, which is the rate when the code fixes the
        // hours.
        if (m_hours->isEnabled())
            m_hours->setFocus();
        else
            m_rate->setFocus();
    }
}

// Checks the fields, adds one line to the current entry in memory and redraws. Nothing is stored
// until StoreEntry runs. The fields keep their contents when a check or timesheet_addLine fails.
void CTimeSheetsDlg::OnAdd() {
    if (m_employee.empty() || m_entries->GetRowCount() >= kTimeSheetMaxLines)
        return;
    const bool deduction = std::string(m_type->GetValue()) == "D";
    const int code = m_payCode->GetValueInt();
    if (code <= 0)
        return;
    if (!deduction) {
        if (!m_hours->CheckRequired("Hours", 1, 1))
            return;
        // Pay codes of type 'B' are entered by hours alone, so an empty rate is accepted for them.
        // The index is tested against the table count before the table is read.
        const bool hoursOnly = code <= g_payCodeTable.count && g_payCodeTable.entry[code].type == 'B';
        if (!hoursOnly && !m_rate->CheckRequired("Rate", 1, 1))
            return;
    }
    PayTransaction& entry = timesheet_state().current;
    // A deduction line carries its amount in the hours value with a rate of 0. Its code is raised
    // by kDeductionLineCode, which keeps deduction 3 apart from pay code 3 in the same field.
    const double hours = deduction ? m_rate->GetValueDouble() : m_hours->GetValueDouble();
    const double rate = deduction ? 0.0 : m_rate->GetValueDouble();
    if (!timesheet_addLine(entry, deduction ? kDeductionLineCode + code : code, hours, rate,
                           m_job->GetValueInt()))
        return;
    ShowEntryRows();
    OnReset();
    UpdateTotal();
}

// Clears the input for the next line, but leaves the entry and the chosen code as they are. Hours
// fixed by the pay code are kept.
void CTimeSheetsDlg::OnReset() {
    m_job->SetValueInt(0);
    if (m_hours->isEnabled())
        m_hours->SetValue("");
    // The rate is emptied for deductions and for codes with fixed hours. For other pay codes it
    // stays, so several lines can be added at one rate.
    if (std::string(m_type->GetValue()) == "D")
        m_rate->SetValue("");
    else if (!m_hours->isEnabled())
        m_rate->SetValue("");
    if (!m_listDriven)
        m_payCode->setFocus();
}

// Redraws all rows from the current entry, so it has to be called after each change to the lines.
void CTimeSheetsDlg::ShowEntryRows() {
    clearRows(m_entries);
    const PayTransaction& entry = timesheet_state().current;
    for (int n = 1; n <= entry.lineCount && n <= kPayTransactionLines; ++n) {
        const size_t i = static_cast<size_t>(n - 1);
        const bool deduction = timesheet_isDeductionLine(entry, n);
        const int row = m_entries->InsertRow(m_entries->GetRowCount(), deduction ? "Deduction" : "Pay Rate");
        m_entries->SetItemTextRaw(row, 1, timesheet_codeName(entry.payCode[i]).c_str());
        if (!deduction) {
            m_entries->SetItemTextRaw(row, 2, num_fixed(entry.hours[i], 2).c_str());
            m_entries->SetItemTextRaw(row, 3, timesheet_rateText(entry.rate[i]).c_str());
        }
        if (entry.job[i] != 0) {
            // A job that is no longer in the job file is shown by its number.
            std::string job = timesheet_jobName(entry.job[i]);
            if (job.empty())
                job = std::to_string(entry.job[i]);
            m_entries->SetItemTextRaw(row, 4, job.c_str());
        }
        m_entries->SetItemTextRaw(row, 5, num_fixed(timesheet_lineTotal(entry, n), 2).c_str());
        // The key is the line number that OnDelete passes on, counted from 1.
        m_entries->SetRowKey(row, n);
    }
}

// The total is hidden while no employee is open, and otherwise worked out again from the current
// entry.
void CTimeSheetsDlg::UpdateTotal() {
    if (m_employee.empty()) {
        m_total->hide();
        return;
    }
    m_total->setText(
        QString::fromStdString(num_printf("Total : %.2f", timesheet_payTotal(timesheet_state().current))));
    m_total->show();
}

void CTimeSheetsDlg::OnDelete() {
    const QModelIndexList rows = m_entries->selectionModel()->selectedRows();
    if (rows.size() != 1) {
        msg_box("Please select entry to Delete", "Delete");
        return;
    }
    const int line = m_entries->GetRowKey(rows.first().row());
    PayTransaction& entry = timesheet_state().current;
    // The audit is given the line by number, so it must come before the deletion, while that
    // number still means this line. The redraw afterwards gives the remaining rows their new
    // numbers.
    timesheet_auditDelete(entry, line);
    timesheet_deleteLine(entry, line);
    ShowEntryRows();
    UpdateTotal();
}

// Writes the open entry under its employee and date. The count in the list is refreshed
// afterwards, as it is taken from the stored lines. Callers must still have m_employee set.
void CTimeSheetsDlg::StoreEntry() {
    if (m_entryDate.empty()) {
        date_setToday();
        m_entryDate = date_today();
    }
    paytp_storeEntry(m_employee.c_str(), m_entryDate.c_str());
    UpdateLineCount(m_employee);
}

// Stores the open entry, if there is one, and puts the window back to choosing an employee. With
// nobody open it only resets the controls, so commands can call it without checking.
void CTimeSheetsDlg::OnEndSwitch() {
    if (!m_employee.empty())
        StoreEntry();
    m_employee.clear();
    m_open = TimeSheetEmployee{};
    // Emptied only after StoreEntry has run; index -1 then marks that no stored entry is loaded.
    timesheet_state().current = PayTransaction{};
    timesheet_state().currentIndex = -1;
    EnableEntry(false);
    m_type->setCurrentIndex(-1);
    m_payCode->ClearItems(1);
    m_job->setCurrentIndex(-1);
    m_hours->SetValue("");
    m_rate->SetValue("");
    clearRows(m_entries);
    m_employeeText->clear();
    m_employeeCombo->setCurrentIndex(-1);
    static_cast<QComboBox*>(m_employeeCombo)->setEditText(QString());
    m_employeeCombo->setFocus();
    m_total->hide();
}

void CTimeSheetsDlg::OnCommand(int command) {
    switch (command) {
    // The Exit button is created with the plain number 2, so that is handled together with
    // CmdExit.
    case 2:
    case CmdExit:
        CloseProgram();
        break;
    case CmdReport:
        OnReport();
        break;
    case CmdAutoProcess:
        OnAutoProcess();
        break;
    case CmdReset:
        OnResetAll();
        break;
    default:
        break;
    }
}

// Ends the open entry first, so that processing works on stored entries and no older copy in
// memory is written over them later. The employee therefore stays closed even if the question is
// cancelled.
void CTimeSheetsDlg::OnAutoProcess() {
    OnEndSwitch();
    if (timesheet_state().salaryCode == 0) {
        msg_box(kNoSalaryCodeText, "Salary Pay Code Missing");
        return;
    }
    AutoChoice choice;
    if (!m_askAuto(&choice))
        return;
    if (m_entryDate.empty()) {
        date_setToday();
        m_entryDate = date_today();
    }
    const AutoProcessResult result =
        timesheet_autoProcess(choice.frequency, choice.payCode, choice.job, m_entryDate, nullptr);
    msg_box(timesheet_autoProcessMessage(result), "Processed");
    // Processing can change the line counts of many employees, so the whole list is rebuilt.
    FillEmployeeList();
}

void CTimeSheetsDlg::OnReport() {
    // Stores the open entry first so that its latest lines are in the report.
    OnEndSwitch();
    m_showReport();
}

void CTimeSheetsDlg::OnResetAll() {
    if (msg_box("About to reset all time sheet entries\n\nContinue ?", "Reset All", MsgYesNo, AnswerNo) != AnswerYes)
        return;
    // Must come before the reset: an entry still open would be stored again at the next switch or
    // close, and its lines would survive.
    OnEndSwitch();
    timesheet_resetAll();
    FillEmployeeList();
}

// The common end for the Close button, the Exit command, Escape and closing the window. The entry
// is stored before the files close, and m_closing stops list selections from opening another
// employee meanwhile.
void CTimeSheetsDlg::CloseProgram() {
    // On a second call, or after a failed start, only the dialog itself is left to finish.
    if (m_ended) {
        QDialog::done(QDialog::Rejected);
        return;
    }
    if (!m_employee.empty())
        StoreEntry();
    m_employee.clear();
    m_closing = true;
    timesheet_closeFiles();
    // Set before done, so that a close event arising from it finds the work finished.
    m_ended = true;
    QDialog::done(QDialog::Rejected);
}
