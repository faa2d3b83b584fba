#pragma once
// "Payroll Reports": the report list, the chosen report's criteria page in "Properties", the
// destination, Preview (into the preview pane), Print and, for user-defined reports, Export.

#include "payreportfiles.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class CPrinterCombo;
class CQOR_ComboBox;
class CReportPage;
class CReportPreviewWnd;
class QAction;
class QGroupBox;
class QLabel;
class QPushButton;

class CPayReportsDlg : public QDialog {
    Q_OBJECT
public:
    enum ReportIndex {
        EmployeeList = 0,
        EmployeeRecord,
        Summaries,
        CostingSummary,
        ChequeListing,
        TimeSheets,
        GlPostingFile,
        UserDefined,
        CraRemittance,
        ReportCount
    };

    explicit CPayReportsDlg(QWidget* parent = nullptr);
    ~CPayReportsDlg() override;

    // The start: the session, the data files and the pages. False when the program must end
    // (a record length that is not the layout's; its message has been shown).
    bool Start();

    void OnReportSelected();
    void OnPreview() { RunReport(true); }
    void OnPrint() { RunReport(false); }
    void OnExport();
    void OnPrintCompression();
    void OnExit();

    void SelectReport(int index);
    int selection() const { return m_selection; }
    CReportPage* page(int index) const { return m_pages[static_cast<size_t>(index)]; }
    CQOR_ComboBox* reportList() const { return m_reports; }
    CPrinterCombo* printerCombo() const { return m_printer; }
    QLabel* printerLabel() const { return m_printerLabel; }
    QPushButton* previewButton() const { return m_previewButton; }
    QPushButton* printButton() const { return m_printButton; }
    QPushButton* exportButton() const { return m_exportButton; }
    QAction* compressionAction() const { return m_compression; }
    CReportPreviewWnd* preview() const { return m_preview.get(); }
    PayReportContext& context() { return m_files.Context(); }
    // The bytes of the last run's print file, and its name (the file is gone once delivered).
    const std::string& lastPrintText() const { return m_lastText; }
    const std::string& lastPrintFile() const { return m_lastFile; }

protected:
    void reject() override;

private:
    void RunReport(bool preview);
    void CloseFiles();
    void PlacePage(CReportPage* page);

    CPayReportFiles m_files;
    CQOR_ComboBox* m_reports = nullptr;
    QGroupBox* m_properties = nullptr;
    QLabel* m_printerLabel = nullptr;
    CPrinterCombo* m_printer = nullptr;
    QPushButton* m_previewButton = nullptr;
    QPushButton* m_printButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    QAction* m_compression = nullptr;
    std::unique_ptr<CReportPreviewWnd> m_preview;
    std::vector<CReportPage*> m_pages;
    std::vector<bool> m_shown;
    int m_selection = -1;
    bool m_compress = true;
    bool m_closed = false;
    std::string m_lastText, m_lastFile;
};
