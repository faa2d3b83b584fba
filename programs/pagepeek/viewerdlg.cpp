/*
 * Opens the viewer in one of two shapes, a PDF host widget or a text preview, chosen once in the
 * constructor from the control file's options and the file itself. LayOut then fits the pane in
 * use on each resize. Printing goes through CViewerDlg::OnPrint, which builds a CViewerPrintDlg on
 * the stack; that dialog has viewer_print make the job and its printer combo deliver it. The ways
 * out all pass StopPdf.
 */
#include "viewerdlg.h"

#include "ansitext.h"
#include "msgseam.h"
#include "printercombo.h"
#include "printpages.h"
#include "qorcommon.h"
#include "reportpreview.h"
#include "session.h"
#include "sessionenvironment.h"
#include "syswait.h"
#include "viewerprint.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kPdfTimerMs = 200;
// The preview's row of page and zoom controls ends at 311 from its left; with its frame and a
// margin the text-mode window is never narrower, nor lower than a few lines of the page.
constexpr int kPreviewControlsWidth = 330, kPreviewLeastHeight = 200;

// The pane's width for the window's: the preview's rule, yet never wider than the window
// leaves room for (the pane and the preview's margins of 20).
int fittedPaneWidth(int windowWidth) {
    // The inner limit leaves 20 for margins and the outer one keeps the width positive. A window
    // 330 wide gets at most 310, and one of 15 gets 1 rather than -5.
    return std::max(1, std::min(preview_paneWidth(windowWidth - 10), windowWidth - 20));
}

} // namespace

