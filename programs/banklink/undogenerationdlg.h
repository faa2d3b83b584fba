#pragma once
// "Undo Generation": the submission to undo, by its date (today by default) and number (1 by
// default; "Any" in head-office mode), with the count of its entries.

#include <QDialog>

#include <string>

class CQOR_Input;
class QLabel;

class CUndoGenerationDlg : public QDialog {
    Q_OBJECT
public:
    explicit CUndoGenerationDlg(bool headOffice, QWidget* parent = nullptr);

    void SetDate(const std::string& date);
    void SetNumber(int number);
    std::string Date() const { return m_chosenDate; }
    // 0 in head-office mode: any number of the date.
    int Number() const { return m_number; }
    int Count() const { return m_count; }
    CQOR_Input* dateInput() const { return m_date; }
    CQOR_Input* numberInput() const { return m_numberInput; }
    QLabel* text() const { return m_text; }

    void accept() override;

private:
    void Recount();

    bool m_headOffice;
    CQOR_Input* m_date = nullptr;
    CQOR_Input* m_numberInput = nullptr;
    QLabel* m_text = nullptr;
    std::string m_chosenDate;
    int m_number = 1;
    int m_count = 0;
};
