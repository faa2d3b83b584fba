/*
 * Shows bank return files in two lists, those waiting in the pending folder and those in the
 * archive folder, and lets the user view, fetch and process them. Files reach the pending list by
 * a bank check or by an import from disk, depending on the connection setting. Both lists are read
 * from their folders again after a run that was neither cancelled nor stopped. The dialog
 * remembers whether a file was processed and reports that through its result when it closes.
 */
#include "bankreturnsdlg.h"

#include "filetext.h"
#include "localqueue.h"
#include "msgseam.h"
#include "privatefile.h"
#include "reportctrl.h"
#include "returnfiles.h"
#include "submissionpages.h"
#include "submissions.h"
#include "windowhelpers.h"

#include <QLabel>
#include <QPushButton>

#include <sys/stat.h>

#include <algorithm>

namespace {

// Both lists share this layout and differ in the object name and the title of the time column.
// Column 0 must stay the file name, because SelectedName reads it to build the path.
CReportCtrl* makeList(QWidget* parent, const char* name, const char* timeTitle) {
    auto* list = new CReportCtrl(parent);
    list->setObjectName(name);
    list->SetRowHeight(22);
    list->SetGridLines(true);
    list->SetAlternateRowColor(true, 0xF7F7F7);
    for (auto [title, width] : {std::pair<const char*, int>{"Name", 24}, {timeTitle, 18}}) {
        CReportColumnDef c;
        c.title = title;
        c.type = '@';
        c.width = width;
        list->AddColumn(c);
    }
    return list;
}

// Replaces the whole content, so an earlier selection is not carried over. The rows come by value
// because sorting changes their order.
void fill(CReportCtrl* list, std::vector<ReturnFileRow> rows, bool newestFirst) {
    list->DeleteRows(RPT_ALL);
    if (newestFirst)
        std::stable_sort(rows.begin(), rows.end(),
                         [](const ReturnFileRow& a, const ReturnFileRow& b) { return a.modified > b.modified; });
    for (const ReturnFileRow& row : rows) {
        const int r = list->InsertRow(list->GetRowCount(), row.name.c_str());
        list->SetCellText(r, 1, row.time.c_str());
    }
}

} // namespace

bool returnFile_import(const std::string& source, const std::string& pendingFolder) {
    // The part after the last slash is the file name. With no slash rfind gives npos, and npos + 1
    // wraps to 0, so the whole source is taken as the name.
    return private_copyFile(source, pendingFolder + "/" + source.substr(source.rfind('/') + 1), file_newFileMode());
}

CBankReturnsDlg::CBankReturnsDlg(CDepositRun& run, QWidget* parent) : QDialog(parent), m_run(run) {
    setWindowTitle("Banking Return Files");
    resize(640, 560);
    auto* pendingTitle = new QLabel("Bank Return Files - Pending Processing", this);
    pendingTitle->setGeometry(10, 8, 400, 20);
    m_pending = makeList(this, "pending", "Date");
    m_pending->setGeometry(10, 30, 480, 220);
    auto* historyTitle = new QLabel("Return Files - History", this);
    historyTitle->setGeometry(10, 268, 400, 20);
    m_history = makeList(this, "history", "Processed");
    m_history->setGeometry(10, 290, 480, 220);
    m_import = new QPushButton("Import", this);
    m_import->setObjectName("import");
    m_viewPending = new QPushButton("View", this);
    m_viewPending->setObjectName("viewPending");
    m_process = new QPushButton("Process", this);
    m_process->setObjectName("process");
    m_viewHistory = new QPushButton("View", this);
    m_viewHistory->setObjectName("viewHistory");
    m_check = new QPushButton("Check Bank", this);
    m_check->setObjectName("checkBank");
    m_close = new QPushButton("Close", this);
    m_close->setObjectName("close");
    m_import->setGeometry(505, 30, 120, 26);
    m_viewPending->setGeometry(505, 66, 120, 26);
    m_process->setGeometry(505, 102, 120, 26);
    m_check->setGeometry(505, 224, 120, 26);
    m_viewHistory->setGeometry(505, 290, 120, 26);
    m_close->setGeometry(505, 524, 120, 26);
    connect(m_import, &QPushButton::clicked, this, &CBankReturnsDlg::OnImport);
    connect(m_viewPending, &QPushButton::clicked, this, &CBankReturnsDlg::OnViewPending);
    connect(m_process, &QPushButton::clicked, this, &CBankReturnsDlg::OnProcess);
    connect(m_viewHistory, &QPushButton::clicked, this, &CBankReturnsDlg::OnViewHistory);
    connect(m_check, &QPushButton::clicked, this, &CBankReturnsDlg::OnCheckBank);
    connect(m_close, &QPushButton::clicked, this, &CBankReturnsDlg::OnClose);
    FillPending();
    FillHistory();
    // The two ways in exclude each other: with a bank connection files come through Check Bank,
    // without one through Import.
    m_import->setEnabled(!run.settings.bankConnection);
    m_check->setEnabled(run.settings.bankConnection);
}

