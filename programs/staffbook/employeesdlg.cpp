/*
 * Runs the employee maintenance window of a payroll program: it opens the indexed payroll files,
 * lists the employees, and shows one employee's master record, pay rates, deposit data,
 * deductions, notes and slips. The constructor loads the files and tables first, because the tabs
 * and fields are built from what they contain. Fields are driven by m_entries, where a source and
 * field number lead to a label and a widget, and loading, layout and enabling walk that list.
 * m_mode (Idle, View, New, Edit) decides which buttons and inputs are usable. Records pass through
 * shared buffers: an address is set, then the fields are unpacked. Edit mode holds a record lock
 * until ClearEmployee, another load or closing releases it.
 */
#include "employeesdlg.h"

#include "balloon.h"
#include "childlaunch.h"
#include "combobox.h"
#include "datapath.h"
#include "datetext.h"
#include "deductionfile.h"
#include "deductiontable.h"
#include "codepage.h"
#include "employeeid.h"
#include "employeelistctrl.h"
#include "slipspage.h"
#include "yeartodatedlg.h"
#include "input.h"
#include "dberror.h"
#include "isam.h"
#include "msgseam.h"
#include "notesedit.h"
#include "numtext.h"
#include "paycodefile.h"
#include "paycodetable.h"
#include "paydepos.h"
#include "paymast.h"
#include "payratem.h"
#include "payytd.h"
#include "qorcommon.h"
#include "security.h"
#include "session.h"
#include "sessionenvironment.h"
#include "setupinf.h"
#include "sqldocs.h"
#include "taxchoice.h"
#include "taxtable.h"
#include "tracker.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QTextDocument>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>

#include <algorithm>
#include <map>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// Width in pixels of the employee list at the left edge; the ID box, header frame, fields and tabs
// are all offset from it.
constexpr int kListWidth = 210;
// The header's ten rows sit between the Employee ID box and the tabs.
constexpr int kHeaderTop = 58;
// The row pitch must be the same as in LayoutFieldControls, or the header rows would run into the
// tabs. A height of 750 gives a pitch of 27 (27.5 cut to a whole number), so the tabs start at 58
// + 270 + 14 = 342.
int tabsTop(int clientHeight) {
    const int pitch = static_cast<int>(25 * (clientHeight > 600 ? 1.1 : 1.0));
    return kHeaderTop + 10 * pitch + 14;
}
// Numbers for files that OpenFiles opens, reads into a table and closes again, so CloseFiles has
// no need to know them.
constexpr int kPayCodeFile = 31, kPayCodeKey = 32;
constexpr int kDeductionFile = 33, kDeductionKey = 34;
// The F3 searches of employees and GL accounts.
constexpr int kEmployeeSearch = 9;
constexpr int kGlAccountSearch = 10;
// The tax agency's page of forms and publications, where the TD1 forms are.
constexpr const char* kTaxFormsAddress = "https://www.canada.ca/en/revenue-agency/services/forms-publications.html";
constexpr int kGlMaster = 14, kGlIndex = 15;
// CloseFiles closes 1 to 7 in a plain loop, so the notes and rates numbers have to stay in that
// range.
constexpr int kNotesFile = PAYNOTM_FILE, kNotesKey = PAYNOTM_KEY;     // 4, 5
constexpr int kRatesFile = PAYRATEM_FILE, kRatesKey = PAYRATEM_KEY;   // 6, 7
constexpr int kDepositFile = 8, kDepositKey = 9;
constexpr int kYtdFile = 10, kYtdKey = 11;
// A blank or zero date in this master field is what makes an employee count as active, both in the
// lists and in m_terminated.
constexpr int kTermDate = 19;
constexpr int kViewingHint = 0;
// Indexed by provinceIndex, 1 to 13; entry 0 only fills the unused place. StartNewEmployee puts
// these codes in the province drop-list, so they must match the codes given in CreateChoiceLists.
const char* const kProvinces[] = {"", "BC", "AB", "SK", "MB", "ON", "NB", "NS", "PE", "NL", "NT", "CA", "YT", "NU"};

// Strips trailing NULs as well as blanks, so padded record text compares and displays like typed
// text. Leading blanks stay.
std::string rtrim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

// Index keys have a fixed width: "12" with length 5 becomes "12" and three blanks, and longer text
// is cut. A key passed unpadded would not have the width the lookups here work with.
std::string keyOf(const std::string& text, int length) {
    std::string k = text.substr(0, static_cast<size_t>(length));
    k.resize(static_cast<size_t>(length), ' ');
    return k;
}

// True for null, blank, "00/00/00" and "0000-00-00", since nothing remains but zeros, blanks and
// separators. One other digit anywhere makes it a real date.
bool dateIsZero(const char* text) {
    const std::string t = rtrim(text ? text : "");
    return t.find_first_not_of("0 /-") == std::string::npos;
}

struct Choice {
    const char* code;
    const char* text;
};

} // namespace

// The order of the steps matters. session_start comes before g_session is read, OpenFiles before
// the tabs because it sets m_depositFiles and loads the code tables, and the tabs before the
// fields, which store the page numbers.
CEmployeesDlg::CEmployeesDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Employees");
    setFont(QFont("Tahoma", 9));
    // Modal windows, the history viewer and the ID prompt are reached through stored functions, so
    // the methods that use them do not depend on a particular window.
    m_runDialog = [](QDialog& d) { return d.exec(); };
    m_showHistory = [](int product, const std::string& key, const std::string& secondKey) {
        histTracker_show(product, key.c_str(), secondKey.c_str());
    };
    // A null answer from the prompt becomes an empty string, which OnNewEmployee takes as a
    // cancel.
    m_askId = [](const std::string& proposal) {
        _questionBox_setDefault(proposal.c_str());
        const char* answer = _questionBox("Enter Employee ID", "New Employee", 'A', 5, 0, 0);
        return std::string(answer ? answer : "");
    };
    qor_setResolutionExact(this, 1300, 750, 28);
    session_start("PAY", this, StartIcon | StartStatusBar | StartDeveloperAllowed);
    setWindowTitle(QString::fromStdString(session_windowTitle("PAY", "Employees")));
    // Read by OpenFiles, the access level and the field definitions below, so it has to be set
    // before them. When true there is no general ledger to open or look up.
    m_payAlone = g_session.payAlone != 0;

    m_list = new CEmployeeListCtrl(this);
    m_list->setObjectName("employeeList");
    m_list->setOwnerDrawnCells(1);
    m_frame = new QLabel(this);
    static_cast<QLabel*>(m_frame)->setFrameStyle(QFrame::Box | QFrame::Sunken);
    CreateButtons();
    OpenFiles();

    // The tests run from low to high, so the highest level granted wins. A stand-alone payroll
    // starts at 2 without a check, and a user granted 3 gets 3 even if the test for 2 fails.
    m_userLevel = 1;
    if (m_payAlone)
        m_userLevel = 2;
    if (security_payAllowed(2))
        m_userLevel = 2;
    if (security_payAllowed(3))
        m_userLevel = 3;
    // Kept apart from m_userLevel: this right decides whether a typed ID opens for editing and
    // whether Edit Employee works at all.
    m_edit5 = security_payAllowed(5) != 0;
    m_bankingApproval = setupinf_isEnabled("PAY", "BANKINFO_APPROVAL") != 0;

    // CreateTabs yields the page numbers that DefineFieldControls stores, CreateFieldControls
    // makes an input for each entry, and CreateChoiceLists then hides some inputs behind
    // drop-lists. EnableFieldControls touches both kinds and comes last.
    CreateTabs();
    DefineFieldControls();
    CreateFieldControls();
    CreateChoiceLists();
    EnableFieldControls(false, false);

    m_idCombo = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropDown);
    m_idCombo->setObjectName("employeeId");
    m_idCombo->SetFormat('A', 5, 0);
    m_idCombo->setEditable(true);
    m_idCombo->view()->setMinimumWidth(250);
    m_idCombo->SetRememberKey("Employee ID", "LAST_EMPL");
    m_idCombo->SetSearchType(kEmployeeSearch);
    m_idCombo->SetEnterCallback([this](CQOR_ComboBox* combo) {
        // A drop-down item's text is the employee number; its caption is only shown.
        return OnEmployeeIdEnter(combo->GetValue());
    });
    auto* idLabel = new QLabel("Employee ID", this);
    idLabel->setGeometry(kListWidth + 20, 16, 90, 24);
    m_idCombo->setGeometry(kListWidth + 110, 14, 180, 26);

    m_list->SetupColumns(false);
    // Connected before the list is filled; m_filling keeps OnListItemChanged from opening
    // employees while rows are added and removed.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { OnListItemChanged(); });
    FillEmployeeList();

    // LayoutButtons and ShowTabPage read the mode, so it is set before they run.
    m_mode = EmployeeMode::Idle;
    m_terminated = false;
    LayoutButtons();
    LayoutFieldControls();
    ShowTabPage();
    m_idCombo->setFocus();
    balloon_showForControl("Employee",
                           "Select Employee from left \nor\nType Employee Number and press Enter\nor\nType a "
                           "question mark to search",
                           m_idCombo, 1);
}

