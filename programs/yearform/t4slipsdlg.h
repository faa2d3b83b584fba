#pragma once
// "T4 Slips": the T4 slips of the current client for a T4 year, listed from the year-to-date
// file (the active one or a prior year's) or from the cheque history of a date range; the
// deduction boxes and the pension formula of the run; the CSV export.

#include "t4efile.h"
#include "t4files.h"
#include "t4list.h"
#include "t4pdf.h"
#include "t4slip.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class CPrinterCombo;
class CReportCtrl;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class CT4SlipsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CT4SlipsDlg(QWidget* parent = nullptr);
    ~CT4SlipsDlg() override;

    // Menu commands.
    void OnDeductionSetup();
    void OnPension();
    void OnViewAll();
    void OnViewActive();
    void OnT4Year();
    void OnEIFactor();
    void OnExportCsv();
    void OnT4Summary();
    // "Print": the selected slips as a PDF on the form images or as the manual listing.
    void OnPrint();
    // "Add Employee(s)": the selected slips into the e-file batch.
    void OnAddEmployees();
    // "Export": the batch as one T4 return, saved where the user says.
    void OnExport();
    void OnExit();
    // The first tick's work: the year data is chosen.
    void ChooseYearData();
    // The first tick's check of the e-file settings: Electronic Filing only when complete.
    void CheckEfileSettings();
    void FillList();
    void ApplyPrintState();

    // Whether the first tick has chosen the year data.
    bool started() const { return m_timer == 0; }
    CReportCtrl* list() const { return m_list; }
    const T4Run& run() const { return m_run; }
    double eiFactor() const { return m_eiFactor; }
    bool activeFilter() const { return m_active; }
    const std::vector<T4ListColumn>& columns() const { return m_columns; }
    QComboBox* typeCombo() const { return m_type; }
    QComboBox* copyCombo() const { return m_copy; }
    CPrinterCombo* printerCombo() const { return m_printer; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* exportButton() const { return m_export; }
    QRadioButton* printRadio() const { return m_printRadio; }
    QRadioButton* efileRadio() const { return m_efileRadio; }
    QLabel* printerLabel() const { return m_printerLabel; }
    QLabel* batchLabel() const { return m_batchLabel; }
    const T4EfileBatch& batch() const { return m_batch; }
    // The employee number of a list row (the ID cell zero-padded to five).
    std::string RowEmployee(int row) const;
    // The selected rows' employees in list order.
    std::vector<std::string> SelectedEmployees() const;

protected:
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    // The year of the active data's payments (the year before today's when it holds none).
    int m_activeYear = 0;
    void SetTitle();
    void OpenData();
    bool AskDateRange();
    void CloseData();
    T4PrintHeader PrintHeader() const;
    void ApplyBatchState();

    T4Run m_run;
    std::unique_ptr<CT4Files> m_files;
    std::vector<T4ListColumn> m_columns;
    bool m_active = true;
    bool m_covidShown = false;
    bool m_closed = false;
    double m_eiFactor = 0;
    int m_timer = 0;
    T4EfileBatch m_batch;

    CReportCtrl* m_list;
    QLabel* m_hint;
    QGroupBox* m_printGroup;
    QGroupBox* m_efileGroup;
    QRadioButton* m_printRadio;
    QRadioButton* m_efileRadio;
    QComboBox* m_type;
    QComboBox* m_copy;
    QLabel* m_printerLabel;
    CPrinterCombo* m_printer;
    QPushButton* m_print;
    QPushButton* m_add;
    QPushButton* m_export;
    QLabel* m_batchLabel;
    QAction* m_viewAll;
    QAction* m_viewActive;
};
