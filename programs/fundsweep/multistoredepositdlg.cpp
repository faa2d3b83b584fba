/*
 * Runs the window that takes one deposit process from the stores' sign-off to the payment returns.
 * The window owns the CDepositRun, which pages and dialogs use by reference; its status decides
 * which tabs exist and what the pages show. A page that changed the process posts processChanged,
 * and the queued handler refreshes the pages and, unless given -1, rebuilds the tabs. Status -1
 * stands for no loaded process: the tabs go and a timer brings up the process list. Record files
 * are shared as well, so a record is addressed and read again after a dialog may have moved it.
 */
#include "multistoredepositdlg.h"

#include "datetext.h"
#include "dberror.h"
#include "bankreturnsdlg.h"
#include "depositsettingsdlg.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "qorcommon.h"
#include "recordeditdlg.h"
#include "reportctrl.h"
#include "resources.h"
#include "session.h"
#include "sessionenvironment.h"
#include "submissionpages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <QTimer>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kPollMs = 3000;
constexpr ColorRef kYellow = 0xFFFF;

// Columns are numbered in the order they are added, and the fill code addresses cells by that
// number, so a column put in between shifts the later SetCell calls.
void addColumn(CReportCtrl* list, const char* title, int type, int width, const char* picture = "") {
    CReportColumnDef c;
    c.title = title;
    c.type = type;
    c.width = width;
    c.picture = picture;
    list->AddColumn(c);
}

CReportCtrl* makeList(QWidget* parent, const char* name) {
    auto* list = new CReportCtrl(parent);
    list->setObjectName(name);
    list->SetRowHeight(26);
    list->SetGridLines(true);
    list->SetAlternateRowColor(true, 0xF7F7F7);
    list->setIconSize(QSize(24, 24));
    return list;
}

// The position of a name in the list becomes its image index, which the fill code passes to
// SetItemImage.
QList<QIcon> icons(std::initializer_list<const char*> names) {
    QList<QIcon> out;
    for (const char* n : names)
        out.push_back(res_loadIcon(n, 24));
    return out;
}

// Gives the change time in nanoseconds, so that two changes within one second can still differ: 5
// s and 20 ns make 5000000020. A file that can't be looked at gives -1, which callers test as
// below zero.
long long changeTime(const std::string& path) {
    struct stat s {};
    if (::stat(path.c_str(), &s) != 0)
        return -1;
    return static_cast<long long>(s.st_mtim.tv_sec) * 1000000000LL + s.st_mtim.tv_nsec;
}

// Takes the padding off a record field. Only blanks at the end go, leading ones stay, and a null
// pointer gives an empty string.
std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The picture pads to its width; the column's alignment places the amount.
std::string money(double value, const char* picture) {
    std::string text = num_formatPicture(picture, value);
    const size_t start = text.find_first_not_of(' ');
    // Text of blanks alone must be caught here, because substr throws when it is given npos as its
    // start.
    return start == std::string::npos ? std::string() : text.substr(start);
}

} // namespace

// ---- store processing page ----

CStoreProcessingPage::CStoreProcessingPage(CDepositRun& run, CMultiStoreDepositDlg* owner)
    : QWidget(owner), m_run(run), m_owner(owner) {
    m_list = makeList(this, "stores");
    addColumn(m_list, "Status", '@', 6);
    addColumn(m_list, "Store", '@', 6);
    addColumn(m_list, "Name", '@', 30);
    addColumn(m_list, run.payables() ? "Vendor Payments" : "Employee Payments", 'B', 16);
    addColumn(m_list, "Value", 'C', 12, "###,###.##");
    addColumn(m_list, "Status", '@', 24);
    // AddRow uses row.state itself as the image index, so the order of these icons has to follow
    // the numeric store states.
    m_list->SetImageList(icons({"progNone.ico", "progPending.ico", "progComplete.ico", "warn.ico"}));
    m_refresh = new QPushButton("Refresh", this);
    m_refresh->setObjectName("refresh");
    m_signOff = new QPushButton("Sign-Off", this);
    m_signOff->setObjectName("signOff");
    m_poll = new QTimer(this);
    // The timer fires once per start, so the polling goes on only as long as OnPoll starts it
    // again.
    m_poll->setSingleShot(true);
    connect(m_poll, &QTimer::timeout, this, &CStoreProcessingPage::OnPoll);
    connect(m_refresh, &QPushButton::clicked, this, &CStoreProcessingPage::OnRefresh);
    connect(m_signOff, &QPushButton::clicked, this, &CStoreProcessingPage::OnSignOff);
}

