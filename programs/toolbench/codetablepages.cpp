/*
 * Fills a list from each code table and turns button clicks and double-clicks into edits of the
 * selected row. Initialize adds the columns as well as the rows, so it is meant to run once, after
 * the constructor. A row key links a row to its data: a record address for deductions, pay codes
 * and jobs, an index for departments, a kind number for GL accounts. Record edits go from row key
 * to lock, fresh read, dialog and redisplay, all through one current record shared with the
 * dialogs. Department titles live in memory until Save.
 */
#include "codetablepages.h"

#include "codetables.h"
#include "datapath.h"
#include "deductiontable.h"
#include "isam.h"
#include "modifydeductiondlg.h"
#include "modifyjobdlg.h"
#include "msgseam.h"
#include "numtext.h"
#include "paycodefile.h"
#include "paygl.h"
#include "payjobm.h"
#include "paymentcodedlg.h"
#include "qorservices.h"
#include "questionrecord.h"
#include "reportctrl.h"
#include "sessionenvironment.h"
#include "settingsstore.h"
#include "text.h"
#include "utilityfiles.h"

#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr ColorRef kInactiveRow = rgbColor(127, 127, 127);
constexpr const char* kLockedText = "Record locked by another user";
constexpr const char* kLockedCaption = "Locked";
constexpr int kButtonWidth = 80, kButtonHeight = 23, kButtonGap = 6;
// These three name one settings section. The GL page selects it both when loading and before
// storing, and the two must agree or an edited account would not be found at the next load.
constexpr int kPayrollModule = 5;
constexpr const char* kGlCategory = "GLACCOUNTS";
constexpr const char* kGlSubcategory = "ACCOUNT";

// The account and, on the suite road, its title in the ledger.
std::string accountCell(const std::string& account) {
    // In a payroll running alone the title is empty, so the cell ends after the account and its
    // two blanks.
    return codetable_accountText(account, glaccount_title(account));
}

// A job total as the list shows it: "1,234.50".
std::string amountText(const char* cents) {
    std::string text = num_formatPicture("##,###,###.##", job_amountOfCents(cents));
    // The picture pads short amounts with blanks on the left; they are cut here, and an all-blank
    // result gives an empty text.
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text_trimmedRight(text.substr(first));
}

void markActive(CReportCtrl* list, int row, bool active) {
    // The active case sets kNoColor instead of doing nothing, because an edited row is redrawn in
    // place and may still be grey from before.
    list->SetCellBackColor(row, -1, active ? kNoColor : kInactiveRow, false);
}

} // namespace

CCodeTablePage::CCodeTablePage(QWidget* parent, const char* listName) : QWidget(parent) {
    m_list = new CReportCtrl(this);
    m_list->setObjectName(listName);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->SetGridLines(true);
}

QPushButton* CCodeTablePage::AddButton(const char* caption, std::function<void()> action) {
    auto* button = new QPushButton(caption, this);
    // The action is copied into the connection, and the page as context ends the connection when
    // the page is destroyed. The order of the AddButton calls sets both the screen position and
    // the index that button(n) takes.
    connect(button, &QPushButton::clicked, this, [action] { action(); });
    m_buttons.push_back(button);
    return button;
}

void CCodeTablePage::OnDoubleClick(std::function<void()> action) {
    // The clicked index is dropped: the action finds its row through the selection, just as the
    // button does.
    connect(m_list, &QAbstractItemView::doubleClicked, this, [action] { action(); });
}

int CCodeTablePage::SelectedRow(bool exactlyOne) const {
    // Callers take any negative result as nothing to work on, so both failures look alike to them.
    if (exactlyOne && m_list->CountRows(RPT_SELECTED) != 1)
        return -1;
    return m_list->FindNextRow(RPT_SELECTED, -1);
}

void CCodeTablePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The buttons stand 4 pixels above the lower edge and the list ends 6 above them. At a height
    // of 300 the buttons start at 273 and the list is 267 high; the buttons' left edges are 0, 86
    // and 172.
    const int buttonsTop = height() - kButtonHeight - 4;
    m_list->setGeometry(0, 0, width(), buttonsTop - 6);
    int x = 0;
    for (QPushButton* b : m_buttons) {
        b->setGeometry(x, buttonsTop, kButtonWidth, kButtonHeight);
        x += kButtonWidth + kButtonGap;
    }
}

