#pragma once
// "Modify Job": one job's number, description, GL account and running totals, on the job
// file's procedural record (the current job, or a new one when isNew). OK writes it.

#include <QDialog>

class CQOR_Input;
class QPushButton;

class CModifyJobDlg : public QDialog {
    Q_OBJECT
public:
    CModifyJobDlg(QWidget* parent, bool isNew);

    CQOR_Input* jobNumber() const { return m_number; }
    CQOR_Input* description() const { return m_description; }
    CQOR_Input* glAccount() const { return m_account; }
    CQOR_Input* currentMonth() const { return m_month; }
    CQOR_Input* currentYear() const { return m_year; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Record slots to widgets, and widgets to slots.
    void Load();
    void Store();

public slots:
    void accept() override;

private:
    bool m_new;
    CQOR_Input* m_number = nullptr;
    CQOR_Input* m_description = nullptr;
    CQOR_Input* m_account = nullptr;
    CQOR_Input* m_month = nullptr;
    CQOR_Input* m_year = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
