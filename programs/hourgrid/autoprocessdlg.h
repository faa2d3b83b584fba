#pragma once
// "Auto Processing": which salaried employees get their salary line, of which salary pay code
// and on which job.

#include <QDialog>

class CQOR_ComboBox;

class CAutoProcessDlg : public QDialog {
public:
    explicit CAutoProcessDlg(QWidget* parent = nullptr);

    // 0 for "<All>".
    int frequency() const;
    // -1 for "All Salary".
    int payCode() const;
    // 0 for "<None>".
    int job() const;

    CQOR_ComboBox* periodCombo() const { return m_period; }
    CQOR_ComboBox* payCodeCombo() const { return m_payCode; }
    CQOR_ComboBox* jobCombo() const { return m_job; }

private:
    CQOR_ComboBox* m_period = nullptr;
    CQOR_ComboBox* m_payCode = nullptr;
    CQOR_ComboBox* m_job = nullptr;
};
