/*
 * Runs the main window of the deposit program: it lists the unsubmitted batch entries with a
 * summary and starts generation, undo, reports and the support deletion. The constructor builds
 * the widgets, starts the session and then opens the client's files through m_files; if that
 * fails, m_ended is set and the list stays empty. Handlers that work on the batch return at once
 * unless the files are open. Questions to the user go through the replaceable callables m_ask,
 * m_askUndo and m_reportsRunner. Closing the window passes through CloseProgram, which releases
 * the files before the dialog ends.
 */
#include "autodepositdlg.h"

#include "ansitext.h"
#include "cpa005writer.h"
#include "datapath.h"
#include "datetext.h"
#include "deposithistory.h"
#include "depositbatch.h"
#include "depositreportsdlg.h"
#include "depositsubmission.h"
#include "depositundo.h"
#include "generatesubmissiondlg.h"
#include "msgseam.h"
#include "qorcommon.h"
#include "reportctrl.h"
#include "session.h"
#include "sessionenvironment.h"
#include "text.h"
#include "undogenerationdlg.h"
#include "windowhelpers.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <cstdlib>

namespace {

constexpr const char* kTitle = "Save Bank Submission File";
constexpr const char* kFilter = "Bank Submission files (*.adep)|*.adep||";

void addColumn(CReportCtrl* list, const char* title, int type, int width) {
    CReportColumnDef c;
    c.title = title;
    c.type = type;
    c.width = width;
    list->AddColumn(c);
}

} // namespace

