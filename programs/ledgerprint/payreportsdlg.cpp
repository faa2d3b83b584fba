/*
 * Runs the payroll reports window: Start opens the session and the data files and builds one page
 * per report, and choosing a report places its page in the properties box. Preview and Print share
 * RunReport, which has the page write to a temporary print file, keeps a copy of the bytes, then
 * shows or delivers the file and deletes it. Export goes past that route and lets the user-defined
 * page write a file the user names. Titles, pages and shown flags are all indexed by ReportIndex.
 * The data files stay open until exit or destruction, whichever comes first.
 */
#include "payreportsdlg.h"

#include "ansitext.h"
#include "combobox.h"
#include "costingpages.h"
#include "employeepages.h"
#include "msgseam.h"
#include "payname.h"
#include "printercombo.h"
#include "printtmp.h"
#include "qorcommon.h"
#include "remittancepages.h"
#include "report.h"
#include "reportpreview.h"
#include "resources.h"
#include "session.h"
#include "sessionenvironment.h"
#include "syswait.h"
#include "userdefinedpage.h"
#include "windowhelpers.h"

#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// The order must match ReportIndex, because Start pairs title i with page i.
const char* const kReportTitles[CPayReportsDlg::ReportCount] = {
    "Employee List", "Employee Record", "Summaries",    "Costing Summary", "Cheque Listing",
    "Time Sheets",   "GL Posting File", "User Defined", "CRA Remittance",
};

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

// The preview window has no Qt parent here; the unique_ptr owns it.
CPayReportsDlg::CPayReportsDlg(QWidget* parent) : QDialog(parent), m_preview(std::make_unique<CReportPreviewWnd>()) {
    setWindowTitle(QStringLiteral("Payroll Reports"));
    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(QStringLiteral("&File"));
    m_compression = file->addAction(QStringLiteral("Print Compression"));
    m_compression->setCheckable(true);
    QAction* exit = file->addAction(QStringLiteral("Exit"));
    connect(m_compression, &QAction::triggered, this, &CPayReportsDlg::OnPrintCompression);
    connect(exit, &QAction::triggered, this, &CPayReportsDlg::OnExit);

    auto* reportLabel = new QLabel(QStringLiteral("Report"), this);
    reportLabel->setGeometry(10, 34, 60, 22);
    m_reports = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    m_reports->setGeometry(70, 32, 240, 24);
    m_properties = new QGroupBox(QStringLiteral("Properties"), this);
    m_properties->setGeometry(10, 64, 300, 380);
    m_printerLabel = new QLabel(QStringLiteral("Printer"), this);
    m_printerLabel->setGeometry(10, 454, 60, 22);
    m_printer = new CPrinterCombo(this);
    m_printer->setGeometry(70, 452, 240, 24);
    m_previewButton = new QPushButton(QStringLiteral("Preview"), this);
    m_printButton = new QPushButton(QStringLiteral("Print"), this);
    m_exportButton = new QPushButton(QStringLiteral("Export"), this);
    m_previewButton->setGeometry(10, 486, 94, 28);
    m_printButton->setGeometry(113, 486, 94, 28);
    m_exportButton->setGeometry(216, 486, 94, 28);
    m_exportButton->setEnabled(false);
    connect(m_previewButton, &QPushButton::clicked, this, &CPayReportsDlg::OnPreview);
    connect(m_printButton, &QPushButton::clicked, this, &CPayReportsDlg::OnPrint);
    connect(m_exportButton, &QPushButton::clicked, this, &CPayReportsDlg::OnExport);
    m_reports->SetSelChangeCallback([this](CQOR_ComboBox*) { OnReportSelected(); });
    // Also fires when the user picks the row already chosen. Repeated calls for one row are
    // harmless, since m_shown lets FirstShown run once.
    connect(m_reports, &QComboBox::activated, this, [this](int) { OnReportSelected(); });
}

CPayReportsDlg::~CPayReportsDlg() {
    CloseFiles();
}

// Must succeed before the window is used, as the pages do not exist until then. After a failure
// the destructor still closes the files.
bool CPayReportsDlg::Start() {
    session_start("PAY", this, 0x19);
    setWindowTitle(ui_fromAnsi(session_windowTitle("PAY", "Reporting")));
    const CPayReportFiles::OpenResult opened = m_files.Open(g_session.payAlone);
    if (opened != CPayReportFiles::Opened) {
        msg_box(m_files.Message());
        return false;
    }
    // Without a printer list to choose from, RunReport delivers to "<Local>" instead.
    if (g_session.payAlone) {
        m_printerLabel->hide();
        m_printer->hide();
    } else {
        m_printer->FillList("Unix", "pay", 1);
        m_printer->SelectSlot(g_companyHeader.line2Number);
    }
    const PayReportContext& c = m_files.Context();
    // The order must follow ReportIndex: page() and the cast in OnExport rely on it. The group box
    // is the parent and deletes the pages, so the vector holds plain pointers.
    m_pages = {new CEmployeeListPage(m_properties), new CEmployeeRecordPage(m_properties),
               new CSummariesPage(m_properties),    new CCostingSummaryPage(m_properties),
               new CChequeListingPage(m_properties), new CTimeSheetsPage(m_properties),
               new CGlPostingFilePage(m_properties), new CUserDefinedPage(m_properties),
               new CRemittancePage(m_properties)};
    m_shown.assign(m_pages.size(), false);
    for (int i = 0; i < ReportCount; ++i) {
        m_reports->AddItem(std::to_string(i), kReportTitles[i]);
        m_pages[static_cast<size_t>(i)]->Init(c);
        m_pages[static_cast<size_t>(i)]->hide();
    }
    m_reports->setCurrentIndex(-1);
    report_fitToWorkArea(this, m_preview.get());
    m_compress = true;
    m_compression->setChecked(true);
    return true;
}

