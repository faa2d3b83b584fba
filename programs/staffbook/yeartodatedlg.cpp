/*
 * Lets a user correct one employee's year-to-date figures on four list pages. OnInitDialog locates
 * the shared payytd record and, where it can, the prior year's file; FillLists turns both into
 * m_rows, and ShowRow paints list row i from m_rows[page][i]. OnChange edits one row through a
 * small dialog, and OnSave locks the records, stores the rows that differ and commits them as a
 * group. OnInitDialog has to succeed first, since the address, rows and columns are empty until
 * then. EI-period records bypass Save: their own dialog writes them directly.
 */
#include "yeartodatedlg.h"

#include "datapath.h"
#include "datetext.h"
#include "dberror.h"
#include "deductiondefinition.h"
#include "eiperiodfile.h"
#include "input.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "paycodetable.h"
#include "payytd.h"
#include "reportctrl.h"
#include "session.h"
#include "sessionenvironment.h"
#include "text.h"
#include "tracker.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <filesystem>

namespace {

// Data file and key number of the current year. The prior year's file is opened under its own
// pair, kPriorDataFile and kPriorKey, so the two can be open together.
constexpr int kYtdFile = 10, kYtdKey = 11;
// Page numbers index the tabs, m_lists and m_rows alike, so they have to keep the order of the
// titles in the constructor.
constexpr int kT4Page = 0, kPayCodePage = 1, kDeductionPage = 2, kEiPage = 3;
// Limit for the EI page, counting EI-period records and payytd weeks together.
constexpr int kWeekRows = 53;
// Wages exist for 28 weeks only. Week 28 sits in field 70 + 28 = 98; week 29 would land on 99,
// which already holds the hours of week 1.
constexpr int kWageWeeks = 28;
constexpr int kEiHoursBefore = YTD_EI_HOURS_1 - 1;  // week b at 98 + b
constexpr int kEiWagesBefore = YTD_EI_PERIOD_1 - 1; // week b at 70 + b

// A caption and the field number it is read from; the same number serves the current and the prior
// year's record.
struct T4Row {
    const char* title;
    int field;
};
constexpr T4Row kT4Rows[] = {{"Vacation Pay Paid", 37}, {"Vacation Pay Accrued", 38}, {"Gross Earnings", 39},
                             {"Net Earnings", 40},      {"CPP Earnings", 41},         {"Commissions", 42},
                             {"EI Earnings", 43},       {"Federal Tax", 44},          {"Canada Pension", 45},
                             {"EI Premiums", 46}};

// Strips trailing blanks and NULs, which would otherwise end up in captions such as "<name> Hours"
// and in the stored date.
std::string rtrim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

// Gives the stored form of a figure: whole hundredths without a decimal point, so 12.34 becomes
// "1234". Formatting with %.0f rounds instead of cutting, which matters because 0.29 * 100 comes
// out just below 29 in binary and still has to give "29".
std::string hundredths(double value) {
    return num_printf("%.0f", value * 100.0);
}

std::string money(double value) {
    return num_fixed(value, 2);
}

} // namespace

// ---- Modify ----

CModifyValueDlg::CModifyValueDlg(const std::string& label1, double value1, const std::string& label2, double value2,
                                 QWidget* parent)
    : QDialog(parent), m_input1(new CQOR_Input(this)), m_input2(new CQOR_Input(this)),
      m_label2(new QLabel(QString::fromStdString(label2), this)), m_value1(value1), m_value2(value2) {
    setWindowTitle("Modify");
    m_input1->setObjectName("value1");
    m_input2->setObjectName("value2");
    for (CQOR_Input* input : {m_input1, m_input2}) {
        input->SetFormat('C', 9, 0);
        input->SetDecimals(2);
    }
    m_input1->SetValueDouble(value1, 2);
    m_input2->SetValueDouble(value2, 2);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QString::fromStdString(label1), this), 0, 0);
    grid->addWidget(m_input1, 0, 1);
    grid->addWidget(m_label2, 1, 0);
    grid->addWidget(m_input2, 1, 1);
    // An empty second label turns this into a one-value dialog. The hidden input still holds
    // value2 and accept still reads it, so the caller decides whether value2() means anything.
    const bool second = !label2.empty();
    m_label2->setVisible(second);
    m_input2->setVisible(second);
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

// Copies the inputs into the members before closing, so value1() and value2() give the edited
// figures once the dialog has run. After a cancel they still hold the values passed in.
void CModifyValueDlg::accept() {
    m_value1 = m_input1->GetValueDouble();
    m_value2 = m_input2->GetValueDouble();
    QDialog::accept();
}