// The preview is borrowed, so it must outlive this dialog. A null one is allowed and then gives no
// pages.
CViewerPrintDlg::CViewerPrintDlg(QWidget* parent, int module, int slot, const ViewerOptions& options,
                                 const std::string& file, const CReportPreviewWnd* preview)
    : QDialog(parent), m_options(options), m_file(file), m_preview(preview) {
    setWindowTitle(options.title.empty() ? QStringLiteral("Print")
                                         : ui_fromAnsi("Print " + options.title));
    resize(360, 120);
    auto* label = new QLabel(QStringLiteral("Printer"), this);
    label->setGeometry(12, 14, 80, 22);
    m_printers = new CPrinterCombo(this);
    m_printers->setObjectName("printers");
    m_printers->setGeometry(12, 38, 336, 26);
    m_printers->SetPdfDocumentMode(options.printPdf);
    // Payroll-alone has no application server: this computer's printers, its default selected.
    m_printers->LoadForModule(module, g_session.payAlone ? "Win" : "Unix", slot);
    m_print = new QPushButton(QStringLiteral("&Print"), this);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_print->setGeometry(90, 80, 84, 26);
    m_close->setGeometry(186, 80, 84, 26);
    connect(m_print, &QPushButton::clicked, this, &CViewerPrintDlg::OnPrint);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

CViewerPrintDlg::~CViewerPrintDlg() = default;

bool CViewerPrintDlg::printerChosen() const {
    // A selected row can still lack a destination, so both tests are needed before a job is built.
    return m_printers->currentIndex() >= 0 && !m_printers->selectedDestination().empty();
}

void CViewerPrintDlg::OnPrint() {
    if (!printerChosen()) {
        msg_box("Please select a printer");
        return;
    }
    m_print->setEnabled(false);
    std::vector<std::string> pages;
    if (m_file.empty() && m_preview)
        for (int i = 0; i < m_preview->pageCount(); ++i)
            pages.push_back(m_preview->pageText(i));
    const std::string destination = m_printers->selectedDestination();
    // viewer_print calls the lambda before it returns, which is why it may capture the local
    // destination by reference. DeliverReport's result must be 1 for printed() to become true.
    m_printed = viewer_print(m_options, m_file, pages,
                             [&](const std::string& name, const std::string& path, const std::string& title) {
                                 return m_printers->DeliverReport(name.c_str(), path.c_str(), destination.c_str(),
                                                                  title.c_str(), "", "");
                             });
    sys_waitSeconds(1);
    m_print->setEnabled(true);
    if (m_options.autoClose)
        accept();
}

CViewerDlg::CViewerDlg(QWidget* parent) : QDialog(parent), m_preview(std::make_unique<CReportPreviewWnd>()) {
    setWindowTitle(QStringLiteral("pagepeek"));
    m_module = viewer_moduleNumber();
    const char* file = std::getenv("QORCE");
    // getenv gives null when the variable is not set, and a std::string must not be built from
    // null. An empty name later makes Print use the preview's pages.
    m_file = file ? file : "";
    session_start(viewer_moduleCode(m_module), this, 0x11);
    setWindowTitle(ui_fromAnsi(session_windowTitle(viewer_moduleCode(m_module), "QOR View")));
    // Reading deletes the control file, so the options are taken once and kept. The file rule can
    // still switch to the PDF view and therefore has to run before the pane is chosen below.
    m_options = viewer_readOwnControlFile();
    viewer_applyFileRule(m_options, m_file);

    m_menu = new QMenuBar(this);
    QMenu* fileMenu = m_menu->addMenu(QStringLiteral("&File"));
    m_printAction = fileMenu->addAction(QStringLiteral("Print"));
    QAction* exitAction = fileMenu->addAction(QStringLiteral("Exit"));
    connect(m_printAction, &QAction::triggered, this, &CViewerDlg::OnPrint);
    connect(exitAction, &QAction::triggered, this, &CViewerDlg::OnExit);

    m_host = new QWidget(this);
    m_host->setObjectName("pdfHost");
    m_host->setAttribute(Qt::WA_TranslucentBackground);
    if (m_options.usePdfView) {
        qor_setResolutionExact(this, 800, 1100, 28);
        m_host->show();
    } else {
        m_host->hide();
        m_preview->Create(this);
        QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        const int height = std::min(area.height(), 1080);
        setMinimumSize(kPreviewControlsWidth, kPreviewLeastHeight);
        const int used = m_preview->MoveTo(0, m_menu->sizeHint().height(), -fittedPaneWidth(area.width()), height - 50);
        // The window follows the width the preview used: 850 on a screen 1920 wide gives 860,
        // while 200 gives the minimum of 330. The inner maximum keeps clamp's upper bound from
        // falling under its lower one on a very narrow screen.
        resize(std::clamp(used + 10, kPreviewControlsWidth, std::max(kPreviewControlsWidth, area.width())), height);
    }
    LayOut();

    const int companySlot = viewer_moduleDefaultSlot(m_module);
    // A slot named in the control file wins; 0 there falls back to the company's slot.
    m_slot = m_options.defaultPrinter != 0 ? m_options.defaultPrinter : companySlot;

    if (!m_options.hideWindow) {
        if (m_options.usePdfView)
            m_timer = startTimer(kPdfTimerMs);
        else
            m_preview->LoadFile(m_file.c_str());
    }
    // The zero timer runs Print from the event loop, after the constructor has returned. Called
    // directly, the modal dialog would run on a half-built viewer.
    if (m_options.autoPrint)
        QTimer::singleShot(0, this, &CViewerDlg::OnPrint);
    if (!m_options.hideWindow)
        show();
}

CViewerDlg::~CViewerDlg() {
    StopPdf();
}

void CViewerDlg::LayOut() {
    const int top = m_menu->sizeHint().height();
    m_menu->setGeometry(0, 0, width(), top);
    const QRect area(0, top, width(), std::max(1, height() - top));
    if (m_options.usePdfView) {
        m_host->setGeometry(area);
        m_pdf.FitToWindow();
    } else {
        // An area 1056 high gives a preview of 1006; the floor of 100 holds for very low windows.
        m_preview->MoveTo(area.x(), area.y(), -fittedPaneWidth(area.width()), std::max(100, area.height() - 50));
    }
}

void CViewerDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayOut();
}

void CViewerDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timer)
        return QDialog::timerEvent(event);
    // Qt timers repeat, so this one is killed at its first tick; otherwise the PDF would be
    // started again every 200 ms.
    killTimer(m_timer);
    m_timer = 0;
    m_host->hide();
    m_pdf.Start(m_host, m_file.c_str(), nullptr);
    m_host->show();
    m_pdf.FitToWindow();
}

void CViewerDlg::OnPrint() {
    // The pointer doubles as the guard against a second Print while one is open. It refers to a
    // stack object and is cleared as soon as the dialog is done.
    if (m_printDialog)
        return;
    CViewerPrintDlg dialog(this, m_module, m_slot, m_options, m_file, m_preview.get());
    m_printDialog = &dialog;
    // Hidden, nobody looks at the viewer: the default printer takes the file at once.
    if (m_options.hideWindow && m_options.autoPrint && dialog.printerChosen())
        dialog.OnPrint();
    else
        dialog.exec();
    m_printDialog = nullptr;
    // A hidden viewer ends even without AUTOCLOSE, since nobody could close a window that is not
    // shown.
    if (m_options.autoClose || m_options.hideWindow)
        OnExit();
}

void CViewerDlg::OnExit() {
    StopPdf();
    done(0);
    close();
}

void CViewerDlg::StopPdf() {
    if (m_pdf.IsRunning())
        m_pdf.Stop(1);
}

void CViewerDlg::closeEvent(QCloseEvent* event) {
    StopPdf();
    QDialog::closeEvent(event);
}