void CStoreProcessingPage::resizeEvent(QResizeEvent*) {
    const int w = width(), h = height();
    m_list->setGeometry(10, 10, w - 20, std::max(60, h - 60));
    m_refresh->setGeometry(w - 290, h - 40, 130, 26);
    m_signOff->setGeometry(w - 150, h - 40, 130, 26);
}

// Sets the buttons and the poll for the run's status but reads no rows; FillList does that.
// Polling runs only at status 0, while stores can still change what is about to be signed off.
void CStoreProcessingPage::Refresh() {
    if (m_run.status == -1)
        m_list->DeleteRows(RPT_ALL);
    m_list->setEnabled(true);
    m_signOff->setEnabled(m_run.status == 0);
    m_refresh->setEnabled(false);
    m_poll->stop();
    if (m_run.status == 0)
        StartPoll();
}

// Remembers the file's present change time as the base that OnPoll compares with. Without a file
// there is nothing to compare and no poll starts.
void CStoreProcessingPage::StartPoll() {
    m_storeFileTime = changeTime(m_run.StoreFilePath());
    if (m_storeFileTime >= 0)
        m_poll->start(kPollMs);
}

// A changed store file means the rows on screen are out of date. Sign-Off is therefore blocked
// until Refresh has run FillList, which builds a new view and enables it again. When the file
// can't be found the poll ends, since the timer isn't restarted.
void CStoreProcessingPage::OnPoll() {
    m_poll->stop();
    const long long now = changeTime(m_run.StoreFilePath());
    if (now < 0)
        return;
    if (now != m_storeFileTime) {
        m_refresh->setEnabled(true);
        m_signOff->setEnabled(false);
        // The new time becomes the base, so the next tick looks for a further change; the buttons
        // stay as set until the list is refilled.
        m_storeFileTime = now;
    }
    m_poll->start(kPollMs);
}

void CStoreProcessingPage::AddRow(const StoreRow& row) {
    const int r = m_list->InsertRow(m_list->GetRowCount(), "");
    m_list->SetRowKey(r, row.client);
    m_list->SetItemImage(r, 0, row.state);
    m_list->SetCellText(r, 1, row.text.c_str());
    m_list->SetCellText(r, 2, g_session.demoClient ? "Demo Store" : row.name.c_str());
    // Count and value are filled only for these two states; in other rows both cells stay empty.
    if (row.state == StoreComplete || row.state == StoreNotIncluded) {
        m_list->SetCellInt(r, 3, row.payeeCount);
        m_list->SetCellText(r, 4, money(row.total, "###,###.##").c_str());
    }
    m_list->SetCellText(r, 5, storeState_text(row.state));
    if (row.state == StoreNotIncluded)
        for (int c = 0; c < m_list->GetColumnCount(); ++c)
            m_list->SetCellBackColor(r, c, kYellow, false);
}

// Below status 1 the rows come from signOff_view, and the view is kept in m_view because OnSignOff
// hands over exactly what was shown. From status 1 on they come from the process's own store
// entries and m_view is left as it was.
void CStoreProcessingPage::FillList() {
    m_list->DeleteRows(RPT_ALL);
    if (m_run.status < 1) {
        m_view = signOff_view(m_run);
        for (const StoreRow& row : m_view.rows)
            AddRow(row);
        m_refresh->setEnabled(false);
        m_signOff->setEnabled(m_run.status == 0);
        return;
    }
    for (const StoreRow& row : process_storeRows(m_run))
        AddRow(row);
}

