/*
 * Shows the bank submission and bank return stages of a process as dialog pages. CSubmissionPage
 * serves both store withdrawals and deposits; one flag selects its labels, stages and header
 * fields. Refresh derives what can be edited or pressed from the run's status and the header
 * record, so it has to run again after either changes. Creating and uploading are left to the
 * submission functions, while submission_save copies the finished file and may move the process
 * on, after which the owner dialog is told. CPaymentReturnPage shows the counts and the report
 * left by a processed return file.
 */
#include "submissionpages.h"

#include "input.h"
#include "localqueue.h"
#include "msgseam.h"
#include "multistoredepositdlg.h"
#include "privatefile.h"
#include "qorcommon.h"
#include "sessionenvironment.h"
#include "submissions.h"
#include "syswait.h"
#include "windowhelpers.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <cerrno>
#include <cstdio>

namespace {

constexpr int kButtonWidth = 160;
constexpr int kButtonHeight = 26;

std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::string inFolder(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

QLabel* makeText(QWidget* parent) {
    auto* text = new QLabel(parent);
    text->setObjectName("statusText");
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return text;
}

} // namespace

// Refuses only when bit 2 of sessionState is set and the remote queue is empty; either condition
// alone lets the caller go on.
bool localResources_check() {
    if ((g_session.sessionState & 2) && g_session.remoteQueue.empty()) {
        msg_box("This functionality requires QOR Wispgate, please contact your administrator", "QOR Local Resources");
        return false;
    }
    return true;
}

// True means that the process status was moved on, not merely that a file was saved: with a bank
// connection a successful save still returns false. OnSave tells the owner dialog only on true.
bool submission_save(CDepositRun& run, bool deposit, QWidget* owner) {
    if (!localResources_check())
        return false;
    const std::string name =
        submission_findHeader(run) ? trimmed(run.head.GetField(deposit ? DPH_DEPOSIT_FILENAME : DPH_WITHDRAWAL_FILENAME))
                                   : std::string();
    if (name.empty()) {
        msg_box(deposit ? "Deposit file not found" : "Withdrawal file not found");
        return false;
    }
    const char* title = deposit ? "Save Bank Deposit File" : "Save Bank Withdrawal File";
    const char* filter = deposit ? "Bank Deposit Submission files (*.submit)|*.submit||"
                                 : "Bank Withdrawal Submission files (*.submit)|*.submit||";
    const std::string target = file_saveDialog(name.c_str(), "submit", title, filter, owner);
    if (target.empty())
        return false;
    const std::string source = inFolder(submission_archiveFolder(), name);
    // Cleared so that the message below does not show an error number left by an earlier call.
    errno = 0;
    if (!private_copyFile(source, target, 0600)) {
        char text[1200];
        std::snprintf(text, sizeof text, "Could not save file, error %d.  Check permissions on destination\n\nFrom: %s\nTo  : %s",
                      errno, source.c_str(), target.c_str());
        msg_box(text);
        return false;
    }
    if (!g_session.remoteQueue.empty()) {
        localq_requestFileSave(name.c_str(), "submit",
                               deposit ? "Save Bank Deposit Submission File" : "Save Bank Withdrawal Submission File",
                               filter);
        sys_waitSeconds(3);
    }
    _messagewindow_showTimed(2, "%s", "Submission File Saved");
    // With a bank connection the upload moves the process on; a saved copy is only a copy.
    if (run.settings.bankConnection)
        return false;
    const int status = deposit ? DepositSubmitted : DepositWithdrawalSubmitted;
    // The header is looked up again so that the status goes into this run's record. run.status
    // follows only after the write has succeeded, which keeps it in step with the record.
    if (!submission_findHeader(run) || !run.head.processHeader_setStatus(status))
        return false;
    run.status = status;
    return true;
}

// ---- submission pages ----

CSubmissionPage::CSubmissionPage(CDepositRun& run, CMultiStoreDepositDlg* owner, bool deposit)
    : QWidget(owner), m_run(run), m_owner(owner), m_deposit(deposit) {
    // The widgets get this page as parent, so Qt deletes them with it. The order of the add calls
    // below is the order of the rows on the page, and the count inputs are made for deposits only.
    m_group = new QGroupBox(deposit ? (run.payables() ? "Vendor Payment" : "Employee Deposit") : "Store Withdrawal",
                            this);
    m_text = makeText(this);
    if (deposit) {
        m_approved = AddCount("Stores Approved", 1035);
        m_rejected = AddCount("Stores Rejected", 1036);
        m_cycle = AddDate("Cycle Date", 1030);
        m_payment = AddDate("Deposit Payment Date", 1031);
        m_submission = AddDate("Deposit Submission Date", 1032);
        m_payment->SetInfoTip("Payment Date", "Date that payment is to be deposit to Employee", 1031);
    } else {
        m_cycle = AddDate("Creation Date", 1007);
        m_payment = AddDate("Payment Withdrawal Date", 1010);
        m_submission = AddDate("Withdrawal Submission Date", 1008);
        m_payment->SetInfoTip("Payment Date", "Date that payment is to be withdrawn from Store's bank", 1010);
    }
    m_submission->SetInfoTip("Submission Date", "Date that file will be submitted to Bank", deposit ? 1032 : 1008);
    // Shown only: the stages before and after keep these.
    m_cycle->EnableInput(0);
    m_create = new QPushButton("Create Submission", this);
    m_create->setObjectName("create");
    m_save = new QPushButton("Save Submission File...", this);
    m_save->setObjectName("save");
    m_submit = new QPushButton("Submit to Bank", this);
    m_submit->setObjectName("submit");
    connect(m_create, &QPushButton::clicked, this, &CSubmissionPage::OnCreate);
    connect(m_save, &QPushButton::clicked, this, &CSubmissionPage::OnSave);
    connect(m_submit, &QPushButton::clicked, this, &CSubmissionPage::OnSubmit);
}

// The identifier becomes the object name. The row is appended to m_rows, from which resizeEvent
// takes its place and PlaceButtons the height to keep free.
CQOR_Input* CSubmissionPage::AddDate(const char* label, int identifier) {
    auto* in = new CQOR_Input(this);
    in->SetFormat('G', 8, 0);
    in->setObjectName(QString::number(identifier));
    m_rows.emplace_back(new QLabel(label, this), in);
    return in;
}

CQOR_Input* CSubmissionPage::AddCount(const char* label, int identifier) {
    auto* in = new CQOR_Input(this);
    in->SetFormat('B', 5, 0);
    in->setObjectName(QString::number(identifier));
    in->setReadOnly(true);
    m_rows.emplace_back(new QLabel(label, this), in);
    return in;
}

// Rows start at 140 and stand 34 apart, so the five rows of a deposit are at 140, 174, 208, 242
// and 276. MoveCompanions comes after setGeometry so that it works from the input's new position.
void CSubmissionPage::resizeEvent(QResizeEvent*) {
    const int w = width();
    m_group->setGeometry(10, 10, w - 20, 110);
    m_text->setGeometry(25, 32, w - 50, 82);
    int y = 140;
    for (auto& [label, input] : m_rows) {
        label->setGeometry(60, y, 200, 24);
        input->setGeometry(270, y, 110, 24);
        input->MoveCompanions();
        y += 34;
    }
    PlaceButtons();
}

void CSubmissionPage::PlaceButtons() {
    // "Create Submission" and the one file button shown, centred as a pair.
    const int y = 150 + 34 * static_cast<int>(m_rows.size());
    // At a width of 600 the pair runs from 135 to 465, leaving 135 on either side.
    const int left = (width() - 2 * kButtonWidth - 10) / 2;
    m_create->setGeometry(left, y, kButtonWidth, kButtonHeight);
    // Save and submit share one place, which works because Refresh shows just one of them.
    m_save->setGeometry(left + kButtonWidth + 10, y, kButtonWidth, kButtonHeight);
    m_submit->setGeometry(left + kButtonWidth + 10, y, kButtonWidth, kButtonHeight);
}

void CSubmissionPage::Refresh() {
    const int editable = m_deposit ? DepositWithdrawalReturned : DepositStoresSignedOff;
    // Relies on the generated stage directly following the editable one in the status numbers, for
    // withdrawals and deposits alike.
    const int generated = editable + 1;
    const bool test = m_run.testMode;
    // Test mode opens the payment date and creation at any stage. The submission date can be
    // edited in test mode only.
    const bool datesOpen = m_run.status == editable || test;
    m_payment->EnableInput(datesOpen ? 1 : 0);
    m_submission->EnableInput(datesOpen && test ? 1 : 0);
    m_create->setEnabled(datesOpen);
    const bool connected = m_run.settings.bankConnection;
    m_save->setVisible(!connected);
    m_submit->setVisible(connected);
    // Needs the exact stage, so the file buttons close again once the status moves on; test mode
    // does not open them.
    m_save->setEnabled(m_run.status == generated);
    m_submit->setEnabled(m_run.status == generated && connected);

    // These values stand when no header is found: the run's start date, with payment and
    // submission empty.
    SubmissionDates stored{m_run.startDate, "", ""};
    int approved = 0, rejected = 0;
    if (submission_findHeader(m_run)) {
        CDepositProcessHeaderFile& head = m_run.head;
        stored.creation = trimmed(head.GetField(DPH_START_DATE));
        stored.payment = trimmed(head.GetField(m_deposit ? DPH_DEPOSIT_PAYMENT : DPH_WITHDRAWAL_PAYMENT));
        stored.submission = trimmed(head.GetField(m_deposit ? DPH_DEPOSIT_SUBMISSION : DPH_WITHDRAWAL_SUBMISSION));
        // The counts on the deposit page are the stores' withdrawal results; the deposit counts
        // belong to CPaymentReturnPage.
        approved = head.GetFieldInt(DPH_WITHDRAWAL_APPROVED);
        rejected = head.GetFieldInt(DPH_WITHDRAWAL_REJECTED);
    }
    const SubmissionDates shown = submission_shownDates(stored);
    m_cycle->SetValue(shown.creation);
    m_payment->SetValue(shown.payment);
    m_submission->SetValue(shown.submission);
    if (m_deposit) {
        m_approved->SetValueInt(approved);
        m_rejected->SetValueInt(rejected);
    }
    m_text->setText(QString::fromStdString(submission_statusText(m_run, m_deposit)));
    PlaceButtons();
}

// Takes the dates as they stand on the page, not those stored in the header. The closing Refresh
// reads status and header again, so the page shows the outcome whether or not creation succeeded.
void CSubmissionPage::OnCreate() {
    const SubmissionDates dates{m_cycle->GetValueStr(), m_payment->GetValueStr(), m_submission->GetValueStr()};
    // Blocks a second click while the deposit is being created; Refresh sets the button again from
    // the status.
    if (m_deposit)
        m_create->setEnabled(false);
    if (m_deposit)
        submission_createDeposit(m_run, dates);
    else
        submission_createWithdrawal(m_run, dates);
    Refresh();
}

void CSubmissionPage::OnSave() {
    if (submission_save(m_run, m_deposit, this))
        m_owner->PostProcessChanged(0);
}

// The button is disabled so that a second click cannot start another upload. After a failure it is
// enabled for a new try; after a success it is left disabled until a Refresh sets it from the
// status.
void CSubmissionPage::OnSubmit() {
    m_submit->setEnabled(false);
    if (submission_upload(m_run, m_deposit)) {
        m_owner->PostProcessChanged(0);
        return;
    }
    m_submit->setEnabled(true);
}

// ---- payment return page ----

CPaymentReturnPage::CPaymentReturnPage(CDepositRun& run, CMultiStoreDepositDlg* owner) : QWidget(owner), m_run(run) {
    m_group = new QGroupBox(run.payables() ? "Vendor Payment - Bank Return" : "Employee Deposit - Bank Return", this);
    m_text = makeText(this);
    m_approvedLabel = new QLabel("Deposits Approved", this);
    m_rejectedLabel = new QLabel("Deposits Rejected", this);
    m_approved = new CQOR_Input(this);
    m_rejected = new CQOR_Input(this);
    m_approved->setObjectName("1081");
    m_rejected->setObjectName("1082");
    for (CQOR_Input* in : {m_approved, m_rejected}) {
        in->SetFormat('B', 5, 0);
        in->setReadOnly(true);
    }
    m_report = new QPushButton("View Report", this);
    m_report->setObjectName("viewReport");
    connect(m_report, &QPushButton::clicked, this, &CPaymentReturnPage::OnViewReport);
}

// The same spacing as a submission page with two rows, which puts the button at 150 + 2 * 34 =
// 218.
void CPaymentReturnPage::resizeEvent(QResizeEvent*) {
    const int w = width();
    m_group->setGeometry(10, 10, w - 20, 110);
    m_text->setGeometry(25, 32, w - 50, 82);
    m_approvedLabel->setGeometry(60, 140, 200, 24);
    m_approved->setGeometry(270, 140, 110, 24);
    m_rejectedLabel->setGeometry(60, 174, 200, 24);
    m_rejected->setGeometry(270, 174, 110, 24);
    m_report->setGeometry((w - kButtonWidth) / 2, 218, kButtonWidth, kButtonHeight);
}

// Shows the deposit counts that returnTally_apply stores in the header; without a header both are
// 0.
void CPaymentReturnPage::Refresh() {
    int approved = 0, rejected = 0;
    if (submission_findHeader(m_run)) {
        approved = m_run.head.GetFieldInt(DPH_DEPOSIT_APPROVED);
        rejected = m_run.head.GetFieldInt(DPH_DEPOSIT_REJECTED);
    }
    m_approved->SetValueInt(approved);
    m_rejected->SetValueInt(rejected);
    // Opens only past DepositSubmitted, the stage that processing the deposit return file moves
    // the header beyond.
    m_report->setEnabled(m_run.status > DepositSubmitted);
    const std::string what = m_run.payables() ? "Payment" : "Payroll";
    std::string text;
    // Before DepositSubmitted neither branch applies and the text stays empty.
    if (m_run.status == DepositSubmitted)
        text = "Normally two days after submission the bank will have\n"
               "a return file you can save to your computer from their site.\n\n"
               "Process Return file using \"Bank Returns\" to complete this " +
               what;
    else if (m_run.status > DepositSubmitted)
        text = "Return file has been processed \n" + what + " is now complete";
    m_text->setText(QString::fromStdString(text));
}

void CPaymentReturnPage::OnViewReport() {
    submission_viewReturnReport(m_run);
}