// ---- Modify EI Period ----

CModifyEiPeriodDlg::CModifyEiPeriodDlg(CEiPeriodFile& file, long address, const std::string& employee, Lock lock,
                                       QWidget* parent)
    : QDialog(parent), m_file(file), m_address(address), m_employee(employee), m_lock(std::move(lock)),
      m_ppDate(new CQOR_Input(this)), m_chequeDate(new CQOR_Input(this)), m_hours(new CQOR_Input(this)),
      m_wages(new CQOR_Input(this)) {
    setWindowTitle("Modify EI Period");
    m_ppDate->setObjectName("periodDate");
    m_chequeDate->setObjectName("chequeDate");
    m_hours->setObjectName("hours");
    m_wages->setObjectName("wages");
    m_ppDate->SetFormat('G', 6, CQOR_Input::FlagCalendar);
    m_chequeDate->SetFormat('G', 6, 0);
    m_hours->SetFormat('D', 6, 0);
    m_wages->SetFormat('D', 9, 0);
    auto* grid = new QGridLayout;
    const char* labels[] = {"Pay Period Date", "Cheque Date", "Hours", "Wages"};
    CQOR_Input* inputs[] = {m_ppDate, m_chequeDate, m_hours, m_wages};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(labels[i], this), i, 0);
        grid->addWidget(inputs[i], i, 1);
    }
    auto* save = new QPushButton("Save", this);
    auto* cancel = new QPushButton("Cancel", this);
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Address 0 means there is no record. m_ready stays false, and OnChange then drops the dialog
    // without running it.
    if (m_address == 0)
        return;
    m_file.SetRecordAddress(m_address);
    m_file.ReadRecord(1);
    m_ppDate->SetValue(m_file.GetField(EIP_PP_DATE));
    m_chequeDate->SetValue(m_file.GetField(EIP_CHEQUE_DATE));
    m_hours->SetValueDouble(m_file.GetFieldDouble(EIP_HOURS), 2);
    m_wages->SetValueDouble(m_file.GetFieldDouble(EIP_WAGES), 2);
    // The cheque date is for display only; OnOK never writes it back.
    m_chequeDate->setEnabled(false);
    m_ready = true;
}

// Validates the date, refuses a week that another record already covers, then locks, rereads,
// changes and writes the record. Each early return after the first check leaves the dialog open
// with the user's input intact.
void CModifyEiPeriodDlg::OnOK() {
    if (!m_ready) {
        reject();
        return;
    }
    if (!m_ppDate->CheckRequired("Pay Period Date", 2, 1))
        return;
    const std::string date = rtrim(m_ppDate->GetValueStr());
    m_file.SetRecordAddress(m_address);
    m_file.ReadRecord(1);
    // The old week comes from the record as it is now, not from the date shown when the dialog
    // opened.
    const long oldWeek = m_file.GetWeekKey();
    const long newWeek = eiperiod_keyFromDate(date.c_str());
    const bool moved = oldWeek != newWeek;
    // The search runs only when the week changes. A new date inside the same week would otherwise
    // meet the record being edited and be reported as a conflict with itself.
    if (moved && m_file.FindWeek(m_employee.c_str(), date.c_str(), false) != 0) {
        msg_box("Pay Period conflicts with a pre-existing period", "Conflict");
        return;
    }
    if (!m_lock(m_address))
        return;
    // FindWeek works on the same file object, so the record has to be addressed again. Reading it
    // after the lock is held also means that the fields not set below are written back with their
    // latest contents.
    m_file.SetRecordAddress(m_address);
    m_file.ReadRecord(1);
    m_file.SetField(EIP_PP_DATE, date.c_str());
    m_file.SetFieldDouble(EIP_HOURS, m_hours->GetValueDouble(), 2);
    m_file.SetFieldDouble(EIP_WAGES, m_wages->GetValueDouble(), 2);
    // The week is stored apart from the date, so both must move together. The key splits at its
    // last two digits: 12407 would give "124" for the year field and "07" for the week field.
    if (moved) {
        m_file.SetField(EIP_ISO_YEAR, num_printf("%03ld", newWeek / 100).c_str());
        m_file.SetField(EIP_ISO_WEEK, num_printf("%02ld", newWeek % 100).c_str());
    }
    const bool written = m_file.WriteRecord(false);
    // The lock is released whether or not the write worked; only a successful write closes the
    // dialog.
    m_file.UnlockRecord();
    // The base version is named explicitly because this class's own accept() leads back into OnOK.
    if (written)
        QDialog::accept();
}