CAutoDepositDlg::CAutoDepositDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Auto Deposit Menu");
    setFont(QFont("Arial", 11));
    auto* listGroup = new QGroupBox("Unsubmitted Entries", this);
    m_list = new CReportCtrl(listGroup);
    m_list->setFont(QFont("Courier New", 11));
    // Several rows can be selected at once, which OnDeleteSelected relies on when it collects its
    // keys.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->SetGridLines(true);
    // The order of the columns is a contract: FillList writes the cells by index, and
    // OnDeleteSelected reads the employee from column 0 and the deposit number from column 3.
    addColumn(m_list, "Emp", 'A', 5);
    // Wide enough for the texts as this platform's fonts draw them.
    addColumn(m_list, "Name", '@', 22);
    addColumn(m_list, "Pay Date", 'G', 10);
    addColumn(m_list, "Deposit #", '@', 10);
    addColumn(m_list, "Amount", '@', 13);
    m_list->SetColumnAlignment(3, Qt::AlignRight);
    m_list->SetColumnAlignment(4, Qt::AlignRight);
    auto* summaryGroup = new QGroupBox("Summary", this);
    m_summary = new QLabel(summaryGroup);
    m_summary->setFont(QFont("Courier New", 11));
    m_summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_generate = new QPushButton("Generate Submission", this);
    m_undo = new QPushButton("Undo Submission", this);
    m_reports = new QPushButton("Reports", this);
    m_close = new QPushButton("Close", this);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { OfferListMenu(at); });

    listGroup->setGeometry(10, 8, 640, 300);
    m_list->setGeometry(10, 24, 620, 266);
    summaryGroup->setGeometry(10, 316, 380, 116);
    m_summary->setGeometry(10, 22, 360, 88);
    m_generate->setGeometry(470, 322, 180, 28);
    m_undo->setGeometry(470, 356, 180, 28);
    m_reports->setGeometry(470, 390, 180, 28);
    m_close->setGeometry(470, 440, 180, 28);
    setFixedSize(660, 480);
    connect(m_generate, &QPushButton::clicked, this, &CAutoDepositDlg::OnGenerate);
    connect(m_close, &QPushButton::clicked, this, &CAutoDepositDlg::CloseProgram);
    connect(m_undo, &QPushButton::clicked, this, &CAutoDepositDlg::OnUndo);
    connect(m_reports, &QPushButton::clicked, this, &CAutoDepositDlg::OnReports);

    // The default askers read m_files when they are called, not here, so they see the head-office
    // mode that Open sets further down. On cancel they return false and leave date and number
    // untouched.
    m_ask = [this](int entries, std::string& date, int& number) {
        CGenerateSubmissionDlg dialog(entries, m_files.HeadOffice(), this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        date = dialog.Date();
        number = dialog.Number();
        return true;
    };

    m_askUndo = [this](std::string& date, int& number) {
        CUndoGenerationDlg dialog(m_files.HeadOffice(), this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        date = dialog.Date();
        number = dialog.Number();
        return true;
    };
    m_reportsRunner = [this] {
        CDepositReportsDlg dialog(this);
        dialog.exec();
    };

    // The session has to start before the files open, because CBankLinkFiles::Open takes its paths
    // and the client from g_session.
    session_start("PAY", this, StartIcon);
    setWindowTitle(ui_fromAnsi(session_windowTitle("PAY", "Bank Submission")));
    date_setToday();
    if (!m_files.Open()) {
        // The constructor can't return a result, so the failure is kept for ended(). The window
        // exists but holds no rows.
        m_ended = true;
        return;
    }
    FillList();
    if (m_files.TestMode())
        msg_box("Note : You are set in Testing Mode, the Bank file will be generated with a Test flag", "Testing");
}

CAutoDepositDlg::~CAutoDepositDlg() {
    // Does nothing after CloseProgram, since Close returns at once when the files are no longer
    // open.
    m_files.Close();
}

// Builds a fresh writer for each call, so the ID follows the settings file as it stands now. The
// test flag is set from m_files, the settings are read and the single-client profile is applied
// before the number is asked for. A number such as "0042" is shown as "42".
std::string CAutoDepositDlg::SubmissionId() {
    CCpa005Writer writer;
    writer.testFlag = m_files.TestMode() ? 1 : 0;
    const std::string settings = db_makeFileName("paydepinfo.");
    writer.ReadSettings(settings.c_str());
    writer.SetSingleClientProfile();
    const std::string number = writer.SingleClientCreationNumber(false);
    return text_skipLeadingZeros(number.c_str());
}

// Rebuilds the list and the summary from the batch instead of patching rows, so it can be called
// after any change. With the files closed it leaves the window as it is.
void CAutoDepositDlg::FillList() {
    if (!m_files.IsOpen())
        return;
    while (m_list->GetRowCount() > 0)
        m_list->DeleteRow(0, false);
    double total = 0.0;
    const std::vector<DepositListRow> rows = depositBatch_listRows(&total);
    for (const DepositListRow& row : rows) {
        const int at = m_list->InsertRow(m_list->GetRowCount(), row.employee.c_str());
        m_list->SetCellText(at, 1, row.name.c_str());
        m_list->SetCellText(at, 2, row.payDate.c_str());
        m_list->SetCellText(at, 3, row.depositNumber.c_str());
        m_list->SetCellText(at, 4, row.amount.c_str());
        // The tag ties the row to its record number in the batch, which differs from the row index
        // once deleted or submitted records are skipped.
        m_list->SetRowTag(at, row.slot);
    }
    m_summary->setText(ui_fromAnsi(depositBatch_summaryText(total, SubmissionId(), static_cast<int>(rows.size()),
                                                            depositHistory_count())));
}

void CAutoDepositDlg::OnGenerate() {
    if (!m_files.IsOpen())
        return;
    // Stops a client without head-office mode when bit 2 of the session state is set and no remote
    // queue is named. This comes before the user is asked for anything.
    if (!m_files.HeadOffice() && (g_session.sessionState & 2) && g_session.remoteQueue.empty()) {
        msg_box("This functionality requires QOR Wispgate, please contact your administrator", "QOR Local Resources");
        return;
    }
    // The entries are counted afresh from the batch, not from the rows on screen, and an empty
    // batch ends here before the date is asked for.
    const int entries = static_cast<int>(depositBatch_entries(true).size());
    if (entries == 0) {
        msg_box("There are no batch entries to Submit", "No Entries");
        return;
    }
    std::string date;
    // The number the asker starts from; the default dialog overwrites it on acceptance.
    int number = 1;
    if (!m_ask || !m_ask(entries, date, number))
        return;
    CDepositSubmission submission(m_files);
    // The save dialog is handed in as a callback, so Generate decides when to ask and which file
    // name to propose.
    const bool done = submission.Generate(date, number, [this](const std::string& proposed) {
        return std::string(file_saveDialog(proposed.c_str(), "adep", kTitle, kFilter, this));
    });
    if (done)
        msg_box("Generation Complete, Press <OK> to Continue", "Complete");
    // Refilled whether or not the generation finished, so the list shows the state the batch is
    // really in.
    FillList();
}

void CAutoDepositDlg::OnUndo() {
    if (!m_files.IsOpen())
        return;
    // The asker is passed on to Run, which puts the question itself. The list is refilled only
    // when Run reports success.
    CDepositUndo undo(m_files);
    undo.status = [](const char* text) { _messagewindow_settext(text); };
    if (undo.Run(m_askUndo))
        FillList();
}

void CAutoDepositDlg::OnReports() {
    if (m_files.IsOpen() && m_reportsRunner)
        m_reportsRunner();
}

// Builds the menu on each right click. A point with a negative x skips showing it but still
// returns true, so a caller can test whether the menu is offered without blocking in exec.
bool CAutoDepositDlg::OfferListMenu(const QPoint& at) {
    if (!session_isInternalAccount())
        return false;
    QMenu menu("List", this);
    QAction* remove = menu.addAction("Delete");
    connect(remove, &QAction::triggered, this, &CAutoDepositDlg::OnDeleteSelected);
    // The point is relative to the list's viewport, and exec needs screen coordinates.
    if (at.x() >= 0)
        menu.exec(m_list->viewport()->mapToGlobal(at));
    return true;
}

// Checks the account again although the menu already did, because this method is public and can be
// called without the menu.
void CAutoDepositDlg::OnDeleteSelected() {
    if (!m_files.IsOpen() || !session_isInternalAccount())
        return;
    std::vector<DepositRowKey> rows;
    // Bit 0x02 of the row state counts as selected. The deposit number is read back from its
    // padded cell text: atol skips the blanks, so "    123" gives 123.
    for (int r = 0; r < m_list->GetRowCount(); ++r)
        if (m_list->GetRowState(r) & 0x02)
            rows.push_back({m_list->GetItemText(r, 0), std::atol(m_list->GetItemText(r, 3).c_str())});
    if (rows.empty())
        return;
    // The result is the index of the chosen answer: 0 is "Yes", and anything else leaves the batch
    // alone.
    if (msg_choose("Delete selected lines ?", "QOR Only", {"Yes", "No"}, 1) != 0)
        return;
    if (!depositBatch_deleteEntries(rows))
        msg_box("The lines could not be deleted; nothing was changed", "QOR Only");
    FillList();
}

// Calls QDialog::reject by its qualified name. A plain reject() would reach the override below,
// which calls this method again without end.
void CAutoDepositDlg::CloseProgram() {
    m_files.Close();
    QDialog::reject();
}

// Qt sends Escape and the window's close button here, so those ways out close the files just as
// the Close button does.
void CAutoDepositDlg::reject() {
    CloseProgram();
}
