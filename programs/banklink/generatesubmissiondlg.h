#pragma once
// "Generate Submission File": the submission's date (today by default) and its number, one more
// than the date's last submission.

#include <QDialog>

#include <string>

class CQOR_Input;
class QLabel;

class CGenerateSubmissionDlg : public QDialog {
    Q_OBJECT
public:
    CGenerateSubmissionDlg(int entries, bool headOffice, QWidget* parent = nullptr);

    void SetDate(const std::string& date);
    std::string Date() const { return m_chosenDate; }
    int Number() const { return m_number; }
    CQOR_Input* dateInput() const { return m_date; }
    CQOR_Input* numberInput() const { return m_numberInput; }
    QLabel* text() const { return m_text; }

    void accept() override;

private:
    void DateChanged();

    CQOR_Input* m_date = nullptr;
    CQOR_Input* m_numberInput = nullptr;
    QLabel* m_text = nullptr;
    std::string m_chosenDate;
    int m_number = 1;
};