// After OnCancel has closed the files this does nothing, because CloseFiles returns when
// m_filesOpen is false.
CEmployeesDlg::~CEmployeesDlg() {
    CloseFiles();
}

// Buttons made here start hidden. LayoutButtons shows the row that fits the mode, and ShowTabPage
// decides about Modify Banking, which sits on the deposit tab instead of in that row.
void CEmployeesDlg::CreateButtons() {
    auto make = [this](const char* caption, const char* icon) {
        auto* b = new QPushButton(caption, this);
        if (icon)
            b->setIcon(QIcon(QString::fromStdString(std::string("resource/") + icon)));
        // Qt lets Enter press an auto-default button in a dialog, but here Enter in the ID box has
        // to open the employee.
        b->setAutoDefault(false);
        b->hide();
        return b;
    };
    m_new = make("New Employee", "plus.ico");
    m_save = make("Save", "save.ico");
    m_edit = make("Edit Employee", "edit.ico");
    m_delete = make("Delete", "userCancel.ico");
    m_utilities = make("Utilities", nullptr);
    m_reactivate = make("Reactivate", nullptr);
    m_banking = make("Modify Banking", nullptr);
    m_documents = make("Documents", nullptr);
    m_cancel = make("&Cancel", nullptr);
    m_search = new QPushButton(this);
    m_search->setIcon(QIcon("resource/find.ico"));
    m_search->setGeometry(kListWidth + 295, 14, 26, 26);
    connect(m_new, &QPushButton::clicked, this, [this] { OnNewEmployee(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { OnEditEmployee(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_documents, &QPushButton::clicked, this, [this] { OnDocuments(); });
    connect(m_save, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_reactivate, &QPushButton::clicked, this, [this] { OnReactivate(); });
    connect(m_banking, &QPushButton::clicked, this, [this] { OnModifyBanking(); });
    connect(m_utilities, &QPushButton::clicked, this, [this] { OnUtilities(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    // F3 in the combo recalls the last employee; the button goes to the search itself.
    connect(m_search, &QPushButton::clicked, this, [this] { m_idCombo->DoSearch(); });
}

// Files are named from the path and client last given to MKN_SETUP, so its calls must stand before
// the opens they belong to. The method ends by setting m_filesOpen, which arms CloseFiles.
void CEmployeesDlg::OpenFiles() {
    INTISAM(12, 12, 4);
    MKN_SETUP(g_session.payPath.c_str(), g_session.payClient.c_str());
    // These files only record who holds a lock, so that others can be told. Without a base path
    // they are not opened, and the record locks themselves still come from LOKREC.
    if (!g_session.winBasePath.empty()) {
        m_lockAdvise.SetCreateWhenMissing(true);
        m_lockAdvise.OpenFiles(g_session.winBasePath.c_str(), "qor");
    }
    // The result is not needed at this point: viewing works without the program lock, and
    // HoldProgramLock tries again before an edit or a new employee.
    m_programLock.Hold(db_makeFileName("emplock."));

    db_openFile("paymast", PAYMAST_FILE, 3);
    db_openFile("payidx", PAYMAST_ACCOUNT_KEY, 3);
    db_openFile("paynidx", PAYMAST_NAME_KEY, 3);
    paymast_checkRecordSize(1);
    db_openFile("paynotm", kNotesFile, 3);
    db_openFile("paynoti", kNotesKey, 3);
    db_openFile("payratem", kRatesFile, 3);
    db_openFile("payratei", kRatesKey, 3);
    payratem_checkRecordSize();

    // Both tables are read into memory and their files closed at once. The rate fields, the
    // deduction slots and the deletion of rates use the counts in these tables, so they must be
    // loaded before the form is built.
    CPayCodeFile payCodes(kPayCodeFile, kPayCodeKey);
    payCodes.OpenFiles("", "");
    paycode_loadTable(payCodes);
    payCodes.CloseFiles();
    CDeductionFile deductions(kDeductionFile, kDeductionKey);
    deductions.OpenFiles("", "");
    deduct_loadTable(deductions);
    deductions.CloseFiles();

    // The presence of this file turns the deposit feature on. Without it there is no deposit tab,
    // no source 2 field, and files 8 and 9 are neither opened nor closed.
    m_depositFiles = std::filesystem::exists(db_makeFileName("paydepinfo."));
    if (m_depositFiles) {
        // The record is given its data and key file numbers before use, so that later reads, saves
        // and deletes through it go to files 8 and 9.
        paydepos_record().setFileNumbers(kDepositFile, {kDepositKey});
        db_openFile("paydepos", kDepositFile, 3);
        db_openFile("paydepoi", kDepositKey, 3);
        paydepos_checkRecordSize();
    }
    payytd_record().setFileNumbers(kYtdFile, {kYtdKey});
    db_openFile("payytd", kYtdFile, 3);
    db_openFile("payydx", kYtdKey, 3);
    payytd_checkRecordSize();

    payprov_load();
    taxtable_load(g_provincialTaxTable.provinceIndex, static_cast<unsigned>(g_provincialTaxTable.taxYear),
                  g_provincialTaxTable.editionMonth);
    // The ledger lies under its own path and client. The setup must be switched back afterwards,
    // because HoldProgramLock later builds the name of emplock and has to get the payroll one.
    if (!m_payAlone) {
        MKN_SETUP(g_session.glPath.c_str(), g_session.glClient.c_str());
        db_openFile("glmast", kGlMaster, 3);
        db_openFile("glidx", kGlIndex, 3);
        MKN_SETUP(g_session.payPath.c_str(), g_session.payClient.c_str());
    }
    m_eiPeriods.OpenFiles(g_session.payPath.c_str(), g_session.payClient.c_str());
    tracker_open("pay", "");
    m_filesOpen = true;
}

// Can be called more than once; only the first call after OpenFiles does anything. The employee
// lock goes first, while the master file and the lock files it needs are still open.
void CEmployeesDlg::CloseFiles() {
    if (!m_filesOpen)
        return;
    ReleaseEmployeeLock(-1);
    m_lockAdvise.CloseFiles();
    // Covers the master file with its two indexes, the notes and the rates.
    for (int file = 1; file <= 7; ++file)
        CLSFIL(file, 0);
    if (m_depositFiles) {
        CLSFIL(kDepositFile, 0);
        CLSFIL(kDepositKey, 0);
    }
    CLSFIL(kYtdFile, 0);
    CLSFIL(kYtdKey, 0);
    // Must test the same flag as OpenFiles, since a stand-alone payroll did not open these two.
    if (!m_payAlone) {
        CLSFIL(kGlMaster, 0);
        CLSFIL(kGlIndex, 0);
    }
    m_eiPeriods.CloseFiles();
    tracker_close();
    CLISAM();
    m_programLock.Release();
    m_filesOpen = false;
}

// Walks the name index twice, so active employees come first and terminated ones after them, each
// group in name order. Terminated employees go into the drop-down only, marked with an x, and can
// still be opened by number.
void CEmployeesDlg::FillEmployeeList() {
    m_filling = true;
    m_list->DeleteRows(0);
    while (m_list->GetRowCount() > 0)
        m_list->DeleteRow(0, false);
    m_idCombo->ClearItems(0);
    char key[64];
    for (int pass = 0; pass < 2; ++pass) {
        // The index calls return the record's address; zero or less means the end of the index or
        // a failure, and both end the walk.
        for (long at = FRSKEY(PAYMAST_NAME_KEY, key); at > 0; at = NXTKEY(PAYMAST_NAME_KEY, key)) {
            paymast_record().address = at;
            paymast_unpackFields(1);
            const bool active = dateIsZero(paymast_field(kTermDate));
            // Pass 0 wants active employees and pass 1 the others. A terminated one has active
            // false, so pass 0 skips it (false != true) and pass 1 takes it.
            if (active != (pass == 0))
                continue;
            char text[96];
            std::snprintf(text, sizeof text, pass == 0 ? "%-5.5s - %s" : "%-5.5s - x %s",
                          employeeId_shown(paymast_field(EMP_NUMBER)).c_str(), paymast_field(EMP_NAME));
            // The value is the stored number and the text is just the caption. Opening and
            // deleting an item both work with the number.
            m_idCombo->AddItem(paymast_field(EMP_NUMBER), text);
            if (pass == 0)
                m_list->AddEmployee(at, paymast_field, false);
        }
    }
    // The walk left the shared record pointing at the last employee read; zero marks that no
    // employee is current.
    paymast_record().address = 0;
    m_idCombo->setCurrentIndex(-1);
    static_cast<QComboBox*>(m_idCombo)->setEditText(QString());
    m_filling = false;
}

// Sorts by x position, so the captions come back in screen order from left to right. It tests
// isHidden, not isVisible, because isVisible is false for every child as long as the dialog itself
// is not shown.
std::vector<std::string> CEmployeesDlg::shownButtons() const {
    std::vector<std::pair<int, std::string>> found;
    for (QPushButton* b : {m_new, m_save, m_edit, m_utilities, m_documents, m_reactivate, m_delete, m_cancel})
        if (!b->isHidden())
            found.emplace_back(b->x(), b->text().toStdString());
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& [x, text] : found)
        out.push_back(text);
    return out;
}

// The caption must match exactly, ampersand included. The cancel button answers to "&Close" when
// idle and to "&Cancel" otherwise. No match gives null.
QPushButton* CEmployeesDlg::button(const std::string& caption) const {
    for (QPushButton* b : {m_new, m_save, m_edit, m_utilities, m_documents, m_reactivate, m_delete, m_cancel,
                           m_banking})
        if (b->text().toStdString() == caption)
            return b;
    return nullptr;
}

// Hides and disables the whole row first, then shows what the mode allows, so nothing is left over
// from the mode before. Call it after changing m_mode or m_terminated.
void CEmployeesDlg::LayoutButtons() {
    for (QPushButton* b : {m_new, m_save, m_edit, m_utilities, m_documents, m_reactivate, m_delete, m_cancel}) {
        b->hide();
        b->setEnabled(false);
    }
    m_cancel->setText("&Cancel");
    m_list->setEnabled(true);
    std::vector<QPushButton*> row;
    int width = 120;
    switch (m_mode) {
    case EmployeeMode::Idle:
        // With no employee open this button closes the window instead of leaving the employee, as
        // OnCancel does.
        m_cancel->setText("&Close");
        if (m_payAlone || m_edit5)
            row = {m_new, m_cancel};
        else
            row = {m_cancel};
        break;
    case EmployeeMode::View:
        if (m_payAlone)
            row = {m_new, m_edit, m_cancel};
        else if (m_edit5)
            row = {m_new, m_edit, m_documents, m_cancel};
        else
            row = {m_documents, m_cancel};
        break;
    case EmployeeMode::New:
        row = {m_save, m_cancel};
        // Choosing another employee while one is being entered or changed would drop the work, so
        // the list is locked in New and Edit.
        m_list->setEnabled(false);
        break;
    case EmployeeMode::Edit:
        // Narrower buttons, as this mode can show six of them: 6 * 100 plus five gaps of 4 is 620
        // pixels.
        width = 100;
        if (m_terminated && m_payAlone)
            row = {m_save, m_utilities, m_reactivate, m_delete, m_cancel};
        else if (m_terminated)
            row = {m_save, m_utilities, m_documents, m_reactivate, m_delete, m_cancel};
        else
            row = {m_save, m_utilities, m_delete, m_cancel};
        m_list->setEnabled(false);
        break;
    }
    const int gap = 4, height = 30;
    // There is one gap fewer than buttons. Four buttons of 100 take 412 pixels, so in a window
    // 1300 wide the row starts at x = 444.
    const int total = static_cast<int>(row.size()) * width + (static_cast<int>(row.size()) - 1) * gap;
    int x = (this->width() - total) / 2;
    const int y = this->height() - 8 - height;
    for (QPushButton* b : row) {
        b->setGeometry(x, y, width, height);
        b->setEnabled(true);
        b->show();
        x += width + gap;
    }
}

// The page numbers returned by addTab are what the field entries store, so adding or moving a tab
// here is enough to renumber them. DefineFieldControls must run afterwards.
void CEmployeesDlg::CreateTabs() {
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName("tabs");
    m_tabs->setFont(QFont("Tahoma", 9));
    // These pages stay empty widgets. Their fields are children of the dialog, laid over the tab
    // area and shown or hidden by ShowTabPage.
    auto page = [this](const char* title) {
        auto* w = new QWidget;
        return m_tabs->addTab(w, title);
    };
    m_pageRates = page("Pay Rates");
    // The deductions page gets functions for the mode, the year-to-date amounts and running
    // dialogs, so it asks for the current state when needed and knows nothing of this class.
    CDeductionsPage::Host host;
    host.mode = [this] {
        switch (m_mode) {
        case EmployeeMode::New:
            return CDeductionsPage::Mode::New;
        case EmployeeMode::Edit:
            return CDeductionsPage::Mode::Edit;
        case EmployeeMode::View:
            return CDeductionsPage::Mode::View;
        case EmployeeMode::Idle:
            break;
        }
        return CDeductionsPage::Mode::Idle;
    };
    host.ytdAmount = [this](int deduction, double* amount) { return ReadYtdDeduction(deduction, amount); };
    host.runDialog = [this](QDialog& d) { return m_runDialog(d); };
    ClearDeductionSlots();
    m_deductionsPage = new CDeductionsPage(m_deductions, host);
    m_pageDeductions = m_tabs->addTab(m_deductionsPage, "Deductions / Benefits");
    m_pageAdmin = page("Admin");
    // Without deposit files the number is -1, which equals no tab index, so the comparison in
    // ShowTabPage keeps the banking button hidden.
    m_pageDeposit = m_depositFiles ? page("Auto Deposit") : -1;
    m_pageNotes = page("Notes");
    m_slipsPage = new CSlipsPage;
    m_pageSlips = m_tabs->addTab(m_slipsPage, "Slips");
    // Qt reports a change of tab as soon as the first page is added. Connecting after the pages
    // exist keeps ShowTabPage from running before m_notes has been created.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { ShowTabPage(); });
    m_notes = new CNotesEdit;
    m_notes->Create(50, 35, 300, 310, m_tabs->widget(m_pageNotes));
    m_notes->setFont(QFont("Courier New", 9));
    // LoadNotes puts each note record on a line of its own, so these limits bound the text of a
    // record and the number of records.
    m_notes->SetMaxLineWidth(40);
    m_notes->SetMaxLines(98);
    m_notes->setEnabled(false);
    m_age = new QLabel(this);
    m_age->setObjectName("age");
    m_age->setFont(QFont("Tahoma", 9));
}

// Source 0 is the master record, 1 a pay rate and 2 the deposit record; for source 1 the field is
// the pay code. Page 99 means the header above the tabs. Rows and columns are grid units that
// LayoutFieldControls turns into pixels. An empty label takes the field's name from the record
// layout for sources 0 and 2.
void CEmployeesDlg::AddFieldControl(int page, int source, int field, int row, int column, int labelColumn,
                                    int check, const std::string& label) {
    // Beyond 150 entries a field is left out without a message.
    if (m_entries.size() >= 150)
        return;
    FieldControlEntry e;
    e.page = page;
    e.source = source;
    e.field = field;
    e.row = e.labelRow = row;
    e.column = column;
    e.labelColumn = labelColumn;
    e.check = check;
    e.label = label;
    if (e.label.empty() && source == 0)
        e.label = kEmployeeMasterRecord.fields[field].name;
    if (e.label.empty() && source == 2)
        e.label = kEmployeeDepositRecord.fields[field].name;
    m_entries.push_back(e);
}

// The order of the calls counts: the first entry gets the focus when an employee is opened for
// editing or entered, and the position in m_entries goes into the object names.
void CEmployeesDlg::DefineFieldControls() {
    struct Header {
        int field, row, column, labelColumn, check;
        const char* label;
    };
    const Header header[] = {
        {105, 0, 12, 2, 1, ""},  {104, 1, 12, 2, 1, "Given Name(s)"}, {106, 1, 29, 27, 0, "Init"},
        {2, 2, 12, 2, 0, ""},    {3, 3, 12, 2, 0, "City"},            {109, 4, 12, 2, 0, ""},
        {4, 5, 12, 2, 0, ""},    {5, 6, 12, 2, 0, ""},                {116, 7, 12, 2, 0, ""},
        {115, 8, 12, 2, 0, ""},  {108, 9, 12, 2, 0, ""},              {6, 0, 41, 33, 0, ""},
        {7, 1, 41, 33, 1, ""},   {11, 2, 41, 33, 2, ""},              {99, 3, 41, 33, 2, ""},
        {8, 4, 41, 33, 0, ""},   {14, 5, 41, 33, 0, ""},              {15, 6, 41, 33, 0, ""},
        {16, 7, 41, 33, 0, ""},  {119, 8, 41, 33, 0, ""},             {12, 0, 69, 58, 0, "Vacation Percent"},
        {111, 1, 69, 58, 0, "Vacation Accrue"}, {112, 2, 69, 58, 0, "Vacation Exemptions"},
        {20, 3, 69, 58, 0, ""},  {118, 4, 69, 58, 0, ""},             {18, 5, 69, 58, 0, ""},
        {19, 6, 69, 58, 0, ""},
    };
    for (const Header& h : header)
        AddFieldControl(99, 0, h.field, h.row, h.column, h.labelColumn, h.check, h.label);

    AddFieldControl(m_pageRates, 0, 9, 0, 12, 1, 0, "");
    AddFieldControl(m_pageRates, 0, 10, 1, 12, 1, 0, "");
    // Master fields 9 and 10 already fill the first two rows, so the remaining pay codes start at
    // slot 2 and at code 3.
    int slot = 2;
    for (int code = 3; code <= g_payCodeTable.count && code <= kPayCodeTableSize; ++code) {
        // An inactive code is skipped before slot is advanced, so it leaves no gap on the page.
        if (g_payCodeTable.entry[code].activeFlag == 'N')
            continue;
        int row, column, labelColumn;
        if (slot < 6) {
            row = slot;
            labelColumn = 1;
            column = 12;
        } else {
            // After six rows in the first column the rest run in blocks of six. Slot 6 gets row 0
            // with its label at column 21 and its field at 33; slot 13 gets row 1 with its label
            // at 41 and its field at 53.
            row = (slot - 6) % 6;
            labelColumn = 21 + 20 * ((slot - 6) / 6);
            column = labelColumn + 12;
        }
        AddFieldControl(m_pageRates, 1, code, row, column, labelColumn, 0, rtrim(g_payCodeTable.entry[code].name));
        ++slot;
    }

    const int adminLeft[] = {21, 23, 22, 113, 114, 117};
    for (int i = 0; i < 6; ++i) {
        // This field is last in its list, so leaving it out of a stand-alone payroll leaves no
        // empty row.
        if (adminLeft[i] == 117 && m_payAlone)
            continue;
        AddFieldControl(m_pageAdmin, 0, adminLeft[i], i, 14, 2, 0, "");
    }
    const int adminRight[] = {13, 98, 97, 110, 17};
    for (int i = 0; i < 5; ++i)
        AddFieldControl(m_pageAdmin, 0, adminRight[i], i, 38, 28, 0, adminRight[i] == 17 ? "Advance Paid" : "");

    if (m_depositFiles) {
        const int deposit[] = {6, 2, 3, 4, 5};
        for (int i = 0; i < 5; ++i)
            AddFieldControl(m_pageDeposit, 2, deposit[i], i, 12, 2, 0, "");
    }
}

// Makes a label and an input for each entry, with type and length from the record layouts. A pay
// rate has no layout of its own here and keeps the defaults, type C and length 7.
void CEmployeesDlg::CreateFieldControls() {
    for (size_t n = 0; n < m_entries.size(); ++n) {
        FieldControlEntry& e = m_entries[n];
        char type = 'C';
        int length = 7;
        if (e.source == 0) {
            type = static_cast<char>(kEmployeeMasterRecord.fields[e.field].type);
            length = kEmployeeMasterRecord.fields[e.field].length;
        } else if (e.source == 2) {
            type = static_cast<char>(kEmployeeDepositRecord.fields[e.field].type);
            length = kEmployeeDepositRecord.fields[e.field].length;
        }
        int flags = type == 'G' ? 4 : 0;
        if (e.source == 0 && e.field == EMP_DATE_OF_BIRTH)
            flags |= 0x20;
        e.input = new CQOR_Input(this);
        // Built from the entry's position, the third entry being field6102, so inserting a field
        // in DefineFieldControls renames those after it.
        e.input->setObjectName(QString("field%1").arg(6100 + static_cast<int>(n)));
        e.input->setFont(QFont("Tahoma", 9));
        e.input->SetFormat(type, length, flags);
        e.input->SetViewingText("Please click Edit Employee to make changes");
        e.labelWidget = new QLabel(QString::fromStdString(e.label), this);
        QFont bold("Tahoma", 9);
        bold.setBold(true);
        e.labelWidget->setFont(bold);
        if (e.source == 0 && (e.field == 5 || e.field == 116))
            e.input->SetInputMask("###-###-####");
        if (e.source == 0 && (e.field == 113 || e.field == 114))
            e.input->SetCueText("Auto");
        if (e.source == 0 && e.field == EMP_DATE_OF_BIRTH)
            e.input->SetChangeCallback([this](CQOR_Input*) { ShowAge(); });
        // SetInfoTipOf goes by the field number alone. Without this test pay code 18 would be
        // given the tip for the Date Started field.
        if (e.source == 0)
            SetInfoTipOf(e, 6100 + static_cast<int>(n));
        // The lookup goes through the ledger's index, which is open only when payroll is not
        // running alone.
        if (e.source == 0 && e.field == 20 && !m_payAlone) {
            e.input->SetSearchType(kGlAccountSearch);
            e.input->SetLookupValidation(kGlIndex);
            // An employee need not have a cost account; one that is given must be in the GL.
            e.input->SetValidationFlags(CQOR_Input::ValidEmptyOk);
        }
    }
}

// Fields without a case keep no tip. Call it for source 0 only, as the numbers are those of the
// master record.
void CEmployeesDlg::SetInfoTipOf(FieldControlEntry& e, int identifier) {
    switch (e.field) {
    case EMP_TD1_FEDERAL:
    case EMP_TD1_PROVINCIAL: {
        const bool federal = e.field == EMP_TD1_FEDERAL;
        const char* who = federal ? "Federal" : "Provincial";
        const int province = g_provincialTaxTable.provinceIndex;
        // A province index outside 1 to 13 shows an amount of 0 instead of reading past the
        // table's slots.
        const double amount = federal ? g_federalTaxTable.basicAmount
                              : province >= 1 && province <= 13 ? g_provinceTaxTables.slot[province].basicAmount
                                                                : 0.0;
        const std::string text = num_printf("%s Personal Tax Credits\n\nBasic %s amount is %.0f\n\nForm to "
                                            "calculate this number is available from the CRA\n\n%s",
                                            who, who, amount, kTaxFormsAddress);
        e.input->SetInfoTip("TD1 - Personal Tax Credit Amount", text.c_str(), identifier);
        break;
    }
    case 118:
        e.input->SetInfoTip("Date Hired", "Date that employee was originally hired with company", identifier);
        break;
    case 18:
        e.input->SetInfoTip("Date Started", "Date that employee started current employment period with company",
                            identifier);
        break;
    case 112:
        e.input->SetInfoTip("Vacation Exemptions",
                            "List of Paycodes to be exempted from Vacation Accrual.\n\nExample: entering \"12\" "
                            "will exempt 1-Regular and 2-Overtime\n\nEntering a \"!\" will invert the rule\n"
                            "Example: entering \"12!\" will exempt all except 1-Regular and 2-Overtime\n\nLeave "
                            "blank to include ALL Paycode amounts",
                            identifier);
        break;
    default:
        break;
    }
}

// Fields with a fixed set of codes get a drop-list in place of their input. The input stays in the
// entry but hidden, and the other methods use choice whenever it is set.
void CEmployeesDlg::CreateChoiceLists() {
    struct ChoiceList {
        int source, field;
        std::vector<Choice> entries;
    };
    const std::vector<ChoiceList> lists = {
        {0, 8, {{"10", "10 - 10/Year"}, {"12", "12 - Monthly"}, {"13", "13 - 13/Year"}, {"24", "24 - Semi-Monthly"},
                {"26", "26 - Bi-Weekly"}, {"52", "52 - Weekly"}}},
        {0, 13, {{"Y", "Yes"}, {"N", "No"}}},
        {0, 14, {{"H", "Hourly"}, {"S", "Salary"}, {"C", "Commission"}}},
        {0, 15, {{"Y", "Yes"}, {"N", "No"}}},
        {0, 16, {{"Y", "Yes"}, {"N", "No"}}},
        {0, 119, {{"1", "Not Eligible"}, {"2", "Payee Only"}, {"3", "Payee + Spouse + Children"}, {"4", "Payee + Spouse"},
                  {"5", "Payee + Children"}}},
        {0, 109, {{"BC", "British Columbia"}, {"AB", "Alberta"}, {"SK", "Saskatchewan"}, {"MB", "Manitoba"},
                  {"ON", "Ontario"}, {"NB", "New Brunswick"}, {"NS", "Nova Scotia"}, {"PE", "Prince Edward Island"},
                  {"NL", "Newfoundland and Labrador"}, {"NT", "Northwest Territories"}, {"CA", "Canada"},
                  {"YT", "Yukon"}, {"NU", "Nunavut"}}},
        {0, 111, {{"Y", "Accrue / Withhold"}, {"N", "Include on Cheque"}}},
        {0, 117, {{"Y", "Yes"}, {"N", "No"}}},
        {2, 6, {{"E", "Enabled"}, {"D", "Disabled"}}},
    };
    int id = 6300;
    for (const ChoiceList& list : lists) {
        // Some fields are not on every form, such as 117 in a stand-alone payroll. Their list is
        // skipped before id advances, so the deposit status is choice6309 normally and choice6308
        // when 117 is absent.
        const int n = FindFieldControl(list.source, list.field);
        if (n < 0)
            continue;
        FieldControlEntry& e = m_entries[static_cast<size_t>(n)];
        e.choice = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
        e.choice->setObjectName(QString("choice%1").arg(id++));
        e.choice->setFont(QFont("Tahoma", 9));
        for (const Choice& c : list.entries)
            e.choice->AddItem(c.code, c.text);
        e.choice->setCurrentIndex(-1);
        e.input->hide();
    }
}

// Returns the first entry with this source and number, or -1 when the form has none. Both parts
// are needed, since field 6 exists in the master and in the deposit record.
int CEmployeesDlg::FindFieldControl(int source, int field) const {
    for (size_t n = 0; n < m_entries.size(); ++n)
        if (m_entries[n].source == source && m_entries[n].field == field)
            return static_cast<int>(n);
    return -1;
}

// Gives the widget the user works with, the drop-list if there is one. Callers must be ready for
// null, as the set of fields depends on the installation.
QWidget* CEmployeesDlg::FieldWidget(int source, int field) const {
    const int n = FindFieldControl(source, field);
    if (n < 0)
        return nullptr;
    const FieldControlEntry& e = m_entries[static_cast<size_t>(n)];
    return e.choice ? static_cast<QWidget*>(e.choice) : static_cast<QWidget*>(e.input);
}

// A drop-list gives its code, such as "H", not the caption "Hourly". A field that is not on the
// form gives the same empty text as a blank one.
std::string CEmployeesDlg::FieldText(int source, int field) const {
    const int n = FindFieldControl(source, field);
    if (n < 0)
        return {};
    const FieldControlEntry& e = m_entries[static_cast<size_t>(n)];
    if (e.choice) {
        const char* v = e.choice->GetValue();
        return v ? v : "";
    }
    return e.input->text().toStdString();
}

// Works in two passes: the first finds the right edge of the widest label per page and label
// column, the second places the fields clear of it. The tabs must already have their geometry,
// since page fields are placed from the position of m_tabs.
void CEmployeesDlg::LayoutFieldControls() {
    const QRect client = rect();
    const double xs = client.width() > 1100 ? 1.25 : 1.0;
    const double ys = client.height() > 600 ? 1.1 : 1.0;
    const int pitch = static_cast<int>(25 * ys), inputHeight = static_cast<int>(24 * ys);
    const QPoint header(client.left() + kListWidth + 8, client.top() + kHeaderTop);
    const QPoint pages(m_tabs->x() + 1, m_tabs->y() + 38);
    const QString sample = "ABCABCABCabcABCabcABCabcABCabcABCabcABCabcABCabcABCabcABCabcABCabcABCabc";
    // A field stands clear of the widest label of its column, so no label runs under a field.
    std::map<std::pair<int, int>, int> labelsRight;
    for (const FieldControlEntry& e : m_entries) {
        const int labelX = (e.page == 99 ? header : pages).x() + static_cast<int>(e.labelColumn * 10 * xs);
        const int right = labelX + QFontMetrics(e.labelWidget->font()).horizontalAdvance(e.labelWidget->text());
        int& widest = labelsRight[{e.page, e.labelColumn}];
        widest = std::max(widest, right);
    }
    for (FieldControlEntry& e : m_entries) {
        const QPoint origin = e.page == 99 ? header : pages;
        int chars = e.source == 1 ? 7 : e.input->maxLength();
        if (e.source == 0 && (e.field == 2 || e.field == 108 || e.field == 115))
            chars = 25;
        if (e.source == 0 && (e.field == 9 || e.field == 10 || e.field == 110))
            chars = 7;
        QFontMetrics metrics(e.input->font());
        int pixels = metrics.horizontalAdvance(sample.left(std::min<int>(chars, static_cast<int>(sample.size())))) + 12;
        // The limits apply before the fixed widths below, which is why field 106 can be 17 pixels,
        // less than the minimum here.
        pixels = std::clamp(pixels, 20, 300);
        if (e.choice)
            pixels = 140;
        if (e.source == 0 && e.field == 104)
            pixels = 145;
        if (e.source == 0 && e.field == 111)
            pixels = 120;
        if (e.source == 0 && e.field == 109)
            pixels = 185;
        if (e.source == 0 && e.field == 106)
            pixels = 17;
        // At a scale of 1.25, column 12 lies 150 pixels from the origin and label column 2 lies
        // 25. A label wider than 120 pixels therefore pushes its whole column to the right.
        const int x = std::max(origin.x() + static_cast<int>(e.column * 10 * xs),
                               labelsRight[{e.page, e.labelColumn}] + 5);
        const int y = origin.y() + e.row * pitch;
        QWidget* w = e.choice ? static_cast<QWidget*>(e.choice) : static_cast<QWidget*>(e.input);
        w->setGeometry(x, y, static_cast<int>(pixels * xs), inputHeight);
        const int labelX = origin.x() + static_cast<int>(e.labelColumn * 10 * xs);
        e.labelWidget->setGeometry(labelX, y + 3, QFontMetrics(e.labelWidget->font()).horizontalAdvance(e.labelWidget->text()) + 5, 15);
        if (e.source == 0 && e.field == EMP_DATE_OF_BIRTH)
            m_age->setGeometry(x + w->width() + 3, y + 3, 60, 18);
        // Leaves only the header fields showing; callers follow with ShowTabPage to bring back
        // those of the current tab.
        w->setVisible(e.page == 99);
        e.labelWidget->setVisible(e.page == 99);
        // Fields and tabs are children of the same dialog, so without raising them the tab widget
        // would cover them.
        w->raise();
        e.labelWidget->raise();
    }
    m_age->raise();
}

// A resize can arrive while the constructor is still running, hence the test for m_tabs. The tabs
// are placed before the fields, because LayoutFieldControls reads their position.
void CEmployeesDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!m_tabs)
        return;
    const int bottom = height() - 24; // the session's status bar
    m_list->setGeometry(0, 1, kListWidth, bottom - 1);
    const int top = tabsTop(height());
    m_frame->setGeometry(kListWidth + 8, kHeaderTop - 6, width() - kListWidth - 28, top - kHeaderTop);
    m_frame->lower();
    m_tabs->setGeometry(kListWidth + 20, top, width() - kListWidth - 40, height() - 60 - top);
    LayoutFieldControls();
    ShowTabPage();
    LayoutButtons();
}

// Switches the widgets laid over the tab area to match the current page; header fields are left
// alone. Run it after a change of mode too, since Modify Banking shows only while editing.
void CEmployeesDlg::ShowTabPage() {
    const int current = m_tabs->currentIndex();
    if (current < 0)
        return;
    for (FieldControlEntry& e : m_entries) {
        if (e.page == 99)
            continue;
        QWidget* w = e.choice ? static_cast<QWidget*>(e.choice) : static_cast<QWidget*>(e.input);
        w->setVisible(e.page == current);
        e.labelWidget->setVisible(e.page == current);
    }
    m_notes->setVisible(current == m_pageNotes);
    m_banking->setVisible(current == m_pageDeposit && m_mode == EmployeeMode::Edit && !m_bankingHidden);
    if (m_banking->isVisible())
        m_banking->setGeometry(m_tabs->x() + 100, m_tabs->y() + 180, 110, 25);
}

// Reads the birth date from the screen, not from the record, so the age follows the typing. A
// blank or zero date clears the label.
void CEmployeesDlg::ShowAge() {
    const int n = FindFieldControl(0, EMP_DATE_OF_BIRTH);
    const std::string birth = n >= 0 ? rtrim(m_entries[static_cast<size_t>(n)].input->GetValueStr()) : "";
    if (birth.empty() || dateIsZero(birth.c_str())) {
        m_age->clear();
        return;
    }
    date_setToday();
    int years = date_yearsBetween(date_today(), birth.c_str());
    // An age of 99 or more is shown as 0.
    if (years >= 99)
        years = 0;
    m_age->setText(QString("Age: %1").arg(years));
}

// Trailing padding is removed first, so that a stored code matches the unpadded codes in a
// drop-list.
void CEmployeesDlg::SetFieldText(FieldControlEntry& e, const std::string& text) {
    const std::string value = rtrim(text);
    if (e.choice)
        e.choice->SetValue(value);
    else
        e.input->SetValue(value);
}

// With enable false the fields are also emptied, which is how ClearEmployee wipes the form. With
// enable true but writable false, inputs stay enabled and read-only, so their text can still be
// selected, while drop-lists are disabled.
void CEmployeesDlg::EnableFieldControls(bool enable, bool writable) {
    for (FieldControlEntry& e : m_entries) {
        if (e.choice) {
            e.choice->setEnabled(enable && writable);
            if (!enable)
                e.choice->setCurrentIndex(-1);
        } else {
            e.input->setEnabled(enable);
            e.input->setReadOnly(!writable);
            if (!enable)
                e.input->SetValue("");
        }
    }
}

// Folds the index's negative results into 0, so callers can treat 0 as not found and anything else
// as the record's address.
long CEmployeesDlg::FindMaster(const std::string& id) {
    const std::string key = keyOf(id, 5);
    const long at = EQLKEY(PAYMAST_ACCOUNT_KEY, key.c_str());
    return at > 0 ? at : 0;
}

// An address of -1 stands for the lock now held, and does nothing if there is none. Freeing the
// current employee's lock also sets m_address to 0, so a caller that still needs the address must
// copy it first.
void CEmployeesDlg::ReleaseEmployeeLock(long address) {
    if (address == -1)
        address = m_lockHeld ? m_address : 0;
    if (address == 0)
        return;
    LOKREC(PAYMAST_FILE, ISAM_LOCK_FREE, address);
    if (address == m_address) {
        m_lockAdvise.ClearLock(g_session.payClient.c_str(), "paymast", address, g_session.user.c_str());
        m_lockHeld = false;
        m_address = 0;
    }
}

// Opens the employee in m_id, for editing if edit is nonzero and otherwise for viewing. Returns 1
// when loaded, or 0 after a message. The lock on the previous employee is dropped before anything
// else, even if this load then fails.
int CEmployeesDlg::LoadEmployee(int edit) {
    ReleaseEmployeeLock(-1);
    const long at = FindMaster(m_id);
    if (at == 0) {
        msg_box("Employee not found");
        m_id.clear();
        static_cast<QComboBox*>(m_idCombo)->setEditText(QString());
        return 0;
    }
    if (edit) {
        // Without the program's lock a run over all employees holds them: no record is opened.
        if (!HoldProgramLock() || LOKREC(PAYMAST_FILE, ISAM_LOCK_NOWAIT, at) != 0) {
            const char* holder = m_lockAdvise.LookupLockUser(g_session.payClient.c_str(), "paymast", at);
            msg_box(std::string("Employee Record is locked by another user (") + holder + ")");
            return 0;
        }
        // Written only after the real lock is granted, so the name other users see belongs to the
        // one who holds it.
        m_lockAdvise.SetLock(g_session.payClient.c_str(), "paymast", at, g_session.user.c_str());
        m_lockHeld = true;
    }
    m_address = at;
    paymast_record().address = at;
    paymast_unpackFields(0);
    // Reads from the master fields just unpacked, so it has to stand after the unpack and before
    // the deductions page is filled.
    LoadDeductionSlots();
    m_restart = false;
    m_bankingHidden = false;
    m_bankRejected = false;

    m_depositAddress = 0;
    if (m_depositFiles) {
        const std::string key = keyOf(m_id, 5);
        const long dep = EQLKEY(kDepositKey, key.c_str());
        CProceduralRecord& d = paydepos_record();
        // An employee without a deposit record gets one at once, also when only viewing. It holds
        // just the employee number, and its address is kept in m_depositAddress.
        if (dep <= 0) {
            d.clearSlots();
            std::snprintf(d.slot(DEP_EMPLOYEE), 6, "%s", m_id.c_str());
            paydepos_saveRecord(1);
        } else {
            d.address = dep;
            d.unpack(0);
        }
        m_depositAddress = d.address;
        // The choices are set before the loop below, which selects the stored status in that list.
        SetDepositStatusChoices(d.slot(DEP_STATUS)[0] == 'P');
    }

    const bool writable = edit != 0;
    for (FieldControlEntry& e : m_entries) {
        std::string text;
        if (e.source == 0) {
            text = paymast_field(e.field);
        } else if (e.source == 1) {
            // Each rate is a record of its own, keyed by employee and pay code. Where none is
            // found the text stays empty and the field is blanked.
            const std::string key = payratem_keyText(m_id.c_str(), e.field);
            const long rate = EQLKEY(kRatesKey, key.c_str());
            if (rate > 0) {
                payratem_record().address = rate;
                payratem_unpackFields(0);
                text = payratem_field(RATE_AMOUNT);
            }
        } else if (m_depositFiles) {
            text = paydepos_field(e.field);
        }
        SetFieldText(e, text);
        if (e.choice) {
            e.choice->setEnabled(writable);
        } else {
            e.input->setEnabled(true);
            e.input->setReadOnly(!writable);
        }
        // These fields stay disabled even in edit mode; this must come after the general enabling
        // above, which would otherwise open them.
        if ((e.source == 2 && e.field >= 3 && e.field <= 5) || (e.source == 0 && e.field == kTermDate))
            (e.choice ? static_cast<QWidget*>(e.choice) : static_cast<QWidget*>(e.input))->setEnabled(false);
        if (e.source == 2 && e.field == 5 && !m_payAlone && !m_edit5)
            e.input->setEchoMode(QLineEdit::Password);
        // Bank numbers change only through Modify Banking.
        if (edit && e.source == 2 && e.field >= 3 && e.field <= 5 && (m_userLevel < 2 || m_bankingApproval))
            e.input->setReadOnly(true);
    }
    if (edit)
        UpdateBankingButton();
    // Set before the deductions page, ShowTabPage and LayoutButtons run, as they take their state
    // from these two members.
    m_mode = edit ? EmployeeMode::Edit : EmployeeMode::View;
    m_terminated = !dateIsZero(paymast_field(kTermDate));
    static_cast<QComboBox*>(m_idCombo)->setEditText(QString::fromStdString(m_id));
    // The ID cannot be changed while an employee is open; ClearEmployee enables the box again and
    // brings back the search button.
    m_idCombo->setEnabled(false);
    m_search->hide();
    m_notes->setEnabled(edit != 0);
    LoadNotes();
    ShowAge();
    if (!edit)
        UpdateDocumentsButton();
    m_deductionsPage->Fill(true, edit != 0);
    m_slipsPage->Load(m_id);
    ShowTabPage();
    LayoutButtons();
    if (edit && !m_entries.empty())
        m_entries.front().input->setFocus();
    return 1;
}

// Rebuilds the text from the note records and keeps their addresses in the same order, because
// OnDelete uses m_noteAddresses to remove them.
void CEmployeesDlg::LoadNotes() {
    m_notes->Clear();
    m_noteAddresses.clear();
    char found[32] = {};
    const std::string start = keyOf(m_id, 5);
    // Starts at the first key not below the padded ID and goes on while the first five characters
    // match, so it stops at the next employee's notes, at the end of the index, or after 100
    // records.
    for (long at = GTEKEY(kNotesKey, start.c_str(), found);
         at > 0 && std::strncmp(found, start.c_str(), 5) == 0 && m_noteAddresses.size() < 100;
         at = NXTKEY(kNotesKey, found)) {
        paynotm_record().address = at;
        paynotm_unpackFields();
        m_noteAddresses.push_back(at);
        m_notes->AppendLine(text_oemToAnsi(rtrim(paynotm_field(NOTE_TEXT))));
    }
    m_notes->moveCursor(QTextCursor::End);
    // Filling the box counts as a change to the document; resetting the flag leaves only the
    // user's own edits to set it.
    m_notes->document()->setModified(false);
}

// Returns the window to Idle and empties the form; unsaved input is dropped without a question.
// The lock is released before m_address is cleared, because the release needs that address.
void CEmployeesDlg::ClearEmployee() {
    static_cast<QComboBox*>(m_idCombo)->setEditText(QString());
    ReleaseEmployeeLock(-1);
    m_id.clear();
    m_address = 0;
    EnableFieldControls(false, false);
    paymast_record().clearSlots();
    ClearDeductionSlots();
    m_deductionsPage->Fill(false, false);
    m_slipsPage->Load("");
    m_restart = false;
    m_bankRejected = false;
    m_depositAddress = 0;
    m_notes->Clear();
    m_notes->setEnabled(false);
    m_noteAddresses.clear();
    m_mode = EmployeeMode::Idle;
    m_terminated = false;
    LayoutButtons();
    ShowTabPage();
    // Clearing the selection fires the list's signal, and m_filling makes OnListItemChanged ignore
    // it.
    m_filling = true;
    m_list->ClearSelection();
    m_filling = false;
    m_idCombo->setEnabled(true);
    m_idCombo->setFocus();
    m_search->show();
    m_age->clear();
}

// Opens the single selected employee for viewing. The row's key is the master record's address,
// used here only to get the number, since LoadEmployee finds the record again by ID.
void CEmployeesDlg::OnListItemChanged() {
    if (m_filling || m_mode == EmployeeMode::New || m_mode == EmployeeMode::Edit)
        return;
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    if (rows.size() != 1)
        return;
    const long at = m_list->GetRowKey(rows.first().row());
    paymast_record().address = at;
    paymast_unpackFields(1);
    m_id = paymast_field(EMP_NUMBER);
    LoadEmployee(0);
}

// A typed ID opens for editing if the user has that right, whereas a click in the list opens for
// viewing. The list selection is cleared, as it may show someone else. Returns 0 when an employee
// was opened and 1 when not.
int CEmployeesDlg::OnEmployeeIdEnter(const std::string& typed) {
    m_id = employeeId_normalise(typed);
    if (LoadEmployee(m_edit5 ? 1 : 0) == 1) {
        m_filling = true;
        m_list->ClearSelection();
        m_filling = false;
        return 0;
    }
    return 1;
}

// Loads the record again from file, now under a lock, so changes saved by others since it was
// shown are picked up before editing starts.
void CEmployeesDlg::OnEditEmployee() {
    if (!m_edit5 || m_id.empty())
        return;
    LoadEmployee(1);
}

// Starts from the highest number in the index and steps up while the number is taken: with "00041"
// as the last one, "00042" is proposed if free. An empty file gives "00001".
std::string CEmployeesDlg::ProposeEmployeeId() {
    std::string proposal = "00001";
    char key[16] = {};
    if (LSTKEY(PAYMAST_ACCOUNT_KEY, key) > 0)
        proposal = std::string(key, 5);
    // Letters sort into the same index, and there is no counting on from them. Such a last ID
    // leads to an empty proposal, and the user types one.
    if (proposal.find_first_not_of("0123456789") != std::string::npos)
        return {};
    while (!proposal.empty() && EQLKEY(PAYMAST_ACCOUNT_KEY, proposal.c_str()) > 0)
        employeeId_increment(proposal);
    return proposal;
}

// Keeps a lock already held and otherwise tries again, so an edit becomes possible as soon as
// another program has let go, without reopening this window.
bool CEmployeesDlg::HoldProgramLock() {
    return m_programLock.held() || m_programLock.Hold(db_makeFileName("emplock."));
}

// Leaves any open employee first, then checks the lock, the blank answer, the characters and the
// duplicate in that order. After a refusal the window stays idle.
void CEmployeesDlg::OnNewEmployee() {
    ClearEmployee();
    if (!HoldProgramLock()) {
        msg_box(std::string("Employee Record is locked by another user (") +
                m_lockAdvise.LookupLockUser(g_session.payClient.c_str(), "paymast", 0) + ")");
        return;
    }
    const std::string answer = m_askId(ProposeEmployeeId());
    if (rtrim(answer).empty())
        return;
    std::string trimmed = rtrim(answer);
    while (!trimmed.empty() && trimmed.front() == ' ')
        trimmed.erase(trimmed.begin());
    if (!employeeId_isValid(trimmed)) {
        msg_box("Employee ID may contain only letters and digits", "New Employee");
        return;
    }
    // The duplicate check needs the normalised form, since the index holds that one; a short form
    // of an existing ID might otherwise be missed.
    const std::string id = employeeId_normalise(trimmed);
    if (FindMaster(id) != 0) {
        msg_box("* Employee already Exists *", "Error");
        return;
    }
    StartNewEmployee(id);
}

// Sets up the screen only; no record is written and none is locked here. The ID must already be
// normalised and checked as unused, as OnNewEmployee does.
void CEmployeesDlg::StartNewEmployee(const std::string& id) {
    m_mode = EmployeeMode::New;
    m_terminated = false;
    m_id = id;
    static_cast<QComboBox*>(m_idCombo)->setEditText(QString::fromStdString(id));
    m_idCombo->setEnabled(false);
    m_search->hide();
    m_notes->setEnabled(true);
    ClearDeductionSlots();
    m_deductionsPage->Fill(true, true);
    EnableFieldControls(true, true);
    // Blank all fields before the defaults go in, so a field without a default does not show an
    // earlier employee's value.
    for (FieldControlEntry& e : m_entries)
        SetFieldText(e, "");
    // EnableFieldControls has just opened every field, so the termination date has to be closed
    // again afterwards.
    if (QWidget* term = FieldWidget(0, kTermDate))
        term->setEnabled(false);
    auto set = [this](int field, const std::string& text) {
        const int n = FindFieldControl(0, field);
        if (n >= 0)
            SetFieldText(m_entries[static_cast<size_t>(n)], text);
    };
    char number[32];
    date_setToday();
    set(8, "26");
    set(14, "H");
    set(15, "N");
    set(16, "N");
    set(118, date_today());
    set(18, date_today());
    set(111, "N");
    // Rounded to whole units, so 15000.40 is entered as "15000"; the vacation percent below keeps
    // two decimals.
    std::snprintf(number, sizeof number, "%.0f", g_federalTaxTable.basicAmount);
    set(11, number);
    const int province = g_provincialTaxTable.provinceIndex;
    // An index outside 1 to 13 gives zero for the provincial amount and the vacation percent, and
    // leaves the province unselected.
    const bool known = province >= 1 && province <= 13;
    std::snprintf(number, sizeof number, "%.0f", known ? g_provinceTaxTables.slot[province].basicAmount : 0.0);
    set(99, number);
    std::snprintf(number, sizeof number, "%.2f", known ? g_provinceTaxTables.slot[province].vacationPercent : 0.0);
    set(12, number);
    if (known)
        set(109, kProvinces[province]);
    if (!m_entries.empty())
        m_entries.front().input->setFocus();
    LayoutButtons();
}

// Refuses an employee with earnings this year, asks up to two questions that default to No, then
// removes the records as one group. The screen lists change only after the group is committed.
void CEmployeesDlg::OnDelete() {
    if (m_mode != EmployeeMode::Edit)
        return;
    const std::string key = keyOf(m_id, 5);
    const long ytd = EQLKEY(kYtdKey, key.c_str());
    if (ytd > 0) {
        payytd_record().address = ytd;
        payytd_unpackFields(1);
        // A tolerance replaces a test for exact zero. Negative earnings block the deletion as
        // well, because the absolute value is compared.
        if (std::fabs(std::atof(payytd_field(YTD_GROSS))) >= 0.00001) {
            msg_box("Cannot delete since as Employee has YTD Earnings", "Delete");
            return;
        }
    }
    if (dateIsZero(paymast_field(kTermDate)) &&
        msg_box("Warning, Employee has not been terminated\n\nContinue ?", "", MsgYesNo, AnswerNo) != AnswerYes)
        return;
    if (msg_box("Delete this employee ?\n\nYou cannot undo this action", "", MsgYesNo, AnswerNo) != AnswerYes)
        return;

    // ReleaseEmployeeLock sets m_address to 0, so the address and ID are copied before it is
    // called.
    const long address = m_address;
    const std::string id = m_id;
    ReleaseEmployeeLock(-1);
    // The employee leaves every file together, or stays in all of them.
    isam_beginGroup();
    // The lock is already released, so the ID is looked up again and the master record deleted
    // only if it still sits at the same address.
    if (FindMaster(id) == address && address != 0) {
        paymast_record().address = address;
        paymast_unpackFields(0);
        paymast_deleteRecord();
    }
    const long ytdAt = EQLKEY(kYtdKey, key.c_str());
    if (ytdAt > 0) {
        payytd_record().address = ytdAt;
        payytd_unpackFields(0);
        payytd_deleteRecord();
    }
    if (m_depositFiles) {
        const long dep = EQLKEY(kDepositKey, key.c_str());
        if (dep > 0) {
            paydepos_record().address = dep;
            paydepos_unpackFields(0);
            paydepos_deleteRecord();
        }
    }
    // Goes through every code from 1, inactive ones included, as a rate can remain from when a
    // code was still active and would no longer show on the form.
    for (int code = 1; code <= g_payCodeTable.count; ++code) {
        const std::string rateKey = payratem_keyText(id.c_str(), code);
        const long rate = EQLKEY(kRatesKey, rateKey.c_str());
        if (rate > 0) {
            payratem_record().address = rate;
            payratem_unpackFields(0);
            payratem_deleteRecord();
        }
    }
    for (long note : m_noteAddresses) {
        paynotm_record().address = note;
        paynotm_unpackFields();
        paynotm_deleteRecord();
    }
    // A nonzero result is reported and the employee stays on the screen and in the lists.
    if (isam_commitGroup() != 0) {
        db_reportError("Employee Master", 6);
        return;
    }
    m_noteAddresses.clear();
    m_idCombo->DeleteItemText(id);
    // Terminated employees are not put in the list when it is filled, so finding no row here is
    // normal.
    const int row = m_list->FindByData(address, false);
    if (row >= 0)
        m_list->DeleteRow(row, false);
    ClearEmployee();
}

// The icon is removed first and comes back only if documents exist for the employee. It stays off
// in a stand-alone payroll, with document storage disabled, or without right 14.
void CEmployeesDlg::UpdateDocumentsButton() {
    m_documentsIcon = 0;
    m_documents->setIcon(QIcon());
    if (m_payAlone || !setupinf_isEnabled("INV", "INVDOCUMENTS") || !security_payAllowed(14))
        return;
    if (sqldocs_countTags("EMPLOYEE", employeeId_shown(m_id).c_str()) > 0) {
        m_documents->setIcon(QIcon("resource/mail.ico"));
        m_documents->setIconSize(QSize(32, 32));
        m_documentsIcon = 1;
    }
}

void CEmployeesDlg::OnDocuments() {
    if (m_payAlone)
        return;
    if (!setupinf_isEnabled("INV", "INVDOCUMENTS")) {
        msg_box("This feature stores Payroll documents such as Agreements, Contracts, Forms, etc.\nTessaly Data "
                "Document Storage feature is required\n\nPlease contact your system administrator to enable",
                "Employee Documents");
        return;
    }
    // The employee number and kind are handed to the other program through the environment, so
    // both must be set before it starts. QORLINENO is emptied afterwards, so a program started
    // later does not inherit the "E".
    setenv("QORCE", employeeId_shown(m_id).c_str(), 1);
    setenv("QORLINENO", "E", 1);
    child_launchModal("deedkeeper.qor", this, 0, 0);
    setenv("QORLINENO", "", 1);
    // Documents may have been added or removed in the meantime, so they are counted again.
    UpdateDocumentsButton();
}

// Works in two steps: with an employee open it goes back to Idle, and only from Idle does it close
// the files and the window.
void CEmployeesDlg::OnCancel() {
    if (m_mode != EmployeeMode::Idle) {
        ClearEmployee();
        return;
    }
    CloseFiles();
    m_closed = true;
    QDialog::reject();
}

// Qt calls this for Escape and for the window's close button, so both take the same two steps as
// the button. OnCancel names QDialog::reject explicitly, since a plain call would come back here.
void CEmployeesDlg::reject() {
    OnCancel();
}

// Makes one empty slot per deduction in the table. The table counts from 1 and the slots from 0,
// so slot 0 takes its title from entry 1.
void CEmployeesDlg::ClearDeductionSlots() {
    m_deductions.assign(static_cast<size_t>(std::max(0, g_deductionTable.count)), DeductionSlot{});
    for (size_t k = 0; k < m_deductions.size(); ++k)
        m_deductions[k].title = g_deductionTable.entry[k + 1].name;
}

void CEmployeesDlg::LoadDeductionSlots() {
    ClearDeductionSlots();
    for (size_t k = 0; k < m_deductions.size() && k < static_cast<size_t>(kDeductionTableSize); ++k) {
        // Each deduction takes three master fields in a row: amount, code and maximum. Slot 2, the
        // third deduction, therefore starts 6 fields after EMP_FIRST_DEDUCTION.
        const int amount = EMP_FIRST_DEDUCTION + 3 * static_cast<int>(k);
        DeductionSlot& d = m_deductions[k];
        d.amount = num_parse(paymast_field(amount));
        d.code = rtrim(paymast_field(amount + 1));
        d.maximum = num_parse(paymast_field(amount + 2));
    }
}

// Deductions are numbered from 1, and amounts are stored in hundredths, so a stored 12345 becomes
// 123.45. Without a year-to-date record it returns false and leaves *amount untouched.
bool CEmployeesDlg::ReadYtdDeduction(int deduction, double* amount) {
    const std::string key = keyOf(m_id, 5);
    const long at = EQLKEY(kYtdKey, key.c_str());
    if (at <= 0)
        return false;
    payytd_record().address = at;
    payytd_unpackFields(1);
    *amount = num_parse(payytd_field(YTD_DEDUCTION_1 + deduction - 1)) * 0.01;
    return true;
}

std::vector<std::pair<int, std::string>> CEmployeesDlg::utilitiesCommands() const {
    return {{kYearToDateCommand, "Year to Date"}, {kHistoryCommand, "History"}};
}

void CEmployeesDlg::OnUtilities() {
    QMenu menu(this);
    for (const auto& [command, text] : utilitiesCommands()) {
        QAction* action = menu.addAction(QString::fromStdString(text));
        action->setData(command);
    }
    // Opens below the button and waits; closing the menu without a choice returns null, and
    // nothing is run.
    QAction* chosen = menu.exec(m_utilities->mapToGlobal(QPoint(0, m_utilities->height())));
    if (chosen)
        OnUtilitiesCommand(chosen->data().toInt());
}

// Works in edit mode only, when the employee is locked; other modes and unknown commands are
// ignored.
void CEmployeesDlg::OnUtilitiesCommand(int command) {
    if (m_mode != EmployeeMode::Edit)
        return;
    if (command == kHistoryCommand) {
        m_showHistory(4, m_id, "");
        return;
    }
    if (command != kYearToDateCommand)
        return;
    // The year-to-date window gets its change recording, locking and dialog handling from this
    // one. The host refers to this object and its m_eiPeriods, so the dialog must not outlive
    // them; as a local variable it does not.
    CYearToDateDlg::Host host;
    host.recordChange = [this](int field, const std::string& oldText, const std::string& newText) {
        RecordChange(3, field, oldText, newText);
    };
    host.lock = [this](int dataFile, long address, const char* name) { return LockRecord(dataFile, address, name); };
    host.runDialog = m_runDialog;
    host.eiPeriods = &m_eiPeriods;
    CYearToDateDlg dialog(m_id, PriorYear(), host, this);
    // The dialog is shown only if its own setup succeeds.
    if (dialog.OnInitDialog())
        m_runDialog(dialog);
}

// The year before that of the loaded tax year, not of today's date: a tax year of 2024 gives 2023.
int CEmployeesDlg::PriorYear() {
    return g_taxYear.taxYear - 1;
}