void CStoreProcessingPage::OnRefresh() {
    FillList();
}

// When signOff_run returns false, the poll, the list and the buttons stay as they are. After a
// success the poll has to stop before the list is filled from the signed-off process. The posted 0
// rebuilds the tabs, since only -1 leaves them alone.
void CStoreProcessingPage::OnSignOff() {
    if (!signOff_run(m_run, m_view))
        return;
    m_poll->stop();
    FillList();
    m_owner->PostProcessChanged(0);
}

// ---- store return page ----

CStoreReturnPage::CStoreReturnPage(CDepositRun& run, CMultiStoreDepositDlg* owner)
    : QWidget(owner), m_run(run), m_owner(owner) {
    m_group = new QGroupBox("Store Withdrawal - Bank Return", this);
    m_text = new QLabel(this);
    m_text->setObjectName("returnText");
    m_text->setWordWrap(true);
    m_list = makeList(this, "storeResults");
    addColumn(m_list, "Status", '@', 6);
    addColumn(m_list, "Store", '@', 6);
    addColumn(m_list, "Name", '@', 30);
    addColumn(m_list, run.payables() ? "Vendors" : "Employees", 'B', 10);
    addColumn(m_list, "Value", 'C', 12, "###,###.##");
    addColumn(m_list, "Status", '@', 28);
    // FillList picks these by number: 0 for pending, 1 for complete, 2 for cancelled.
    m_list->SetImageList(icons({"progPending.ico", "progComplete.ico", "progCancel.ico"}));
    connect(m_list, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { OnRowActivated(index.row()); });
}

void CStoreReturnPage::resizeEvent(QResizeEvent*) {
    m_group->setGeometry(10, 10, width() - 20, 120);
    m_text->setGeometry(20, 30, width() - 40, 90);
    m_list->setGeometry(10, 140, width() - 20, std::max(60, height() - 150));
}

// Hides everything first and then shows what the status calls for: the instructions at 3, the
// result list above 3, and nothing below 3.
void CStoreReturnPage::Refresh() {
    m_text->hide();
    m_list->hide();
    m_group->hide();
    if (m_run.status == 3) {
        m_text->setText(QString::fromStdString(
            std::string("Normally two days after submission the bank will have\n") +
            "a return file you can save to your computer from their site.\n\n" +
            "Process that file using \"Bank Returns\" before proceeding to Pay " +
            (m_run.payables() ? "Vendors" : "Employees")));
        m_text->show();
        m_group->show();
    } else if (m_run.status > 3) {
        m_list->show();
        m_text->setText(QString::fromStdString(std::string("Return file has been processed \n") +
                                               (m_run.status == 4 ? "Continue to payments" : "")));
        m_text->show();
    }
    FillList();
}

void CStoreReturnPage::FillList() {
    m_list->DeleteRows(RPT_ALL);
    if (m_run.status < 1)
        return;
    for (const StoreRow& row : process_storeRows(m_run)) {
        const int r = m_list->InsertRow(m_list->GetRowCount(), "");
        // The key is the entry's record address, which OnRowActivated uses to find the record
        // again.
        m_list->SetRowKey(r, static_cast<int>(row.address));
        m_list->SetCellText(r, 1, row.text.c_str());
        m_list->SetCellText(r, 2, row.name.c_str());
        m_list->SetCellInt(r, 3, row.payeeCount);
        m_list->SetCellText(r, 4, money(row.total, "###,###.##").c_str());
        std::string text;
        // Image 0 also serves an entry status outside 1 to 3, whose text stays empty.
        int image = 0;
        switch (row.entryStatus) {
        case 1:
            text = "Submitted";
            break;
        case 2:
            text = "Approved";
            image = 1;
            break;
        case 3:
            text = "Rejected";
            image = 2;
            break;
        default:
            break;
        }
        // An override shows who made it: entry status 3 gives "Rejected by " and the user, with
        // image 2.
        if (!row.overrideUser.empty())
            text += " by " + row.overrideUser;
        m_list->SetItemImage(r, 0, image);
        m_list->SetCellText(r, 5, text.c_str());
    }
}