// Benefits & Deductions.

CBenefitsDeductionsPage::CBenefitsDeductionsPage(QWidget* parent, CPayUtilitiesFiles& files)
    : CCodeTablePage(parent, "deductionList"), m_files(files) {
    AddButton("Add", [this] { OnAdd(); });
    AddButton("Edit", [this] { OnEdit(); });
    OnDoubleClick([this] { OnEdit(); });
}

void CBenefitsDeductionsPage::Initialize() {
    m_list->AddColumn({"Code", 'A', 4, {}});
    m_list->AddColumn({"Title", '@', 14, {}});
    m_list->AddColumn({"Rule", '@', 25, {}});
    m_list->AddColumn({"Account", '@', 25, {}});
    CDeductionFile& file = m_files.deductions();
    // Runs before the open check, so the table is loaded even when the file is closed and the list
    // stays empty.
    deduct_loadTable(file);
    if (!file.IsOpen())
        return;
    const int key = file.KeyNumber();
    // Address 0 ends the walk. ShowRecord makes the found record current and reads it, which is
    // the same record the walk stands on.
    for (long a = file.FindKey(key, ""); a != 0; a = file.FindNextKey(key, ""))
        ShowRecord(a, -1);
}

void CBenefitsDeductionsPage::ShowRecord(long address, int row) {
    CDeductionFile& file = m_files.deductions();
    // This moves the file's current record and overwrites its fields, so a caller must not hold
    // unsaved values in them.
    file.SetRecordAddress(address);
    file.ReadRecord(1);
    if (row < 0) {
        row = m_list->InsertRow(m_list->GetRowCount(), file.GetField(DED_ID));
        // The key is set only for a new row; a redraw after an edit keeps the row and its address.
        m_list->SetRowKey(row, static_cast<int>(address));
    }
    // Shown as stored: the IDs keep their leading zero ("01", "0A").
    m_list->SetItemTextRaw(row, 0, file.GetField(DED_ID));
    const std::string rule = file.GetField(DED_DEFAULT_RULE);
    const char* text = deduct_ruleText(rule.c_str());
    m_list->SetCellText(row, 1, file.GetField(DED_NAME));
    // A rule code with no known text is shown as the code itself rather than as a blank cell.
    m_list->SetCellText(row, 2, *text ? text : rule.c_str());
    m_list->SetCellText(row, 3, accountCell(file.GetField(DED_GL_ACCOUNT)).c_str());
    // Only 'N' greys the row; an empty or other flag counts as active.
    markActive(m_list, row, file.GetField(DED_ACTIVE_FLAG)[0] != 'N');
}