// Fits the page inside the group box with room for the title. An inside of 296 by 350 at (2, 20)
// gives a page of 286 by 334 at (7, 33).
void CPayReportsDlg::PlacePage(CReportPage* page) {
    const QRect inside = m_properties->contentsRect();
    page->setGeometry(inside.x() + 5, inside.y() + 8 + 5, inside.width() - 10, inside.height() - 16);
    page->show();
}

void CPayReportsDlg::SelectReport(int index) {
    m_reports->setCurrentIndex(index);
    // Setting the index from code does not emit activated, so the handler is called directly.
    OnReportSelected();
}

void CPayReportsDlg::OnReportSelected() {
    m_exportButton->setEnabled(false);
    for (CReportPage* p : m_pages)
        p->hide();
    const int row = m_reports->currentIndex();
    if (row < 0)
        return;
    // The row's code, not its position, names the page, so the list's order has no bearing on the
    // choice.
    const int index = std::atoi(m_reports->itemCode(row).c_str());
    if (index < 0 || index >= static_cast<int>(m_pages.size()))
        return;
    m_selection = index;
    CReportPage* p = m_pages[static_cast<size_t>(index)];
    PlacePage(p);
    // FirstShown runs once per page, after the page has been placed and shown, which spares the
    // work for reports nobody opens.
    if (!m_shown[static_cast<size_t>(index)]) {
        m_shown[static_cast<size_t>(index)] = true;
        p->FirstShown(m_files.Context());
    }
    if (index == UserDefined)
        m_exportButton->setEnabled(true);
}

// Does nothing until a report has been chosen. The steps depend on each other: attach the stream,
// generate, close, read back, deliver, delete.
void CPayReportsDlg::RunReport(bool preview) {
    if (m_selection < 0)
        return;
    _messagewindow_settext("Generating, Please Wait...");
    FILE* stream = nullptr;
    const std::string path = printtmp_create(&stream);
    if (!stream) {
        // The waiting message is taken down before the box asks for attention.
        _messagewindow_settext("");
        msg_box("Could not open print file " + path);
        return;
    }
    report_attachFile(stream);
    // This printer control sequence goes only into a printed file and must come ahead of the
    // report's text. A preview never gets it.
    if (!preview && m_compress)
        report_printf("\033&k2S");
    m_pages[static_cast<size_t>(m_selection)]->Generate(m_files.Context());
    // Close before reading back, so that buffered output is in the file.
    report_closeFile();
    m_lastFile = path;
    m_lastText = fileBytes(path);
    if (preview) {
        _messagewindow_settext("Loading Preview...");
        m_preview->LoadFile(path.c_str());
    } else {
        _messagewindow_settext("Printing, Please Wait...");
        // The name is what follows the last slash: "/tmp/abc" gives "abc". Without a slash, npos +
        // 1 wraps to 0 and the whole path is used.
        const std::string name = path.substr(path.find_last_of('/') + 1);
        m_printer->DeliverReport(name.c_str(), path.c_str(),
                                 g_session.payAlone ? "<Local>" : m_printer->selectedDestination().c_str(), "", "",
                                 "");
        _messagewindow_settext("Printing Complete");
        // Leaves the completion message up for a second before it is cleared below.
        sys_waitSeconds(1);
    }
    ::unlink(path.c_str());
    _messagewindow_settext("");
}

void CPayReportsDlg::OnExport() {
    if (m_selection != UserDefined)
        return;
    // The cast holds because Start puts a CUserDefinedPage at this index.
    auto* page = static_cast<CUserDefinedPage*>(m_pages[UserDefined]);
    if (!page->HasReport())
        return;
    // The working directory belongs to the whole process, so it is put back in case choosing a
    // file moved it. An empty string marks that it could not be read, and then nothing is
    // restored.
    char remembered[4096] = {};
    if (!getcwd(remembered, sizeof remembered))
        remembered[0] = '\0';
    const std::string chosen = file_saveDialog("qorexport.xls", "xls", "Export", "*.xls", this);
    if (!chosen.empty()) {
        // Opening for writing shows early whether the file can be written. It also creates the
        // file or empties an existing one, and is closed again before Export gets the name.
        FILE* probe = std::fopen(chosen.c_str(), "wb");
        if (!probe) {
            msg_box("Could not open file", "File in Use");
        } else {
            std::fclose(probe);
            page->Export(m_files.Context(), chosen);
        }
    }
    if (remembered[0] && chdir(remembered) != 0)
        return;
}

// Start sets the flag and the check mark to true together, and this keeps them in step. setChecked
// does not emit triggered, so the handler is not entered again.
void CPayReportsDlg::OnPrintCompression() {
    m_compress = !m_compress;
    m_compression->setChecked(m_compress);
}

// Both OnExit and the destructor come here; the flag makes the second call do nothing.
void CPayReportsDlg::CloseFiles() {
    if (m_closed)
        return;
    m_closed = true;
    m_files.Close();
}

void CPayReportsDlg::OnExit() {
    CloseFiles();
    // Names the base class on purpose: a plain reject() would reach the override below, which
    // calls OnExit again without end.
    QDialog::reject();
}

// Escape and the window's close button arrive here in a QDialog, so they close the files just as
// the menu's Exit does.
void CPayReportsDlg::reject() {
    OnExit();
}
