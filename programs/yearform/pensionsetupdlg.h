#pragma once
// "Pension Setup": the registered pension plan number and the pension-adjustment formula of the
// run; and "Calculation", which builds the formula from buttons and the year-to-date fields.

#include <QDialog>
#include <string>

class QLineEdit;
class QListWidget;

class CCalculationDlg : public QDialog {
    Q_OBJECT
public:
    CCalculationDlg(const std::string& formula, QWidget* parent = nullptr);
    std::string formula() const;
    QListWidget* fields() const { return m_fields; }
    QLineEdit* staticValue() const { return m_static; }
    // Appends text at the end of the formula, with no separator.
    void Append(const std::string& text);
    // "Add": "K" and the static value as "%.2f".
    void OnAddStatic();
    // A click on a row whose data is a field number appends that number.
    void OnFieldClicked(int row);

private:
    QLineEdit* m_formula;
    QListWidget* m_fields;
    QLineEdit* m_static;
};

class CPensionSetupDlg : public QDialog {
    Q_OBJECT
public:
    CPensionSetupDlg(const std::string& number, const std::string& formula, QWidget* parent = nullptr);
    QLineEdit* numberEdit() const { return m_number; }
    QLineEdit* formulaEdit() const { return m_formula; }
    std::string number() const;
    std::string formula() const;
    // "...": the calculation dialog over the current formula.
    void OnBuild();
    // Refuses a formula that does not parse, showing the parser's message.
    void accept() override;

private:
    QLineEdit* m_number;
    QLineEdit* m_formula;
};
