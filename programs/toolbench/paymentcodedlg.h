#pragma once
// "Payment Code": one pay code's title, insurable flags and type. It edits the current record
// of the pay-code file (a new one when isNew) and writes it on Save.

#include "codetables.h"

#include <QDialog>

class CPayCodeFile;
class CQOR_ComboBox;
class CQOR_Input;
class QPushButton;

class CPaymentCodeDlg : public QDialog {
    Q_OBJECT
public:
    CPaymentCodeDlg(QWidget* parent, CPayCodeFile& file, bool isNew);

    CQOR_Input* title() const { return m_title; }
    CQOR_ComboBox* hoursInsurable() const { return m_hours; }
    CQOR_ComboBox* wagesInsurable() const { return m_wages; }
    CQOR_ComboBox* type() const { return m_type; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* deactivateButton() const { return m_deactivate; }
    QPushButton* cancelButton() const { return m_cancel; }
    bool active() const { return m_active; }

    // Record to widgets, and widgets to record.
    void Load();
    void Store();
    void OnTypeChange();
    void OnDeactivate();

public slots:
    void accept() override;

private:
    void ShowFlags(const InsurableFlags& flags);
    void ShowActiveState();

    CPayCodeFile& m_file;
    bool m_new;
    bool m_active = true;
    CQOR_Input* m_title = nullptr;
    CQOR_ComboBox* m_hours = nullptr;
    CQOR_ComboBox* m_wages = nullptr;
    CQOR_ComboBox* m_type = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_deactivate = nullptr;
    QPushButton* m_cancel = nullptr;
};
