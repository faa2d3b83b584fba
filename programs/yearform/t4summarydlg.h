#pragma once
// "T4 Summary": the deductions that count as employment income, and the summary PDF.

#include "t4slip.h"

#include <QDialog>

#include <array>
#include <string>

class CReportCtrl;
class QLineEdit;
class QPushButton;

class CT4SummaryDlg : public QDialog {
    Q_OBJECT
public:
    CT4SummaryDlg(const T4Run& run, double eiFactor, QWidget* parent = nullptr);
    QLineEdit* yearEnding() const { return m_year; }
    QLineEdit* eiFactorEdit() const { return m_factor; }
    CReportCtrl* list() const { return m_list; }
    // The deductions checked in the list, by table position.
    std::array<bool, 25> Included() const;
    // "View Summary": the totals and the PDF.
    void OnViewSummary();
    // Where the summary goes: "<data folder>T4summary.pdf" payroll-alone, else
    // "tmpdata/<user>/T4summary-<user id>.pdf" under the working folder.
    static std::string OutputPath();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    const T4Run& m_run;
    double m_eiFactor;
    QLineEdit* m_year;
    QLineEdit* m_factor;
    CReportCtrl* m_list;
};
