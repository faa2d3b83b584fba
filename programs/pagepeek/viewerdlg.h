#pragma once
// The viewer's window: a print file paged in the report preview, or a PDF (or picture) in the PDF
// viewer, with File "Print" and "Exit"; and its Print dialog.

#include "pdfviewerhost.h"
#include "viewercontrolfile.h"

#include <QDialog>
#include <memory>
#include <string>

class CPrinterCombo;
class CReportPreviewWnd;
class QAction;
class QMenuBar;
class QPushButton;

class CViewerPrintDlg : public QDialog {
    Q_OBJECT
public:
    // The viewer's preview gives the pages when no file is shown.
    CViewerPrintDlg(QWidget* parent, int module, int slot, const ViewerOptions& options, const std::string& file,
                    const CReportPreviewWnd* preview);
    ~CViewerPrintDlg() override;

    void OnPrint();
    // A destination is selected.
    bool printerChosen() const;
    CPrinterCombo* printers() const { return m_printers; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* closeButton() const { return m_close; }
    // Whether the last Print delivered the file.
    bool printed() const { return m_printed; }

private:
    ViewerOptions m_options;
    std::string m_file;
    const CReportPreviewWnd* m_preview;
    CPrinterCombo* m_printers = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_close = nullptr;
    bool m_printed = false;
};

class CViewerDlg : public QDialog {
    Q_OBJECT
public:
    // Reads the environment and the control file, lays out the window, loads the file and, unless
    // hidden, shows the window; with AUTOPRINT the Print command follows once the event loop runs.
    explicit CViewerDlg(QWidget* parent = nullptr);
    ~CViewerDlg() override;

    // File "Print": the Print dialog; with AUTOCLOSE or HIDEWINDOW the viewer closes after it.
    void OnPrint();
    void OnExit();

    const ViewerOptions& options() const { return m_options; }
    int module() const { return m_module; }
    int defaultSlot() const { return m_slot; }
    const std::string& file() const { return m_file; }
    bool pdfMode() const { return m_options.usePdfView; }
    CReportPreviewWnd* preview() const { return m_preview.get(); }
    CPdfViewerHost& pdfViewer() { return m_pdf; }
    QWidget* pdfHostWindow() const { return m_host; }
    QAction* printAction() const { return m_printAction; }
    // The Print dialog while it is open (for the tests and the automatic print).
    CViewerPrintDlg* printDialog() const { return m_printDialog; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void LayOut();
    void StopPdf();

    ViewerOptions m_options;
    int m_module = 4;
    int m_slot = 0;
    std::string m_file;
    std::unique_ptr<CReportPreviewWnd> m_preview;
    CPdfViewerHost m_pdf;
    QWidget* m_host = nullptr;
    QMenuBar* m_menu = nullptr;
    QAction* m_printAction = nullptr;
    CViewerPrintDlg* m_printDialog = nullptr;
    int m_timer = 0;
};