// ---- Year to Date ----

CYearToDateDlg::CYearToDateDlg(const std::string& employee, int priorYear, Host host, QWidget* parent)
    : QDialog(parent), m_employee(employee), m_priorYear(priorYear), m_host(std::move(host)),
      m_tabs(new QTabWidget(this)), m_rows(4) {
    setWindowTitle("Year to Date");
    m_tabs->setObjectName("ytdTabs");
    const char* titles[] = {"T4 Values", "Pay Codes", "Custom Deductions", "EI Periods"};
    for (int i = 0; i < 4; ++i) {
        auto* list = new CReportCtrl;
        list->setObjectName(QString("list%1").arg(7100 + i));
        list->ModifyStyle(0, LVS_SINGLESEL | LVS_SHOWSELALWAYS);
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT);
        // A double click takes the same path as the Change button.
        connect(list, &QAbstractItemView::doubleClicked, this, [this] { OnChange(); });
        // The lists are created without a parent; addTab hands them to the tab widget, which then
        // owns them. m_lists only keeps pointers for access by page number.
        m_lists.push_back(list);
        m_tabs->addTab(list, titles[i]);
    }
    auto* change = new QPushButton("&Change", this);
    auto* save = new QPushButton("Save", this);
    auto* cancel = new QPushButton("Cancel", this);
    change->setFixedSize(80, 20);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter pressed in a list
    // could trigger one of them.
    for (QPushButton* b : {change, save, cancel})
        b->setAutoDefault(false);
    connect(change, &QPushButton::clicked, this, [this] { OnChange(); });
    connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(change);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 10);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    resize(720, 520);
}

// Covers a dialog destroyed without passing through Save or Cancel. ClosePrior does nothing when
// the file is already closed, so the repeated call is harmless.
CYearToDateDlg::~CYearToDateDlg() {
    ClosePrior();
}

void CYearToDateDlg::ClosePrior() {
    if (m_prior) {
        m_prior->CloseFiles();
        m_prior.reset();
    }
}

// Prepares the dialog before it is shown. A missing current record ends it with false, while a
// missing prior year merely leaves out the prior column.
bool CYearToDateDlg::OnInitDialog() {
    // The key is exactly five characters, cut or filled with spaces on the right: "123" becomes
    // "123" plus two spaces.
    std::string key = m_employee.substr(0, 5);
    key.resize(5, ' ');
    m_ytdAddress = EQLKEY(kYtdKey, key.c_str());
    if (m_ytdAddress <= 0) {
        m_ytdAddress = 0;
        msg_box("Could not read Year to Date information\nContact Tessaly Data Corporation");
        return false;
    }
    const std::string priorName = db_makeFileName(num_printf("payytd-%d.", m_priorYear).c_str());
    std::error_code error;
    // The error_code form of exists() reports trouble as false instead of throwing, so an
    // unreadable path counts as no prior year.
    if (std::filesystem::exists(priorName, error)) {
        m_prior = std::make_unique<CYearToDateFile>(m_priorYear, kPriorDataFile, kPriorKey);
        // m_priorRead is set only when the file opens and also holds this employee. Every later
        // use of m_prior is guarded by that flag; in the other case the file is closed again at
        // once.
        if (m_prior->OpenFiles(g_session.payPath.c_str(), g_session.payClient.c_str()) &&
            m_prior->FindEmployee(m_employee.c_str()) != 0) {
            m_prior->ReadRecord(1);
            m_priorRead = true;
        } else {
            ClosePrior();
        }
    }
    // FillLists takes the current figures from this shared record, so it must be pointed at the
    // employee and unpacked first.
    payytd_record().address = m_ytdAddress;
    payytd_unpackFields(1);
    FillLists();
    m_tabs->setCurrentIndex(0);
    return true;
}