void CBenefitsDeductionsPage::OnAdd() {
    // The list holds inactive deductions too, so they count towards the limit of 24.
    if (m_list->GetRowCount() >= kMaxDeductions) {
        msg_box("Maximum number of deductions reached", "Maximum");
        return;
    }
    CDeductionFile& file = m_files.deductions();
    // The fields still hold the record last shown; without clearing, the dialog for a new
    // deduction would start from that one's values.
    file.ClearFields();
    CModifyDeductionDlg dialog(this, file, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The address is taken after the dialog, which must leave the new record as the current one.
    ShowRecord(file.GetRecordAddress(), -1);
    // The loaded table is refreshed as well as the row, since the table was filled before this
    // change.
    deduct_loadTable(file);
}

void CBenefitsDeductionsPage::OnEdit() {
    const int row = SelectedRow(false);
    if (row < 0) {
        msg_box("Please select deduction to Edit", "Deduction");
        return;
    }
    CDeductionFile& file = m_files.deductions();
    file.SetRecordAddress(m_list->GetRowKey(row));
    // The pay run reads the deductions while it posts.
    if (!file.LockCurrentRecord()) {
        msg_box(kLockedText, kLockedCaption);
        return;
    }
    // Read again under the lock: the row may show values that another user has changed since the
    // list was filled.
    file.ReadRecord(1);
    CModifyDeductionDlg dialog(this, file, false);
    if (dialog.exec() != QDialog::Accepted) {
        // Without this a cancelled edit would keep other users out of the record.
        file.UnlockRecord();
        return;
    }
    // Redrawn from the file rather than from the dialog, so the row shows what was stored.
    ShowRecord(file.GetRecordAddress(), row);
    deduct_loadTable(file);
}

// Payment Code Titles.

CPayCodeTitlesPage::CPayCodeTitlesPage(QWidget* parent, CPayUtilitiesFiles& files)
    : CCodeTablePage(parent, "payCodeList"), m_files(files) {
    AddButton("Add", [this] { OnAdd(); });
    AddButton("Edit", [this] { OnEdit(); });
    OnDoubleClick([this] { OnEdit(); });
}

void CPayCodeTitlesPage::Initialize() {
    m_list->AddColumn({"Code", 'A', 4, {}});
    m_list->AddColumn({"Title", '@', 18, {}});
    m_list->AddColumn({"Type", '@', 10, {}});
    m_list->AddColumn({"EI Hours", '@', 8, {}});
    m_list->AddColumn({"EI Wages", '@', 8, {}});
    CPayCodeFile& file = m_files.payCodes();
    // With the file closed the page keeps its headings and an empty list.
    if (!file.IsOpen())
        return;
    const int key = file.KeyNumber();
    for (long a = file.FindKey(key, ""); a != 0; a = file.FindNextKey(key, ""))
        ShowRecord(a, -1);
}

void CPayCodeTitlesPage::ShowRecord(long address, int row) {
    CPayCodeFile& file = m_files.payCodes();
    file.SetRecordAddress(address);
    file.ReadRecord(1);
    if (row < 0) {
        // The row goes to the end whatever its code, so a code added now stands last until the
        // list is next filled in key order.
        row = m_list->InsertRow(m_list->GetRowCount(), file.GetField(PC_ID));
        m_list->SetRowKey(row, static_cast<int>(address));
    }
    m_list->SetItemTextRaw(row, 0, file.GetField(PC_ID));
    m_list->SetCellText(row, 1, file.GetField(PC_NAME));
    m_list->SetCellText(row, 2, paycode_typeText(file.GetField(PC_TYPE)[0]));
    // Anything but 'Y' reads as "No", an empty flag included, while the active flag below works
    // the other way: only 'N' makes a code inactive.
    m_list->SetCellText(row, 3, file.GetField(PC_HOURS_FLAG)[0] == 'Y' ? "Yes" : "No");
    m_list->SetCellText(row, 4, file.GetField(PC_WAGES_FLAG)[0] == 'Y' ? "Yes" : "No");
    markActive(m_list, row, file.GetField(PC_ACTIVE_FLAG)[0] != 'N');
}

void CPayCodeTitlesPage::OnAdd() {
    // The limit is 18 rows, inactive codes included.
    if (m_list->GetRowCount() >= kMaxPayCodes) {
        msg_box("Maximum number of Payment Codes reached", "Maximum");
        return;
    }
    CPayCodeFile& file = m_files.payCodes();
    // Removes the values of the record last shown, which share these fields with the new one.
    file.ClearFields();
    CPaymentCodeDlg dialog(this, file, true);
    if (dialog.exec() == QDialog::Accepted)
        ShowRecord(file.GetRecordAddress(), -1);
}

void CPayCodeTitlesPage::OnEdit() {
    const int row = SelectedRow(false);
    if (row < 0) {
        msg_box("Please select Payment Code to Edit", "Payment Code");
        return;
    }
    CPayCodeFile& file = m_files.payCodes();
    file.SetRecordAddress(m_list->GetRowKey(row));
    // The lock comes before the read and the dialog, so the values on screen cannot go stale while
    // the user edits them.
    if (!file.LockCurrentRecord()) {
        msg_box(kLockedText, kLockedCaption);
        return;
    }
    file.ReadRecord(1);
    CPaymentCodeDlg dialog(this, file, false);
    if (dialog.exec() != QDialog::Accepted) {
        // Gives the record back to other users when the dialog is cancelled.
        file.UnlockRecord();
        return;
    }
    ShowRecord(file.GetRecordAddress(), row);
}

// Department Titles.

CDepartmentTitlesPage::CDepartmentTitlesPage(QWidget* parent) : CCodeTablePage(parent, "departmentList") {
    AddButton("Add", [this] { OnAdd(); });
    AddButton("Edit", [this] { OnEdit(); });
    AddButton("Delete", [this] { OnDelete(); });
    OnDoubleClick([this] { OnEdit(); });
}

void CDepartmentTitlesPage::Initialize() {
    m_list->AddColumn({"Code", '@', 4, {}});
    m_list->AddColumn({"Title", '@', 20, {}});
    m_titles = paydept_read(db_makeFileName("paydept"));
    Fill();
}

void CDepartmentTitlesPage::Fill() {
    // The whole list is rebuilt, because a code is only a position and is not stored with its
    // title.
    while (m_list->GetRowCount() > 0)
        m_list->DeleteRow(0, false);
    for (size_t n = 0; n < m_titles.size(); ++n) {
        // Codes count from 1 and row keys from 0: the titles "Office" and "Shop" show as 1 and 2
        // with keys 0 and 1.
        const int row = m_list->InsertRow(static_cast<int>(n), std::to_string(n + 1).c_str());
        m_list->SetCellText(row, 1, m_titles[n].c_str());
        m_list->SetRowKey(row, static_cast<int>(n));
    }
}

namespace {

// The department title asked for, empty when cancelled or left empty.
std::string askTitle(const std::string& current) {
    const QorServices& services = qor_services();
    // Without the question box the answer is empty, which the callers treat as a cancel.
    if (!services.questionBox)
        return "";
    if (services.questionBoxSetDefault)
        services.questionBoxSetDefault(current.c_str());
    std::string answer =
        svc_text(services.questionBox("Enter Department Title", "Department", '@', kDepartmentTitleLength, 0, 0));
    // Cut first, then trimmed, so a blank left at the cut goes too: "Head Office 2nd" becomes
    // "Head Office " at 12 characters and then "Head Office".
    return text_trimmedRight(answer.substr(0, kDepartmentTitleLength));
}

} // namespace

void CDepartmentTitlesPage::OnAdd() {
    // paydept_read stops at the same 32 titles, so one more would be written but lost at the next
    // load.
    if (static_cast<int>(m_titles.size()) >= kMaxDepartments) {
        msg_box("Maximum number of departments reached", "Maximum");
        return;
    }
    const std::string title = askTitle("");
    if (title.empty())
        return;
    // The new title goes to the end and takes the next code: after five titles it becomes 6.
    // Existing codes do not move.
    m_titles.push_back(title);
    m_changed = true;
    Fill();
}

void CDepartmentTitlesPage::OnEdit() {
    const int row = SelectedRow(true);
    if (row < 0) {
        msg_box("Please select department to Edit", "Department");
        return;
    }
    // The row serves directly as the index, which holds because Fill inserts the rows in the order
    // of m_titles.
    const std::string title = askTitle(m_titles[static_cast<size_t>(row)]);
    // An empty answer means cancel, so a title can be changed but not blanked.
    if (title.empty())
        return;
    m_titles[static_cast<size_t>(row)] = title;
    m_changed = true;
    // The code does not change, so this one cell is enough and the list need not be refilled.
    m_list->SetCellText(row, 1, title.c_str());
}

void CDepartmentTitlesPage::OnDelete() {
    if (m_titles.empty())
        return;
    const int last = static_cast<int>(m_titles.size()) - 1;
    // With no selection the row is -1 and the last title is offered. Of five titles last is 4: row
    // 2 is refused, while row 4 or no selection asks about department 5.
    const int row = SelectedRow(false);
    // Employees carry their department's position: only the last can go without renumbering them.
    if (row >= 0 && row != last) {
        msg_box("Due to constraints with Department Codes,\n you may only delete the last Title", "Delete");
        return;
    }
    char text[200];
    std::snprintf(text, sizeof text, "About to delete Department\n\n%d - %s\n\nContinue ?", last + 1,
                  m_titles.back().c_str());
    // The title goes only on a clear Yes.
    if (msg_box(text, "Confirm Delete", MsgYesNo, AnswerNo) != AnswerYes)
        return;
    m_titles.pop_back();
    m_changed = true;
    Fill();
}

bool CDepartmentTitlesPage::Save() {
    // Nothing changed counts as success, and the file is left untouched.
    if (!m_changed)
        return true;
    const std::string path = db_makeFileName("paydept");
    std::string error;
    // On failure m_changed stays set, so the titles are kept and a later Save tries again.
    if (!paydept_write(path, m_titles, &error)) {
        char text[1200];
        std::snprintf(text, sizeof text, "Could not write %s\n\n%s", path.c_str(), error.c_str());
        msg_box(text);
        return false;
    }
    m_changed = false;
    return true;
}

// Job Titles.

CJobTitlesPage::CJobTitlesPage(QWidget* parent) : CCodeTablePage(parent, "jobList") {
    AddButton("Add", [this] { OnAdd(); });
    AddButton("Edit", [this] { OnEdit(); });
    AddButton("Delete", [this] { OnDelete(); });
    OnDoubleClick([this] { OnEdit(); });
}

void CJobTitlesPage::Initialize() {
    m_list->AddColumn({"Job", '@', 7, {}});
    m_list->AddColumn({"GL Account", 'E', 8, {}});
    m_list->AddColumn({"Description", '@', 15, {}});
    m_list->AddColumn({"Current Month", 'C', 12, {}});
    m_list->AddColumn({"Current Year", 'C', 12, {}});
    // Receives the key text of each find; only the returned address is used, and 0 ends the walk.
    char found[16];
    for (long a = FRSKEY(PAYJOBM_KEY, found); a != 0; a = NXTKEY(PAYJOBM_KEY, found))
        ShowRecord(a, -1);
}

void CJobTitlesPage::ShowRecord(long address, int row) {
    // The job record is one shared buffer that the dialog uses too, so showing a row replaces
    // whatever job it held.
    payjobm_record().address = address;
    payjobm_unpackFields(1);
    if (row < 0) {
        row = m_list->InsertRow(m_list->GetRowCount(), payjobm_field(JOB_NUMBER));
        m_list->SetRowKey(row, static_cast<int>(address));
    } else {
        // An edited row gets its number again, since InsertRow writes it only for a new row.
        m_list->SetCellText(row, 0, payjobm_field(JOB_NUMBER));
    }
    m_list->SetCellText(row, 1, payjobm_field(JOB_ACCOUNT));
    m_list->SetCellText(row, 2, payjobm_field(JOB_DESCRIPTION));
    // The totals are stored in cents and already formatted here, so they go in raw: "123450" shows
    // as "1,234.50".
    m_list->SetItemTextRaw(row, 3, amountText(payjobm_field(JOB_MONTH_CENTS)).c_str());
    m_list->SetItemTextRaw(row, 4, amountText(payjobm_field(JOB_YEAR_CENTS)).c_str());
}

void CJobTitlesPage::OnAdd() {
    CModifyJobDlg dialog(this, true);
    // The address comes from the shared record, which the dialog must leave on the job it added.
    if (dialog.exec() == QDialog::Accepted)
        ShowRecord(payjobm_record().address, -1);
}

void CJobTitlesPage::OnEdit() {
    const int row = SelectedRow(true);
    if (row < 0) {
        msg_box("Please select Job to Edit", "Job");
        return;
    }
    const long address = m_list->GetRowKey(row);
    // The pay run adds each payment's job totals to these records.
    if (LOKREC(PAYJOBM_FILE, ISAM_LOCK_NOWAIT, address) != 0) {
        msg_box(kLockedText, kLockedCaption);
        return;
    }
    // Unpacked only once the lock is held, so the dialog starts from totals that include any
    // posting finished before it.
    payjobm_record().address = address;
    payjobm_unpackFields(1);
    CModifyJobDlg dialog(this, false);
    if (dialog.exec() != QDialog::Accepted) {
        // Frees the job for the pay run and other users after a cancel.
        LOKREC(PAYJOBM_FILE, ISAM_LOCK_FREE, address);
        return;
    }
    ShowRecord(address, row);
}

void CJobTitlesPage::OnDelete() {
    const int row = SelectedRow(true);
    if (row < 0) {
        msg_box("Please select Job to Edit", "Job");
        return;
    }
    const long address = m_list->GetRowKey(row);
    // Locked before the question is asked, so nobody else can change the job while the user
    // decides.
    if (LOKREC(PAYJOBM_FILE, ISAM_LOCK_NOWAIT, address) != 0) {
        msg_box(kLockedText, kLockedCaption);
        return;
    }
    // Loads the job both for the number in the question and because remove() below acts on this
    // shared record.
    payjobm_record().address = address;
    payjobm_unpackFields(1);
    char text[100];
    // atol drops leading zeros, so "0000123" is asked about as 123.
    std::snprintf(text, sizeof text, "Delete Job Number %ld ?", std::atol(payjobm_field(JOB_NUMBER)));
    if (msg_box(text, "Confirm Delete", MsgYesNo, AnswerNo) != AnswerYes) {
        LOKREC(PAYJOBM_FILE, ISAM_LOCK_FREE, address);
        return;
    }
    // The record goes first, then its lock, then the row. The other rows keep working, since their
    // keys are addresses and not positions.
    payjobm_record().remove();
    LOKREC(PAYJOBM_FILE, ISAM_LOCK_FREE, address);
    m_list->DeleteRow(row, false);
}

// GL Accounts.

CGlAccountsPage::CGlAccountsPage(QWidget* parent, CPayUtilitiesFiles& files)
    : CCodeTablePage(parent, "glAccountList"), m_files(files) {
    AddButton("Edit", [this] { OnEdit(); });
    OnDoubleClick([this] { OnEdit(); });
}

void CGlAccountsPage::Initialize() {
    m_list->AddColumn({"Area", '@', 12, {}});
    m_list->AddColumn({"Account", '@', 18, {}});
    CSettingsStore& store = m_files.store();
    // The store is shared, so the section is selected before reading rather than assumed from an
    // earlier call.
    store.SetSection(kPayrollModule, kGlCategory, kGlSubcategory);
    m_accounts.clear();
    for (int n = 1; n <= kPayrollGlAccounts; ++n) {
        // Kinds count from 1 and rows from 0, so kind 1 is entry 0 here and row 0 in the list.
        // ShowRow reads this entry, so it must be added before the row is shown.
        m_accounts.push_back(store.GetText(paygl_kindCode(n), ""));
        const int row = m_list->InsertRow(n - 1, paygl_kindTitle(n));
        m_list->SetRowKey(row, n);
        ShowRow(row);
    }
}

void CGlAccountsPage::ShowRow(int row) {
    m_list->SetCellText(row, 1, accountCell(m_accounts[static_cast<size_t>(row)]).c_str());
}

void CGlAccountsPage::OnEdit() {
    const int row = SelectedRow(false);
    if (row < 0) {
        msg_box("Please select GL Account", "GL Account");
        return;
    }
    const QorServices& services = qor_services();
    if (!services.questionBoxEx)
        return;
    // The question box's account search reads the general ledger.
    if (services.questionBoxSetPaths)
        services.questionBoxSetPaths(1, g_session.glPath.c_str(), g_session.glClient.c_str());
    // A reference into m_accounts, usable because the vector does not change until the answer is
    // stored at the end.
    const std::string& current = m_accounts[static_cast<size_t>(row)];
    std::string answer;
    for (;;) {
        // A fresh record each round: after a refused answer the box offers the stored account
        // again, not the refused one.
        QuestionRecord box{};
        text_copyBounded(box.prompt, "Enter GL Account", sizeof box.prompt);
        text_copyBounded(box.title, "GL Account Code", sizeof box.title);
        box.type = 'E';
        box.length = 8;
        box.searchKind = 10;
        text_copyBounded(box.defaultAnswer, current.c_str(), sizeof box.defaultAnswer);
        // Any result but 1 leaves the setting and the row as they were.
        if (services.questionBoxEx(&box) != 1)
            return;
        answer = text_trimmedRight(box.answer);
        // A payroll running alone has no ledger to check against, so it takes any answer, even an
        // empty one. Otherwise an empty account is refused and, with 0 passed, "0000000" gets no
        // exemption from the lookup.
        if (g_session.payAlone || glaccount_isPostable(answer.c_str(), 0))
            break;
        msg_box("Account is not valid", "Account");
    }
    const int kind = m_list->GetRowKey(row);
    CSettingsStore& store = m_files.store();
    // Selected again because other users of the store may have moved to another section since
    // Initialize.
    store.SetSection(kPayrollModule, kGlCategory, kGlSubcategory);
    // The list and m_accounts change only after the store has taken the value, so a failed write
    // leaves the old account showing.
    if (store.PutText(paygl_kindCode(kind), answer.c_str()) < 0)
        return;
    m_accounts[static_cast<size_t>(row)] = answer;
    ShowRow(row);
}