// Overrides a store's bank result, allowed only while the process stands at
// DepositWithdrawalReturned. The entry's status is read before and after the dialog, and the
// difference between the two corrects the counts in the header.
void CStoreReturnPage::OnRowActivated(int row) {
    if (m_run.status != DepositWithdrawalReturned) {
        msg_box("Unable to change status now", "Too Late");
        return;
    }
    if (!m_list->IsValidRow(row))
        return;
    CDepositProcessStoreFile& store = m_run.store();
    store.SetRecordAddress(m_list->GetRowKey(row));
    store.ReadRecord();
    const int before = store.GetFieldInt(DPS_STATUS);
    CStoreOverrideDlg dialog(store, this);
    // The store's new status and the header's counts go together: the dialog's write waits in
    // this group for the counts (no file is held meanwhile, the group writes nothing before it).
    isam_beginGroup();
    if (dialog.exec() != QDialog::Accepted) {
        isam_abortGroup();
        return;
    }
    // Address and record are set anew, because the pages may have moved the shared file while the
    // dialog was open.
    store.SetRecordAddress(m_list->GetRowKey(row));
    store.ReadRecord();
    const int after = store.GetFieldInt(DPS_STATUS);
    // An override that changes only the reason leaves the counts alone. From Approved (2) to
    // Rejected (3), approved gets 0 - 1 = -1 and rejected 1 - 0 = 1; from Submitted (1) to
    // Approved, approved gets 1 and rejected 0.
    if (after != before) {
        CDepositProcessHeaderFile& head = m_run.head;
        const std::string id = trimmed(store.GetField(DPS_HEADER_ID));
        // The header is looked up by the id in the store's entry. If it isn't found the counts are
        // skipped, and the store's override is still committed.
        if (head.FindKey(head.KeyNumber(CDepositProcessHeaderFile::kIdKey), id.c_str()) != 0) {
            head.ReadRecord();
            // Counted by what the store was and is: one the bank never answered (still submitted)
            // takes nothing from the other count.
            head.AddFieldInt(DPH_WITHDRAWAL_APPROVED, (after == 2) - (before == 2));
            head.AddFieldInt(DPH_WITHDRAWAL_REJECTED, (after == 3) - (before == 3));
            head.WriteRecord(false);
        }
    }
    if (isam_commitGroup() != 0)
        db_reportError(store.GetTableName(), 7);
    FillList();
    // With -1 the pages are refreshed but the tabs stay; a rebuild would switch to the last tab
    // and take the user away from this page.
    m_owner->PostProcessChanged(-1);
}

// ---- override dialog ----

CStoreOverrideDlg::CStoreOverrideDlg(CDepositProcessStoreFile& entry, QWidget* parent)
    : QDialog(parent), m_entry(entry), m_address(entry.GetRecordAddress()) {
    setWindowTitle("Override");
    resize(420, 260);
    auto* statusLabel = new QLabel("Status", this);
    statusLabel->setGeometry(15, 15, 80, 24);
    auto* box = new QComboBox(this);
    box->setObjectName("status");
    // The item data are the values written to DPS_STATUS, so OnSave needs no mapping from the
    // index.
    box->addItem("Approved", 2);
    box->addItem("Rejected", 3);
    box->setGeometry(100, 15, 150, 24);
    const int status = entry.GetFieldInt(DPS_STATUS);
    // An entry that is neither approved nor rejected starts without a choice, and OnSave writes
    // nothing until one is made.
    box->setCurrentIndex(status == 3 ? 1 : status == 2 ? 0 : -1);
    auto* userLabel = new QLabel("User", this);
    userLabel->setGeometry(15, 50, 80, 24);
    m_user = new QLineEdit(QString::fromStdString(trimmed(entry.GetField(DPS_OVERRIDE_USER))), this);
    m_user->setObjectName("user");
    m_user->setMaxLength(30);
    m_user->setEnabled(false);
    m_user->setGeometry(100, 50, 300, 24);
    auto* reasonLabel = new QLabel("Reason", this);
    reasonLabel->setGeometry(15, 85, 80, 24);
    m_reason = new QPlainTextEdit(QString::fromStdString(trimmed(entry.GetField(DPS_OVERRIDE_REASON))), this);
    m_reason->setObjectName("reason");
    m_reason->setGeometry(100, 85, 300, 110);
    auto* save = new QPushButton("Save", this);
    save->setObjectName("save");
    save->setGeometry(190, 215, 100, 26);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setGeometry(300, 215, 100, 26);
    // Connected only after the index was preset above. Otherwise opening the dialog would already
    // run OnStatusChanged and replace the stored override user with the current one.
    connect(box, &QComboBox::currentIndexChanged, this, [this] { OnStatusChanged(); });
    connect(save, &QPushButton::clicked, this, &CStoreOverrideDlg::OnSave);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_box = box;
}

