#pragma once
// "Deduction / Benefit Setup": the T4 box and the allowance or benefit type of each deduction of
// the in-memory table, for the rest of the run; and its "Modify" dialog for one deduction.

#include <QDialog>

class CReportCtrl;
class QComboBox;
class QPushButton;

class CDeductionModifyDlg : public QDialog {
    Q_OBJECT
public:
    // The deduction at table position n (1-based).
    CDeductionModifyDlg(int position, QWidget* parent = nullptr);
    QComboBox* boxCombo() const { return m_box; }
    QComboBox* typeCombo() const { return m_type; }
    void accept() override;

private:
    int m_position;
    QComboBox* m_box;
    QComboBox* m_type;
};

class CDeductionSetupDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDeductionSetupDlg(QWidget* parent = nullptr);
    CReportCtrl* list() const { return m_list; }
    // Opens "Modify" for the selected row; nothing without one.
    void OnModify();
    // The row's cells as the list shows them.
    void DrawRow(int row);

private:
    CReportCtrl* m_list;
};