// Takes the first selected row, or the current row when none is selected. With neither, the result
// is empty, and the callers take that as nothing to do.
std::string CBankReturnsDlg::SelectedName(const CReportCtrl* list) {
    int row = list->FindNextRow(RPT_SELECTED, -1);
    if (row < 0)
        row = list->currentIndex().row();
    return list->IsValidRow(row) ? list->GetItemText(row, 0) : std::string();
}

void CBankReturnsDlg::FillPending() {
    fill(m_pending, returnFiles_list(submission_pendingFolder()), false);
}

void CBankReturnsDlg::FillHistory() {
    fill(m_history, returnFiles_list(submission_archiveFolder()), true);
}

void CBankReturnsDlg::OnCheckBank() {
    // Disabled while the check runs. It is enabled again only when no connection was made, so
    // after a check that did connect it stays off in this dialog.
    m_check->setEnabled(false);
    const BankCheckResult result = returnFiles_checkBank(m_run);
    if (!result.connected) {
        m_check->setEnabled(true);
        return;
    }
    if (result.downloaded)
        FillPending();
}

void CBankReturnsDlg::OnImport() {
    if (!localResources_check())
        return;
    std::string chosenName;
    const std::string source = file_openDialog(chosenName, "", "Bank Return Files",
                                               "Bank Return File |*.*|All Files (*.*)|*.*||", this);
    if (source.empty())
        return;
    const std::string pending = submission_pendingFolder();
    ::mkdir(pending.c_str(), 0777);
    const std::string name = source.substr(source.rfind('/') + 1);
    struct stat st {};
    // The question comes only if a file of that name is already pending. Only answer 0, "Yes",
    // goes on; other answers leave the pending file as it is.
    if (::stat((pending + "/" + name).c_str(), &st) == 0 &&
        msg_choose("This import file already exists, overwrite ?", "Already Exists", {"Yes", "No"}, 1) != 0)
        return;
    if (!returnFile_import(source, pending)) {
        msg_box("Could not import " + source, "Bank Return Files");
        return;
    }
    FillPending();
}

void CBankReturnsDlg::OnViewPending() {
    const std::string name = SelectedName(m_pending);
    if (!name.empty())
        returnFile_view(m_run, submission_pendingFolder() + "/" + name);
}

void CBankReturnsDlg::OnViewHistory() {
    const std::string name = SelectedName(m_history);
    if (!name.empty())
        returnFile_view(m_run, submission_archiveFolder() + "/" + name);
}

// A result can be stopped, cancelled or finished, and a finished one may still list payments that
// were cut short. Those are named one per line, so that the user can ask the bank for them.
void CBankReturnsDlg::OnProcess() {
    const std::string name = SelectedName(m_pending);
    if (name.empty())
        return;
    // Keeps a second click from starting the same file again while the first run is still going.
    m_process->setEnabled(false);
    const ReturnProcessResult result = returnFile_processPending(m_run, name);
    if (result.stopped)
        msg_box("The return file could not be processed, nothing was changed\n\n" + name, "Bank Return Files");
    if (!result.stopped && !result.lost.empty()) {
        std::string list;
        for (const std::string& lost : result.lost)
            list += "\n - " + lost;
        msg_box("The return file " + name + " holds payments cut short, which were not processed:\n" + list +
                    "\n\nAsk the bank for the file again.",
                "Bank Return Files");
    }
    if (!result.cancelled && !result.stopped) {
        FillPending();
        FillHistory();
        // Once true it stays true, so a later file that changes nothing does not hide an earlier
        // success from the caller.
        m_processed = m_processed || result.processed;
    }
    m_process->setEnabled(true);
}

// Accepted means that at least one file was processed while the dialog was open, not that the user
// agreed to something.
void CBankReturnsDlg::OnClose() {
    done(m_processed ? QDialog::Accepted : QDialog::Rejected);
}

// Escape and the window's close box arrive here, so they give the same result as Close. OnClose
// calls done() directly; calling reject() from there would loop.
void CBankReturnsDlg::reject() {
    OnClose();
}