void CStoreOverrideDlg::OnStatusChanged() {
    m_user->setText(QString::fromStdString(g_session.user));
}

// Checks the input, writes the entry and closes the dialog only if the write succeeded; in every
// other case it stays open with the input kept.
void CStoreOverrideDlg::OnSave() {
    std::string reason = m_reason->toPlainText().toStdString();
    // The cut to 80 bytes comes before the test for an empty reason, so a reason whose first 80
    // bytes are blank counts as empty.
    if (reason.size() > 80)
        reason.resize(80);
    if (reason.find_first_not_of(" \t\r\n") == std::string::npos) {
        msg_box("Override Reason cannot be empty");
        return;
    }
    std::string user = m_user->text().toStdString();
    // The user box is still empty when no override was stored before and the status wasn't
    // touched.
    if (user.empty())
        user = g_session.user;
    if (m_box->currentIndex() < 0)
        return;
    // The pages may have read other entries through the same file while the dialog was open.
    m_entry.SetRecordAddress(m_address);
    m_entry.ReadRecord();
    m_entry.SetFieldInt(DPS_STATUS, m_box->currentData().toInt());
    m_entry.SetField(DPS_OVERRIDE_USER, user.c_str());
    m_entry.SetField(DPS_OVERRIDE_REASON, reason.c_str());
    if (!m_entry.WriteRecord(false))
        return;
    accept();
}

// ---- process list ----

CDepositProcessListDlg::CDepositProcessListDlg(CDepositRun& run, QWidget* parent) : QDialog(parent), m_run(run) {
    setWindowTitle(run.payables() ? "Multiple Store - AP Processing" : "Multiple Store - Payroll Processing");
    resize(720, 420);
    m_list = makeList(this, "processes");
    addColumn(m_list, "Started", 'G', 10);
    addColumn(m_list, "Stores", '@', 10);
    addColumn(m_list, "Total Value", 'C', 12, "#,###,###.##");
    addColumn(m_list, "Status", '@', 12);
    m_list->setGeometry(10, 10, 700, 350);
    m_new = new QPushButton("New", this);
    m_load = new QPushButton("Load", this);
    m_returns = new QPushButton("Bank Returns", this);
    m_close = new QPushButton("Close", this);
    m_settings = new QPushButton(this);
    const QIcon settingsIcon = res_loadIcon("config2.ico", 32);
    m_settings->setIcon(settingsIcon);
    m_settings->setToolTip("Settings");
    int x = 10;
    for (QPushButton* b : {m_new, m_load, m_returns, m_close}) {
        b->setGeometry(x, 380, 140, 26);
        x += 150;
    }
    // Without its picture the button says what it is.
    if (settingsIcon.isNull()) {
        m_settings->setText("Settings");
        m_settings->setGeometry(610, 380, 100, 26);
    } else {
        m_settings->setGeometry(670, 375, 32, 32);
    }
    m_returns->setObjectName("bankReturns");
    connect(m_returns, &QPushButton::clicked, this, [this] {
        CBankReturnsDlg dialog(m_run, this);
        if (dialog.exec() == QDialog::Accepted)
            FillList();
    });
    m_settings->setObjectName("settings");
    connect(m_settings, &QPushButton::clicked, this, &CDepositProcessListDlg::OnSettings);
    connect(m_new, &QPushButton::clicked, this, &CDepositProcessListDlg::OnNew);
    connect(m_load, &QPushButton::clicked, this, &CDepositProcessListDlg::OnLoad);
    connect(m_close, &QPushButton::clicked, this, &CDepositProcessListDlg::OnClose);
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { OnActivated(); });
    FillList();
}

