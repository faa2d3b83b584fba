#pragma once
// "New Tax Table Available": while the client's tables are not of the program's tax year, keep
// them or switch to a province and year. Escape does not close it; only Continue does.

#include <QDialog>

class QComboBox;
class QRadioButton;

class CNewTaxTableDlg : public QDialog {
    Q_OBJECT
public:
    explicit CNewTaxTableDlg(QWidget* parent = nullptr);
    void OnOK();
    // Whether the tables were switched.
    bool switched() const { return m_switched; }

    QRadioButton* continueWith = nullptr; // 1067
    QRadioButton* switchTo = nullptr;     // 1068
    QComboBox* province = nullptr;        // 1069
    QComboBox* year = nullptr;            // 1070

protected:
    void reject() override;

private:
    bool m_switched = false;
};