// Defines the columns of each page, collects the rows in m_rows and only then inserts them into
// the lists. The prior column is added under the same m_priorRead test that ShowRow uses before
// writing cell 2.
void CYearToDateDlg::FillLists() {
    const std::string priorTitle = std::to_string(m_priorYear);
    CReportCtrl* t4 = m_lists[kT4Page];
    t4->AddColumn({"Field", '@', 18, ""});
    t4->AddColumn({"Current", 'C', 12, ""});
    if (m_priorRead)
        t4->AddColumn({priorTitle, 'C', 12, ""});
    for (const T4Row& r : kT4Rows) {
        Row row{RowKind::Field, r.field, r.title};
        // Stored hundredths become a decimal figure: "123456" is shown as 1234.56.
        row.current = num_parse(payytd_field(r.field)) * 0.01;
        if (m_priorRead)
            row.prior = m_prior->GetFieldDouble(r.field) * 0.01;
        m_rows[kT4Page].push_back(row);
    }

    CReportCtrl* codes = m_lists[kPayCodePage];
    codes->AddColumn({"Pay Code", '@', 18, ""});
    codes->AddColumn({"Hours", 'B', 10, ""});
    codes->AddColumn({"Wages", 'C', 10, ""});
    // Table entries count from 1, so code n has its hours in YTD_HOURS_1 + n - 1 and its wages in
    // the matching place after YTD_WAGES_1. Codes past 18 are not listed.
    for (int n = 1; n <= g_payCodeTable.count && n <= 18; ++n) {
        Row row{RowKind::PayCode, n, rtrim(g_payCodeTable.entry[n].name)};
        row.hours = num_parse(payytd_field(YTD_HOURS_1 + n - 1)) * 0.01;
        row.wages = num_parse(payytd_field(YTD_WAGES_1 + n - 1)) * 0.01;
        m_rows[kPayCodePage].push_back(row);
    }

    CReportCtrl* deductions = m_lists[kDeductionPage];
    deductions->AddColumn({"Deduction", '@', 18, ""});
    deductions->AddColumn({"Current", 'C', 12, ""});
    if (m_priorRead)
        deductions->AddColumn({priorTitle, 'C', 12, ""});
    for (int n = 1; n <= g_deductionTable.count && n <= kDeductionTableSize; ++n) {
        // Deductions use the Field kind like the T4 rows, because each is a single payytd field
        // with a prior-year twin; editing and saving then need no case of their own.
        Row row{RowKind::Field, YTD_DEDUCTION_1 + n - 1, rtrim(g_deductionTable.entry[n].name)};
        row.current = num_parse(payytd_field(row.value)) * 0.01;
        if (m_priorRead)
            row.prior = m_prior->GetFieldDouble(row.value) * 0.01;
        m_rows[kDeductionPage].push_back(row);
    }

    CReportCtrl* ei = m_lists[kEiPage];
    ei->AddColumn({"Period Date", 'G', 18, ""});
    ei->AddColumn({"Cheque Date", 'G', 18, ""});
    ei->AddColumn({"Hours", 'B', 12, ""});
    ei->AddColumn({"Wages", 'B', 12, ""});
    FillEiPeriods();

    for (int page = 0; page < 4; ++page) {
        // Rows go in at the same index they have in m_rows. OnChange relies on this when it turns
        // the selected list row into a Row.
        for (int i = 0; i < static_cast<int>(m_rows[static_cast<size_t>(page)].size()); ++i) {
            m_lists[static_cast<size_t>(page)]->InsertRow(i, "");
            ShowRow(page, i);
        }
        m_lists[static_cast<size_t>(page)]->FitColumnsToClient(1, 0);
    }
}

// Puts the employee's EI-period records first and fills the page up to 53 rows with payytd weeks.
// With 20 records, weeks 1 to 33 follow: 1 to 28 with hours and wages, 29 to 33 with hours only.
void CYearToDateDlg::FillEiPeriods() {
    std::vector<Row>& rows = m_rows[kEiPage];
    CEiPeriodFile* file = m_host.eiPeriods;
    char number[16];
    text_copyBounded(number, m_employee.c_str(), 6);
    // This lookup passes the number through text_zeroPadUpper to a width of five, unlike the
    // space-filled key in OnInitDialog.
    text_zeroPadUpper(number, 5);
    if (file && file->IsOpen()) {
        for (long at = file->FindKey(CEiPeriodFile::kKey, number); at != 0 && rows.size() < kWeekRows;
             at = file->FindNextKey(CEiPeriodFile::kKey, number)) {
            file->ReadRecord(1);
            // value keeps the record's address, through which ShowRow and OnChange read the record
            // again.
            Row row{RowKind::EiRecord, static_cast<int>(at), ""};
            // Figures from the EI file are used as they come; the 0.01 factor applies only to the
            // year-to-date records.
            row.hours = file->GetFieldDouble(EIP_HOURS);
            row.wages = file->GetFieldDouble(EIP_WAGES);
            rows.push_back(row);
        }
    }
    const int records = static_cast<int>(rows.size());
    // With 53 records the loop does not run. Weeks that get no row are not visited by OnSave
    // either, so their payytd fields stay untouched.
    for (int b = 1; b <= kWeekRows - records; ++b) {
        Row row{RowKind::Week, b, ""};
        row.hours = num_parse(payytd_field(kEiHoursBefore + b)) * 0.01;
        if (b <= kWageWeeks)
            row.wages = num_parse(payytd_field(kEiWagesBefore + b)) * 0.01;
        rows.push_back(row);
    }
}