// Lists the headers of this mode, newest start date first, by walking the start date key from its
// last entry backwards until an address of 0. Afterwards it decides whether New may be used.
void CDepositProcessListDlg::FillList() {
    m_list->DeleteRows(RPT_ALL);
    CDepositProcessHeaderFile& head = m_run.head;
    const int key = head.KeyNumber(CDepositProcessHeaderFile::kStartDateKey);
    for (long a = head.FindLastKey(key, ""); a != 0; a = head.FindPrevKey(key, "")) {
        head.ReadRecord();
        const std::string module = trimmed(head.GetField(DPH_SOURCE_MODULE));
        // A header without a source module counts as an employee deposit: it appears in that list
        // and never among the vendor payments.
        if (!(module == std::string(1, m_run.mode) || (!m_run.payables() && module.empty())))
            continue;
        const int r = m_list->InsertRow(m_list->GetRowCount(), "");
        m_list->SetRowKey(r, static_cast<int>(a));
        m_list->SetCellTextTyped(r, 0, head.GetField(DPH_START_DATE), 'G', 6, "");
        m_list->SetCellText(r, 1, trimmed(head.GetField(DPH_STORE_COUNT)).c_str());
        m_list->SetCellText(r, 2, money(head.GetFieldDouble(DPH_TOTAL_VALUE), "#,###,###.##").c_str());
        m_list->SetCellText(r, 3, depositProcessStatus_text(head.GetFieldInt(DPH_STATUS)));
    }
    // The search below may move the shared header file to another record, so the position is kept
    // and put back.
    const long keep = head.GetRecordAddress();
    // The list may stay open past midnight; today is taken afresh.
    date_setToday();
    // New is enabled only while the search comes back without a header for today and this mode.
    m_new->setEnabled(!head.processHeader_findOrCreate(date_today(), m_run.mode, false));
    head.SetRecordAddress(keep);
}

// Writes nothing to the files. It only sets up the run in memory, and the header id is cleared so
// that the one of a process loaded earlier isn't carried over.
void CDepositProcessListDlg::OnNew() {
    date_setToday();
    m_run.startDate = date_today();
    m_run.headerId.clear();
    m_run.status = DepositNone;
    accept();
}

// Copies date, id and status of the selected header into the run; the window then builds its tabs
// from that status. Without a selection the list stays open.
void CDepositProcessListDlg::OnLoad() {
    const int key = SelectedKey();
    if (key < 0)
        return;
    CDepositProcessHeaderFile& head = m_run.head;
    head.SetRecordAddress(key);
    head.ReadRecord();
    m_run.startDate = trimmed(head.GetField(DPH_START_DATE));
    m_run.headerId = trimmed(head.GetField(DPH_ID));
    m_run.status = head.GetFieldInt(DPH_STATUS);
    accept();
}

// The search starts at -1, ahead of row 0, and the first selected row gives the key.
int CDepositProcessListDlg::SelectedKey() const {
    int start = -1, key = 0;
    return m_list->GetNextSelectedKey(&start, &key) != 0 ? key : -1;
}

void CDepositProcessListDlg::OnActivated() {
    if (m_run.testMode)
        OnEditRecord();
    else
        OnLoad();
}

void CDepositProcessListDlg::OnEditRecord() {
    const int key = SelectedKey();
    if (key < 0)
        return;
    CRecordEditDlg editor(m_run.head, key, this);
    if (editor.exec() == QDialog::Accepted)
        FillList();
}

