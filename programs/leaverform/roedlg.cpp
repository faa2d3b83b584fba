/*
 * Runs the Record of Employment window, from choosing an employee to output and optional
 * termination. The window alternates between two states held in m_loaded: choosing an employee,
 * and editing the form for the one loaded. OnEmployeeEnter reads the master, year-to-date and EI
 * period files into m_employee and m_record and fills the form; OnIssueRoe checks the form, stores
 * it back in m_record and lets the print dialog produce output from it. OnCancel leads from the
 * loaded state back to choosing, and from there closes the window. The ISAM files stay open from
 * the constructor until CloseData.
 */
#include "roedlg.h"

#include "ansitext.h"
#include "balloon.h"
#include "combobox.h"
#include "datapath.h"
#include "datetext.h"
#include "employeeid.h"
#include "input.h"
#include "isam.h"
#include "lockadvisefile.h"
#include "msgseam.h"
#include "numtext.h"
#include "paymast.h"
#include "payname.h"
#include "paytp.h"
#include "payytd.h"
#include "printexportdlg.h"
#include "qorcommon.h"
#include "reportctrl.h"
#include "session.h"
#include "sessionenvironment.h"
#include "syswait.h"
#include "text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <cstring>

namespace {

// Master fields the ROE reads beyond those named in the layout's header.
enum {
    // These are indexes for paymast_field, so each must equal the field's place in the unpacked
    // master record; a wrong number reads some other field.
    kAddressField = 2,
    kCityField = 3,
    kPostalField = 4,
    kPhoneField = 5,
    kSinField = 6,
    kPayPeriodField = 8,
    kStartDateField = 18,
    kFirstNameField = 104,
    kLastNameField = 105,
    kInitialField = 106,
    kPositionField = 108,
    kProvinceField = 109,
};

// Returns a copy, so the text survives when the shared record buffer is unpacked again for another
// record. Null and all-blank fields both become empty, and "  AB " gives "AB". Only blanks are
// removed, not tabs or line ends.
std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    const size_t start = s.find_first_not_of(' ');
    if (start == std::string::npos)
        return std::string();
    return s.substr(start, s.find_last_not_of(' ') - start + 1);
}

// The account and year-to-date indexes are searched with exactly five characters: "12" is filled
// with three blanks, and "1234567" is cut to "12345".
std::string keyOf(const std::string& number) {
    std::string key = number.substr(0, 5);
    key.resize(5, ' ');
    return key;
}

std::string withoutSeparators(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '-')
            out += c;
    return out;
}

// Translates pay periods per year to the codes of the Pay Period Type list, for example 26 to 'B'.
// The non-standard codes 'O' and 'E' cannot be told from the frequency, so they are left to the
// user, and an unknown frequency gives 0.
char payPeriodCode(int frequency) {
    switch (frequency) {
    case 12:
        return 'M';
    case 13:
        return 'H';
    case 24:
        return 'S';
    case 26:
        return 'B';
    case 52:
        return 'W';
    default:
        return 0;
    }
}

QLabel* makeLabel(const char* text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(QFont("Arial", 9));
    return l;
}

void addColumn(CReportCtrl* list, const char* title, int width) {
    CReportColumnDef c;
    c.title = title;
    c.width = width;
    c.type = '@';
    list->AddColumn(c);
}

// Collects the master record addresses in name order. FRSKEY starts the walk, NXTKEY continues it,
// and an address of zero or less ends it. Keeping the addresses lets FillEmployeeList go through
// them twice with a single walk of the index.
std::vector<long> walkNames() {
    std::vector<long> out;
    char found[128] = {};
    for (long at = FRSKEY(PAYMAST_NAME_KEY, found); at > 0; at = NXTKEY(PAYMAST_NAME_KEY, found))
        out.push_back(at);
    return out;
}

} // namespace