void CYearToDateDlg::ShowRow(int page, int i) {
    CReportCtrl* list = m_lists[static_cast<size_t>(page)];
    const Row& row = m_rows[static_cast<size_t>(page)][static_cast<size_t>(i)];
    list->SetRowKey(i, row.value);
    switch (page) {
    case kT4Page:
    case kDeductionPage:
        list->SetCellText(i, 0, row.title.c_str());
        list->SetCellText(i, 1, money(row.current).c_str());
        if (m_priorRead)
            list->SetCellText(i, 2, money(row.prior).c_str());
        break;
    case kPayCodePage:
        list->SetCellText(i, 0, row.title.c_str());
        list->SetCellText(i, 1, money(row.hours).c_str());
        list->SetCellText(i, 2, money(row.wages).c_str());
        break;
    default:
        // The date columns take the stored dates and show them in their own form.
        if (row.kind == RowKind::EiRecord && m_host.eiPeriods) {
            // A Row has no place for dates, so they are read from the record each time the row is
            // painted.
            CEiPeriodFile& file = *m_host.eiPeriods;
            file.SetRecordAddress(row.value);
            file.ReadRecord(1);
            list->SetCellText(i, 0, file.GetField(EIP_PP_DATE));
            list->SetCellText(i, 1, file.GetField(EIP_CHEQUE_DATE));
        } else {
            // Week rows have no dates. The cells are typed '@' in place of the column's 'G', so
            // they are handled as plain text.
            list->SetCellTextTyped(i, 0, "", '@', 18, "");
            list->SetCellTextTyped(i, 1, "", '@', 18, "");
        }
        list->SetCellText(i, 2, money(row.hours).c_str());
        // Weeks after 28 have no wages field, so the cell is left blank instead of showing 0.00.
        if (row.kind == RowKind::Week && row.value > kWageWeeks)
            list->SetCellTextTyped(i, 3, "", '@', 12, "");
        else
            list->SetCellText(i, 3, money(row.wages).c_str());
        break;
    }
}

// Edits the selected row. Changes to payytd and prior-year figures wait for OnSave, whereas an
// EI-period record is written by its own dialog before control returns here.
void CYearToDateDlg::OnChange() {
    const int page = m_tabs->currentIndex();
    if (page < 0)
        return;
    CReportCtrl* list = m_lists[static_cast<size_t>(page)];
    if (list->CountRows(RPT_SELECTED) != 1) {
        msg_box("Please select a value to modify", "Change");
        return;
    }
    const int i = list->FindNextRow(RPT_SELECTED, -1);
    Row& row = m_rows[static_cast<size_t>(page)][static_cast<size_t>(i)];
    if (row.kind == RowKind::EiRecord) {
        if (!m_host.eiPeriods)
            return;
        CEiPeriodFile& file = *m_host.eiPeriods;
        CModifyEiPeriodDlg dialog(
            file, row.value, m_employee,
            [this](long address) { return m_host.lock(CEiPeriodFile::kDataFile, address, "payeiPeriod"); }, this);
        if (!dialog.ready())
            return;
        // The row is refreshed from the file, not from the inputs. m_changed is not set, as this
        // edit leaves nothing for OnSave to store.
        if (m_host.runDialog(dialog) == QDialog::Accepted) {
            file.SetRecordAddress(row.value);
            file.ReadRecord(1);
            row.hours = file.GetFieldDouble(EIP_HOURS);
            row.wages = file.GetFieldDouble(EIP_WAGES);
            ShowRow(page, i);
        }
        return;
    }
    std::string label1, label2;
    double value1 = 0, value2 = 0;
    switch (row.kind) {
    case RowKind::Field:
        label1 = row.title + " Value";
        value1 = row.current;
        // Without a prior year label2 stays empty, which hides the second input.
        if (m_priorRead) {
            label2 = std::to_string(m_priorYear) + " Value";
            value2 = row.prior;
        }
        break;
    case RowKind::PayCode:
        label1 = row.title + " Hours";
        label2 = row.title + " Wages";
        value1 = row.hours;
        value2 = row.wages;
        break;
    default:
        label1 = "Hours";
        value1 = row.hours;
        if (row.value <= kWageWeeks) {
            label2 = "Wages";
            value2 = row.wages;
        }
        break;
    }
    CModifyValueDlg dialog(label1, value1, label2, value2, this);
    if (m_host.runDialog(dialog) != QDialog::Accepted)
        return;
    // Mirrors the switch above: a value is taken back only where its input was offered, so the
    // hidden input's 0 never replaces a figure.
    switch (row.kind) {
    case RowKind::Field:
        row.current = dialog.value1();
        if (m_priorRead) {
            row.prior = dialog.value2();
            // Kept in memory until Save.
            m_prior->SetField(row.value, hundredths(row.prior).c_str());
        }
        break;
    case RowKind::PayCode:
        row.hours = dialog.value1();
        row.wages = dialog.value2();
        break;
    default:
        row.hours = dialog.value1();
        if (row.value <= kWageWeeks)
            row.wages = dialog.value2();
        break;
    }
    ShowRow(page, i);
    // Set even if the user confirmed the same figures; OnSave sorts out what really differs.
    m_changed = true;
}