void CDepositProcessListDlg::OnSettings() {
    CDepositSettingsDlg dialog(m_run, this);
    // The run holds its own copy of the settings, which would stay old after a save without this
    // load.
    if (dialog.exec() == QDialog::Accepted)
        m_run.settings.depositSettings_load();
}

void CDepositProcessListDlg::OnClose() {
    reject();
}

// ---- main window ----

CMultiStoreDepositDlg::CMultiStoreDepositDlg(char mode, QWidget* parent)
    : QDialog(parent), m_run(std::make_unique<CDepositRun>(mode)) {
    setWindowTitle("Multi-Client Auto Deposit");
    setWindowIcon(res_loadIcon("payroll.ico", 32));
    qor_setResolutionExact(this, 900, 800, 28);
    resize(900, 800);
    session_start("PAY", this, 0x19);
    setWindowTitle(QString::fromStdString(session_windowTitle("PAY", "Multiple Client Auto Deposit")));
    // Queued, so a page can post from inside its own click handler and is refreshed only after
    // that handler has returned.
    connect(this, &CMultiStoreDepositDlg::processChanged, this, &CMultiStoreDepositDlg::OnProcessChanged,
            Qt::QueuedConnection);
    // Has to come before Open; the destructor's CLISAM is its counterpart and runs even when Open
    // failed.
    INTISAM(30, 12, 4);
    if (!m_run->Open()) {
        // From here m_tabs, the pages and m_listTimer stay null, so a caller must test ended()
        // before it runs the window.
        m_ended = true;
        return;
    }
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName("stages");
    m_storePage = new CStoreProcessingPage(*m_run, this);
    m_returnPage = new CStoreReturnPage(*m_run, this);
    m_withdrawalPage = new CStoreWithdrawalPage(*m_run, this);
    m_releasePage = new CPaymentReleasePage(*m_run, this);
    m_paymentReturnPage = new CPaymentReturnPage(*m_run, this);
    // This is the order of the stages, not of the creation above. RebuildTabs stores positions in
    // this list as tab data, so both must change together.
    m_pages = {m_storePage, m_withdrawalPage, m_returnPage, m_releasePage, m_paymentReturnPage};
    for (QWidget* p : m_pages)
        p->hide();
    m_close = new QPushButton("Close", this);
    m_close->setObjectName("close");
    connect(m_close, &QPushButton::clicked, this, &CMultiStoreDepositDlg::OnClose);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // While the tabs are being rebuilt a new tab can become current before its page number is
        // set, and the wrong page would show.
        if (m_rebuilding)
            return;
        for (QWidget* p : m_pages)
            p->hide();
        if (index >= 0)
            m_pages[static_cast<size_t>(m_tabs->tabBar()->tabData(index).toInt())]->show();
    });
    LayoutControls();
    m_run->settings.depositSettings_load();
    // Starts without a process, so no tab shows until the list has been answered.
    m_run->status = -1;
    RefreshPages(true);
    if (!m_run->LockInUse()) {
        msg_box("Another user is processing MultiClient Auto Deposit", "In Use");
        m_ended = true;
        return;
    }
    m_listTimer = new QTimer(this);
    m_listTimer->setSingleShot(true);
    connect(m_listTimer, &QTimer::timeout, this, [this] {
        // The list comes up over the window once it is on the screen.
        if (!isVisible()) {
            m_listTimer->start(100);
            return;
        }
        // Calls done() because reject() is overridden to return to the list, and the window could
        // then never close.
        if (!ShowProcessList())
            done(QDialog::Rejected);
    });
    m_listTimer->start(100);
}

// The run is closed while the kit is still up. The pages are child widgets, deleted by the base
// class after m_run is gone, so their destructors must not use the run.
CMultiStoreDepositDlg::~CMultiStoreDepositDlg() {
    if (m_run)
        m_run->Close();
    // Ending the kit also lets go of the in-use lock.
    CLISAM();
}