CRoeDlg::CRoeDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Record of Employment");
    // The session is started before OpenData, which takes the data path and client from g_session.
    session_start("PAY", this, StartIcon | StartStatusBar | StartDeveloperAllowed);
    setWindowTitle(QString::fromStdString(session_windowTitle("PAY", "Record of Employment")));
    // Running the dialog is held in a replaceable function, so that OnIssueRoe can be driven
    // without the modal exec().
    m_runPrintExport = [](CPrintExportDlg& dialog) { return dialog.exec(); };
    m_open = OpenData();
    CreateControls();
    if (m_open)
        FillEmployeeList();
    ClearForm();
    EnableForm(false);
    resize(680, 520);
    // A zero timer fires only once the event loop runs, when the window can be on the screen and
    // the balloon has a control to point at. By then the window may be hidden or an employee
    // loaded, hence the test.
    QTimer::singleShot(0, this, [this] {
        if (!m_loaded && isVisible())
            balloon_showForControl("Employee",
                                   "Type Employee Number and press Enter\n\nType a question mark to search",
                                   m_employeeInput, BalloonInfo);
    });
}

CRoeDlg::~CRoeDlg() {
    CloseData();
}

bool CRoeDlg::OpenData() {
    // ISAM is initialised and pointed at the client's folder before any file is opened. Each
    // record-size check follows the opening of its file, and the header is loaded before the
    // company and contact are taken from it.
    INTISAM(12, 12, 4);
    MKN_SETUP(g_session.payPath.c_str(), g_session.payClient.c_str());
    db_openFile("paymast", PAYMAST_FILE, 3);
    db_openFile("payidx", PAYMAST_ACCOUNT_KEY, 3);
    db_openFile("paynidx", PAYMAST_NAME_KEY, 3);
    paymast_checkRecordSize(1);
    db_openFile("payytd", PAYYTD_FILE, 3);
    db_openFile("payydx", PAYYTD_KEY, 3);
    payytd_checkRecordSize();
    m_eiPeriods.OpenFiles(g_session.payPath.c_str(), g_session.payClient.c_str());
    payname_loadHeader();
    m_company = roe_company(g_companyHeader);
    m_contact = roe_contact(g_companyHeader.contactName, g_companyHeader.phone);
    return true;
}

// Reached from both OnCancel and the destructor. Clearing m_open first makes the second call do
// nothing, so the files are closed once. CLISAM comes last, after the files that depend on it.
void CRoeDlg::CloseData() {
    if (!m_open)
        return;
    m_open = false;
    for (int file : {int(PAYMAST_FILE), int(PAYMAST_ACCOUNT_KEY), int(PAYMAST_NAME_KEY), int(PAYYTD_FILE),
                     int(PAYYTD_KEY)})
        CLSFIL(file, 0);
    m_eiPeriods.CloseFiles();
    CLISAM();
}