// Takes the needed locks, moves differing rows into the payytd record and writes both years and
// the audit entries in one group. It returns false with the dialog still open when a lock is
// refused or the commit fails.
bool CYearToDateDlg::OnSave() {
    tracker_clearChanges();
    if (m_changed) {
        if (!m_host.lock(kYtdFile, m_ytdAddress, "payytd"))
            return false;
        if (m_priorRead && !m_host.lock(kPriorDataFile, m_prior->GetRecordAddress(), "payytd-prior")) {
            // Both locks are needed or neither, so the one already taken is given back.
            LOKREC(kYtdFile, ISAM_LOCK_FREE, m_ytdAddress);
            return false;
        }
        CProceduralRecord& ytd = payytd_record();
        ytd.address = m_ytdAddress;
        payytd_unpackFields(0);
        // Compares as numbers, not as text: a stored "01234" equals a new "1234" and is neither
        // rewritten nor recorded. The old text is copied before the slot is overwritten, so the
        // audit entry can show both.
        auto store = [&](int field, double value) {
            const std::string stored = ytd.slot(field);
            const std::string text = hundredths(value);
            // A value that did not change keeps its stored text.
            if (num_parse(stored) == num_parse(text))
                return;
            m_host.recordChange(field, stored, text);
            text_copyBounded(ytd.slot(field), text.c_str(), 128);
        };
        // No list of edited rows is kept. Every row is offered to store, which skips the unchanged
        // ones.
        for (int page = 0; page < 4; ++page) {
            for (const Row& row : m_rows[static_cast<size_t>(page)]) {
                switch (row.kind) {
                case RowKind::Field:
                    store(row.value, row.current);
                    break;
                case RowKind::PayCode:
                    store(YTD_HOURS_1 + row.value - 1, row.hours);
                    store(YTD_WAGES_1 + row.value - 1, row.wages);
                    break;
                case RowKind::Week:
                    store(kEiHoursBefore + row.value, row.hours);
                    if (row.value <= kWageWeeks)
                        store(kEiWagesBefore + row.value, row.wages);
                    break;
                case RowKind::EiRecord:
                    break;
                }
            }
        }
        // Both records and the audit entries are written between begin and commit, so that they
        // belong to one group.
        isam_beginGroup();
        payytd_saveRecord(0);
        if (m_priorRead) {
            // The prior-year record already carries its edits from OnChange, so it is written as
            // it stands.
            m_prior->WriteRecord(false);
            LOKREC(kPriorDataFile, ISAM_LOCK_FREE, m_prior->GetRecordAddress());
        }
        tracker_writeChanges("", -1);
        // m_changed stays true on failure, so another Save locks and stores everything again.
        if (isam_commitGroup() != 0) {
            db_reportError("Employee YTD", 7);
            return false;
        }
        m_changed = false;
    } else {
        tracker_writeChanges("", -1);
    }
    ClosePrior();
    QDialog::accept();
    return true;
}

// Cancel, Escape and closing the window all arrive here. Prior-year edits that were only in memory
// are dropped with the file object.
void CYearToDateDlg::reject() {
    ClosePrior();
    QDialog::reject();
}