// Places the bar and gives all pages the same area below it, as only one is shown at a time.
// Without tabs, after a failed Open, there is nothing to place.
void CMultiStoreDepositDlg::LayoutControls() {
    if (!m_tabs)
        return;
    const int w = width(), h = height();
    m_tabs->setGeometry(5, 5, w - 10, 30);
    for (QWidget* p : m_pages)
        p->setGeometry(5, 40, w - 10, h - 90);
    m_close->setGeometry((w - 120) / 2, h - 40, 120, 24);
}

void CMultiStoreDepositDlg::resizeEvent(QResizeEvent*) {
    LayoutControls();
}

std::vector<std::string> CMultiStoreDepositDlg::TabTitles() const {
    std::vector<std::string> titles;
    for (int i = 0; m_tabs && i < m_tabs->count(); ++i)
        titles.push_back(m_tabs->tabText(i).toStdString());
    return titles;
}

// Builds the tabs from the run's status and opens the last one, the furthest stage reached. Status
// -1 gives none, 0 gives one, 3 gives three, 4 and 5 give four, and 6 gives five.
void CMultiStoreDepositDlg::RebuildTabs() {
    m_rebuilding = true;
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    const int s = m_run->status;
    const bool ap = m_run->payables();
    struct Tab {
        const char* title;
        bool present;
    };
    const Tab tabs[] = {{"1 - Store Processing", s >= 0},
                        {"2 - Store Withdrawal", s > 0},
                        {"3 - Store Return", s > 2},
                        {ap ? "4 - Vendor Payment" : "4 - Employee Deposit", s > 3},
                        {ap ? "5 - Vendor Return" : "5 - Employee Return", s > 5}};
    for (int i = 0; i < 5; ++i) {
        if (!tabs[i].present)
            continue;
        // A tab holds no page of its own: the pages lie below the bar, the chosen one shown.
        const int at = m_tabs->addTab(new QWidget, tabs[i].title);
        m_tabs->tabBar()->setTabData(at, i);
    }
    m_rebuilding = false;
    for (QWidget* p : m_pages)
        p->hide();
    m_tabs->setVisible(m_tabs->count() > 0);
    if (m_tabs->count() > 0) {
        m_tabs->setCurrentIndex(m_tabs->count() - 1);
        // With a single tab index 0 is already current, so setCurrentIndex sends no signal and the
        // page has to be shown here.
        m_pages[static_cast<size_t>(m_tabs->tabBar()->tabData(m_tabs->count() - 1).toInt())]->show();
    }
}

void CMultiStoreDepositDlg::RefreshPages(bool rebuildTabs) {
    m_storePage->Refresh();
    m_withdrawalPage->Refresh();
    m_returnPage->Refresh();
    m_releasePage->Refresh();
    m_paymentReturnPage->Refresh();
    if (rebuildTabs)
        RebuildTabs();
}

void CMultiStoreDepositDlg::OnProcessChanged(int wparam) {
    RefreshPages(wparam != -1);
}

bool CMultiStoreDepositDlg::ShowProcessList() {
    CDepositProcessListDlg list(*m_run, this);
    if (list.exec() != QDialog::Accepted)
        return false;
    RefreshPages(true);
    // The store page's Refresh doesn't read rows, so its list must be filled separately for the
    // chosen process.
    m_storePage->FillList();
    return true;
}

// Leaves the process and returns to the list instead of closing the window. With a bank
// connection, statuses 2 and 5 ask first, and any answer but Yes, choice 0, keeps the process
// open.
void CMultiStoreDepositDlg::OnClose() {
    if (m_run->settings.bankConnection && (m_run->status == 2 || m_run->status == 5) &&
        msg_choose("Warning: Bank file not submitted\n\nAre you sure you want to close ?", "Not Submitted",
                   {"Yes", "No"}, 1) != 0)
        return;
    m_run->status = -1;
    RefreshPages(true);
    // There is no timer if the constructor ended early.
    if (m_listTimer)
        m_listTimer->start(100);
}

// Qt sends Escape and the title bar's close button here too, so they also lead back to the list.
// The window stays visible, and Qt then drops the close request.
void CMultiStoreDepositDlg::reject() {
    OnClose();
}