void CRoeDlg::CreateControls() {
    setFont(QFont("Arial", 9));
    m_employeeInput = new CQOR_Input(this);
    m_employeeInput->setObjectName("employeeInput");
    m_employeeInput->SetFormat('A', 5, 0);
    m_employeeInput->setFont(QFont("Courier New", 11));
    m_employeeInput->setGeometry(10, 12, 250, 26);
    m_employeeCombo = m_employeeInput->CreateComboBox(CQOR_ComboBox::KindDropDown, 1022, 0);
    m_employeeCombo->setObjectName("employeeCombo");
    m_employeeCombo->SetSearchType(9);
    m_employeeCombo->FitDropDownWidth(250);
    // The callback turns success round: 0 when the employee was loaded, 1 when the entry was
    // refused.
    m_employeeCombo->SetEnterCallback(
        [this](CQOR_ComboBox* combo) { return OnEmployeeEnter(combo->editText()) ? 0 : 1; });

    m_status = new QLabel(this);
    m_status->setObjectName("status");
    m_status->setFont(QFont("Arial", 11));
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_status->setGeometry(280, 10, 390, 110);

    m_tabs = new QTabWidget(this);
    auto* detail = new QWidget;
    auto* grid = new QGridLayout(detail);
    // Each logical column takes two grid columns, caption and field, so column 1 puts its caption
    // in grid column 2 and its input in 3. Type 'C' also gets two decimals.
    auto input = [&](int row, int column, const char* caption, char type, int length) {
        auto* in = new CQOR_Input(detail);
        in->SetFormat(type, length, 0);
        if (type == 'C')
            in->SetDecimals(2);
        grid->addWidget(makeLabel(caption, detail), row, column * 2);
        grid->addWidget(in, row, column * 2 + 1);
        return in;
    };
    auto combo = [&](int row, int column, const char* caption) {
        auto* c = new CQOR_ComboBox(detail, CQOR_ComboBox::KindDropList);
        c->SetFormat('@', 1, 0);
        grid->addWidget(makeLabel(caption, detail), row, column * 2);
        grid->addWidget(c, row, column * 2 + 1);
        return c;
    };
    m_firstName = input(0, 0, "Employee First Name", '@', 20);
    m_lastName = input(1, 0, "Employee Last Name", '@', 28);
    m_occupation = input(2, 0, "Employee Occupation", '@', 30);
    m_payPeriodType = combo(3, 0, "Pay Period Type");
    m_reason = combo(4, 0, "Reason for Leaving");
    m_returning = combo(5, 0, "Returning");
    m_vacationPay = input(0, 1, "Vacation Pay", 'C', 10);
    m_issueDate = input(1, 1, "Issue Date", 'G', 6);
    m_firstDayWorked = input(2, 1, "First Day Worked", 'G', 6);
    m_lastDayPaid = input(3, 1, "Last day for which paid", 'G', 6);
    m_finalPayPeriod = input(4, 1, "Final Pay Period Date", 'G', 6);
    m_recallDate = input(5, 1, "Recall Date", 'G', 6);
    grid->setRowStretch(6, 1);

    // The first text of each pair is the value GetValue() gives back, and StoreRecord keeps its
    // first character, so the codes must stay one letter long.
    const char* reasons[][2] = {{"A", "A - Shortage of Work"},
                                {"B", "B - Strike or Lockout"},
                                {"C", "C - Return to School"},
                                {"D", "D - Illness/Injury"},
                                {"E", "E - Quit"},
                                {"F", "F - Maternity"},
                                {"G", "G - Retirement"},
                                {"H", "H - Work Sharing"},
                                {"J", "J - Apprentice Training"},
                                {"K", "K - Other"},
                                {"M", "M - Dismissal"},
                                {"N", "N - Leave of Absence"},
                                {"P", "P - Parental Leave"},
                                {"Z", "Z - Compassionate"}};
    for (const auto& r : reasons)
        m_reason->AddItem(r[0], r[1]);
    const char* periods[][2] = {{"B", "B - Bi-weekly"},
                                {"M", "M - Monthly"},
                                {"O", "O - Monthly non-standard"},
                                {"S", "S - Semi-Monthly"},
                                {"E", "E - Semi-Monthly non-standard"},
                                {"H", "H - Thirteen per Year"},
                                {"W", "W - Weekly"}};
    for (const auto& p : periods)
        m_payPeriodType->AddItem(p[0], p[1]);
    m_returning->AddItem("N", "No");
    m_returning->AddItem("Y", "Yes");
    m_returning->AddItem("U", "Unknown");

    // Created without a parent because addTab below hands the list to the tab widget, which then
    // owns it.
    m_list = new CReportCtrl;
    m_list->setObjectName("periods");
    addColumn(m_list, "Period", 16);
    addColumn(m_list, "Date", 10);
    addColumn(m_list, "Hours", 9);
    addColumn(m_list, "Amount", 13);
    m_tabs->addTab(detail, "Employee Detail");
    m_tabs->addTab(m_list, "EI Hours and Wages");
    m_tabs->setGeometry(10, 130, 660, 330);

    m_issue = new QPushButton("Issue ROE", this);
    m_close = new QPushButton("Close", this);
    for (QPushButton* b : {m_issue, m_close}) {
        // Without this, QDialog could make one of these buttons the default and Enter would press
        // it.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    m_issue->setGeometry(470, 475, 95, 30);
    m_close->setGeometry(575, 475, 95, 30);
    connect(m_issue, &QPushButton::clicked, this, [this] { OnIssueRoe(); });
    connect(m_close, &QPushButton::clicked, this, [this] { OnCancel(); });
}

// Answers for text and date inputs only; an id belonging to a drop-down gives nullptr here and is
// found through combo() instead.
CQOR_Input* CRoeDlg::input(int control) const {
    switch (control) {
    case IdFirstName:
        return m_firstName;
    case IdLastName:
        return m_lastName;
    case IdOccupation:
        return m_occupation;
    case IdVacationPay:
        return m_vacationPay;
    case IdIssueDate:
        return m_issueDate;
    case IdFirstDayWorked:
        return m_firstDayWorked;
    case IdLastDayPaid:
        return m_lastDayPaid;
    case IdFinalPayPeriod:
        return m_finalPayPeriod;
    case IdRecallDate:
        return m_recallDate;
    default:
        return nullptr;
    }
}

CQOR_ComboBox* CRoeDlg::combo(int control) const {
    switch (control) {
    case IdPayPeriodType:
        return m_payPeriodType;
    case IdReason:
        return m_reason;
    case IdReturning:
        return m_returning;
    default:
        return nullptr;
    }
}

void CRoeDlg::FillEmployeeList() {
    m_employeeCombo->ClearItems(1);
    const std::vector<long> names = walkNames();
    // The first pass adds employees without a termination date, the second those with one, so
    // terminated employees follow all the others and each group keeps its name order. A terminated
    // record is skipped in pass 0, since true differs from false, and added in pass 1.
    for (int pass = 0; pass < 2; ++pass)
        for (long at : names) {
            paymast_record().address = at;
            paymast_unpackFields(1);
            const bool terminated = !trimmed(paymast_field(EMP_TERM_DATE)).empty();
            if (terminated != (pass == 1))
                continue;
            const std::string number = trimmed(paymast_field(EMP_NUMBER));
            const std::string shown = roe_numberText(number);
            const std::string name = trimmed(paymast_field(EMP_NAME));
            // The number is padded or cut to five characters so that the names line up, and an "x"
            // marks a terminated employee.
            m_employeeCombo->AddItem(number, terminated
                                                 ? num_printf("%-5.5s - x %s", shown.c_str(), name.c_str())
                                                 : num_printf("%-5.5s - %s", shown.c_str(), name.c_str()));
        }
    // The walk used the shared master record as its work area; zeroing the address keeps the last
    // employee listed from remaining selected.
    paymast_record().address = 0;
}

// Resets the controls only: m_loaded, m_record and the status text are left to the callers. Reason
// and pay period type end with no selection, so that CheckRequired asks for them, while Returning
// starts at "N" and the issue date at today.
void CRoeDlg::ClearForm() {
    for (CQOR_Input* in : {m_firstName, m_lastName, m_vacationPay, m_recallDate, m_occupation,
                           m_finalPayPeriod, m_lastDayPaid, m_firstDayWorked})
        in->SetValue("");
    m_returning->SetValue("N");
    m_reason->setCurrentIndex(-1);
    m_payPeriodType->setCurrentIndex(-1);
    while (m_list->GetRowCount() > 0)
        m_list->DeleteRow(0, false);
    // The payroll-alone start reads no clock of its own.
    date_setToday();
    m_issueDate->SetValue(date_today());
    m_tabs->setCurrentIndex(0);
}

// The employee entry and the form are never enabled together, so another employee cannot be chosen
// over unsaved input. The button text follows the two meanings of OnCancel: drop the employee, or
// close the window.
void CRoeDlg::EnableForm(bool loaded) {
    for (CQOR_Input* in : {m_firstName, m_lastName, m_occupation, m_vacationPay, m_issueDate,
                           m_firstDayWorked, m_lastDayPaid, m_finalPayPeriod, m_recallDate})
        in->setEnabled(loaded);
    for (CQOR_ComboBox* c : {m_payPeriodType, m_reason, m_returning})
        c->setEnabled(loaded);
    m_list->setEnabled(loaded);
    m_issue->setEnabled(loaded);
    m_employeeInput->setEnabled(!loaded);
    m_employeeCombo->setEnabled(!loaded);
    m_close->setText(loaded ? "Cancel" : "Close");
}

// True means the employee must not be loaded, either because a live transaction carries the number
// or because the file could not be opened.
bool CRoeDlg::HasPendingTimeSheet(const std::string& number) {
    // A pay-transaction file held by the time sheets or a pay run cannot be looked at.
    if (paytp_open() != 1)
        return true;
    paytp_readAll();
    bool pending = false;
    const std::vector<PayTransaction>& table = paytp_table();
    // The search begins at entry 1, so entry 0 of the table is not treated as a transaction.
    for (size_t n = 1; n < table.size(); ++n)
        if (!paytp_isDeleted(table[n]) && std::strncmp(table[n].employee, number.c_str(), 5) == 0)
            pending = true;
    // The file is released before the message appears, so it is not held while the user reads.
    paytp_close();
    if (pending)
        msg_box("Employee has outstanding timesheet and cannot be terminated");
    return pending;
}

// Loads an employee and returns true, or returns false with the form still disabled. All questions
// and refusals come before m_employee, m_record and the controls change, so a refused entry leaves
// nothing half loaded. A call while an employee is loaded or the files are closed is ignored.
bool CRoeDlg::OnEmployeeEnter(const std::string& typed) {
    if (m_loaded || !m_open)
        return false;
    const std::string number = employeeId_normalise(typed);
    // An empty number skips the search and takes the same "not found" path as an unknown one.
    const long at = number.empty() ? 0 : EQLKEY(PAYMAST_ACCOUNT_KEY, keyOf(number).c_str());
    if (at <= 0) {
        msg_box("Employee not found");
        return false;
    }
    paymast_record().address = at;
    paymast_unpackFields(1);
    RoeEmployee e;
    e.number = trimmed(paymast_field(EMP_NUMBER));
    e.name = trimmed(paymast_field(EMP_NAME));
    e.address = trimmed(paymast_field(kAddressField));
    e.cityProvince = trimmed(paymast_field(kCityField));
    e.province = trimmed(paymast_field(kProvinceField));
    e.postalCode = trimmed(paymast_field(kPostalField));
    e.phone = trimmed(paymast_field(kPhoneField));
    e.sin = trimmed(paymast_field(kSinField));
    e.startDate = trimmed(paymast_field(kStartDateField));
    e.termDate = trimmed(paymast_field(EMP_TERM_DATE));
    e.position = trimmed(paymast_field(kPositionField));
    e.payFrequency = std::atoi(paymast_field(kPayPeriodField));
    const std::string firstName = trimmed(paymast_field(kFirstNameField));
    const std::string lastName = trimmed(paymast_field(kLastNameField));
    const std::string initial = trimmed(paymast_field(kInitialField));
    // Answers are counted from 0 in the order given, so only "Yes" goes on; any other result stops
    // the load.
    if (!e.termDate.empty() &&
        msg_choose("Employee is already terminated, continue anyway ?", "", {"Yes", "No"}, 1) != 0)
        return false;
    if (HasPendingTimeSheet(e.number))
        return false;
    const long ytd = EQLKEY(PAYYTD_KEY, keyOf(e.number).c_str());
    if (ytd <= 0) {
        msg_box("Employee has no year-to-date record");
        return false;
    }
    payytd_record().address = ytd;
    payytd_unpackFields(1);
    // The stored figures are in hundredths: a field of 12345 becomes 123.45. The hours below are
    // scaled in the same way.
    for (int i = 0; i < kRoeYtdWages; ++i)
        e.ytdEiWages[i] = num_parse(payytd_field(YTD_EI_PERIOD_1 + i)) * 0.01;
    for (int i = 0; i < kRoeYtdHours; ++i)
        e.ytdEiHours[i] = num_parse(payytd_field(YTD_EI_HOURS_1 + i)) * 0.01;
    m_employee = e;

    m_status->setText(ui_fromAnsi(num_printf("%s\n%s\n%s   %s\n%s", e.name.c_str(), e.address.c_str(),
                                             e.cityProvince.c_str(), e.postalCode.c_str(), e.phone.c_str())));
    EnableForm(true);
    m_loaded = true;
    m_firstDayWorked->SetValue(e.startDate);
    m_lastDayPaid->SetValue(e.termDate);
    m_occupation->SetValue(e.position);
    const char code = payPeriodCode(e.payFrequency);
    // With code 0 the list keeps the empty selection from ClearForm, and the user must choose
    // before issuing.
    if (code)
        m_payPeriodType->SetValue(std::string(1, code));

    // Starting from an empty record keeps figures and dates of an earlier employee out of this
    // one.
    m_record = RoeRecord{};
    m_record.firstName = firstName;
    m_record.lastName = lastName;
    m_record.initial = initial.empty() ? 0 : initial[0];
    m_record.sin = withoutSeparators(e.sin);
    m_firstName->SetValue(firstName);
    m_lastName->SetValue(lastName);

    char padded[16];
    text_copyBounded(padded, e.number.c_str(), 6);
    text_zeroPadUpper(padded, 5);
    // The EI period file is searched with its own padded form of the number, not with keyOf's
    // blanks. The record found supplies the proposed final pay period date; with none, the field
    // stays empty for the user to fill.
    if (m_eiPeriods.IsOpen() && m_eiPeriods.FindLastKey(CEiPeriodFile::kKey, padded, 5) != 0) {
        m_eiPeriods.ReadRecord();
        m_finalPayPeriod->SetValue(trimmed(m_eiPeriods.GetField(EIP_PP_DATE)));
    }
    // Both dates are read back from the inputs, so the record holds them in the form the controls
    // give, and they are in place when roe_computeInsurable receives the record.
    m_record.firstDayWorked = m_firstDayWorked->GetValueStr();
    m_record.finalPayPeriodDate = m_finalPayPeriod->GetValueStr();
    roe_computeInsurable(m_record, m_employee, &m_eiPeriods, false);
    FillList();
    m_reason->setFocus();
    return true;
}

// Rebuilds the list from m_record: the totals in row 0, then one row for each period, numbered
// from 1. The loop stops at the period count or at kRoePeriods, whichever is smaller, so the
// arrays are not read past their end.
void CRoeDlg::FillList() {
    while (m_list->GetRowCount() > 0)
        m_list->DeleteRow(0, false);
    char number[32];
    int row = m_list->InsertRow(0, "Insurable Totals");
    m_list->SetCellText(row, 2, num_formatTrimmed(number, m_record.totalHours));
    m_list->SetCellText(row, 3, trimmed(num_formatPicture("#,###,###.##", m_record.totalEarnings)).c_str());
    for (int p = 0; p < m_record.earningsCount && p < kRoePeriods; ++p) {
        row = m_list->InsertRow(m_list->GetRowCount(), std::to_string(p + 1).c_str());
        m_list->SetCellText(row, 1, roe_displayDate(m_record.periodDate[p]).c_str());
        m_list->SetCellText(row, 2, num_formatTrimmed(number, m_record.periodHours[p]));
        m_list->SetCellText(row, 3, num_fixed(m_record.periodEarnings[p], 2).c_str());
    }
}

// Copies the form into m_record. The SIN, the initial and the insurable figures are not touched;
// they stay as OnEmployeeEnter left them. Status 'P' means that termination is still undecided,
// which OnIssueRoe tests after the dialog.
void CRoeDlg::StoreRecord() {
    m_record.termStatus = 'P';
    m_record.issued = 1;
    auto code = [](CQOR_ComboBox* c) {
        // An empty selection becomes 0; otherwise the first letter is the code, such as 'K' for "K
        // - Other".
        const std::string v = c->GetValue();
        return v.empty() ? char(0) : v[0];
    };
    m_record.returning = code(m_returning);
    m_record.reason = code(m_reason);
    m_record.payPeriodType = code(m_payPeriodType);
    m_record.vacationPay = m_vacationPay->GetValueDouble();
    m_record.firstName = m_firstName->GetValueStr();
    m_record.lastName = m_lastName->GetValueStr();
    m_record.recallDate = m_recallDate->GetValueStr();
    m_record.occupation = m_occupation->GetValueStr();
    m_record.finalPayPeriodDate = m_finalPayPeriod->GetValueStr();
    m_record.lastDayPaid = m_lastDayPaid->GetValueStr();
    m_record.firstDayWorked = m_firstDayWorked->GetValueStr();
    m_record.issueDate = m_issueDate->GetValueStr();
}

// The job points at this window's own record, employee and EI file, so whatever an output changes
// in the record is seen here afterwards. It must not be used after the window is gone.
RoeOutputJob CRoeDlg::Job() {
    RoeOutputJob job;
    job.record = &m_record;
    job.employee = &m_employee;
    job.company = m_company;
    job.contact = m_contact;
    job.eiPeriods = &m_eiPeriods;
    job.owner = this;
    return job;
}

void CRoeDlg::OnIssueRoe() {
    if (!m_loaded)
        return;
    if (!m_firstName->CheckRequired("First Name", 2, 1) || !m_lastName->CheckRequired("Last Name", 2, 1) ||
        !m_reason->CheckRequired("Reason", 2, 1) || !m_issueDate->CheckRequired("Issue Date", 2, 1) ||
        !m_firstDayWorked->CheckRequired("First Day Worked Date", 2, 1) ||
        !m_lastDayPaid->CheckRequired("Last Payment Date", 2, 1) ||
        !m_finalPayPeriod->CheckRequired("Last Period Date", 2, 1) ||
        !m_payPeriodType->CheckRequired("Pay Period Type", 2, 1))
        return;
    // An empty question means the two dates need no confirmation.
    const std::string question =
        roe_issueDateQuestion(m_issueDate->GetValueStr(), m_lastDayPaid->GetValueStr());
    if (!question.empty() && msg_choose(question, "Issue Date", {"Yes", "No"}, 1) != 0)
        return;
    // The record is stored before the dialog opens, because its buttons produce output from
    // m_record and not from the controls.
    StoreRecord();
    CPrintExportDlg dialog(
        [this](int kind) {
            // A new job is made for each click, and the list is filled again afterwards because
            // the output works on m_record itself.
            RoeOutputJob job = Job();
            roe_output(kind, job);
            FillList();
        },
        this);
    // Cancel returns to the loaded form with its entries intact, so they can be corrected and
    // issued again.
    if (m_runPrintExport(dialog) != QDialog::Accepted)
        return;
    // The question is asked only while the status is still undecided. It becomes 'N' first, so
    // anything but "Yes" leaves the employment running.
    if (m_record.termStatus == 'P') {
        m_record.termStatus = 'N';
        if (msg_choose("Do you wish to terminate this employment?\n\n", "Terminate Employee", {"Yes", "No"},
                       1) == 0)
            m_record.termStatus = 'Y';
    }
    if (m_record.termStatus == 'Y')
        Terminate();
    // As m_loaded is still true, this clears the form for the next employee and does not close the
    // window.
    OnCancel();
}

void CRoeDlg::Terminate() {
    const long at = EQLKEY(PAYMAST_ACCOUNT_KEY, keyOf(m_employee.number).c_str());
    if (at <= 0) {
        msg_box("Employee not found");
        return;
    }
    // The lock is taken without waiting and before the record is read. If another user holds it,
    // the user is told who, and the termination date is not written.
    if (LOKREC(PAYMAST_FILE, ISAM_LOCK_NOWAIT, at) != 0) {
        CLockAdviseFile advise;
        msg_box(std::string("Employee Record is locked by another user (") +
                advise.GetLockUser(g_session.payClient.c_str(), "paymast", at) + ")");
        return;
    }
    // The record is unpacked again under the lock, so saving writes back current values with only
    // the termination date changed, not those read when the employee was loaded.
    paymast_record().address = at;
    paymast_unpackFields(0);
    // The size of 7 allows six date characters and the closing null.
    std::snprintf(paymast_field(EMP_TERM_DATE), 7, "%s", m_record.lastDayPaid.c_str());
    paymast_saveRecord(0);
    _messagewindow_settext("Employee Terminated");
    // The message stays for two seconds before it is cleared; otherwise it would vanish at once.
    sys_waitSeconds(2);
    _messagewindow_settext("");
}

// With an employee loaded, this only goes back to choosing one, and the window and files stay
// open. A second call closes the files and then the window.
void CRoeDlg::OnCancel() {
    if (m_loaded) {
        m_loaded = false;
        static_cast<QComboBox*>(m_employeeCombo)->setEditText(QString());
        ClearForm();
        m_status->clear();
        EnableForm(false);
        m_employeeCombo->setFocus();
        return;
    }
    CloseData();
    // The base class is named explicitly, because a plain reject() would come back here through
    // the override.
    QDialog::reject();
}

// Escape and the title bar's close button reach QDialog's reject, so they follow the same two
// steps as the Close button: with an employee loaded they clear the form first.
void CRoeDlg::reject() {
    OnCancel();
}

void CRoeDlg::keyPressEvent(QKeyEvent* event) {
    // Enter does nothing in this window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    // Other keys keep QDialog's handling, including Escape, which ends in reject() above.
    QDialog::keyPressEvent(event);
}
