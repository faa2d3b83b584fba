#pragma once
// "Cheque Details": one calculated payment in three lists (summary, time-sheet lines,
// deductions and benefits), from which single results and deductions are overridden.

#include "chequedetails.h"

#include <QDialog>

#include <functional>

class CReportCtrl;
class QComboBox;
class QPushButton;

class CChequeDetailsDlg : public QDialog {
    Q_OBJECT
public:
    CChequeDetailsDlg(WorkRecord* payment, int mode, QWidget* parent = nullptr);

    // The Override dialog's answer, for a caller without a window (tests); empty runs the dialog.
    // False when cancelled.
    using OverrideEditor = std::function<bool(OverrideValues&)>;
    void SetOverrideEditor(OverrideEditor editor) { m_edit = std::move(editor); }

    void FillLists();
    // The summary override of the combo's item (its override number); nothing for "<Select>".
    void OnSummaryOverride(int item);
    // The deduction of the one selected row of the deductions list.
    void OnDeductionOverride();

    CReportCtrl* summary() const { return m_summary; }
    CReportCtrl* timeSheet() const { return m_timeSheet; }
    CReportCtrl* deductions() const { return m_deductions; }
    QComboBox* overrideCombo() const { return m_override; }
    QPushButton* overrideButton() const { return m_overrideButton; }

private:
    bool Edit(OverrideValues& values);

    WorkRecord* m_payment;
    int m_mode;
    CReportCtrl* m_summary = nullptr;
    CReportCtrl* m_timeSheet = nullptr;
    CReportCtrl* m_deductions = nullptr;
    QComboBox* m_override = nullptr;
    QPushButton* m_overrideButton = nullptr;
    OverrideEditor m_edit;
};
