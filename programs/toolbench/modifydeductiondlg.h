#pragma once
// "Modify Deduction" of the settings program: one deduction or benefit's title, GL account,
// default rule and maximum and T4 settings. It edits the current record of the deduction file
// (a new one when isNew) and writes it on Save.

#include <QDialog>

#include <string>

class CDeductionFile;
class CQOR_ComboBox;
class CQOR_Input;
class QPushButton;

class CDeductionDefinitionDlg : public QDialog {
    Q_OBJECT
public:
    CDeductionDefinitionDlg(QWidget* parent, CDeductionFile& file, bool isNew);

    CQOR_Input* title() const { return m_title; }
    CQOR_Input* glAccount() const { return m_account; }
    CQOR_ComboBox* shortRules() const { return m_shortRules; }
    CQOR_ComboBox* fullRules() const { return m_fullRules; }
    CQOR_Input* defaultMaximum() const { return m_maximum; }
    CQOR_ComboBox* t4Type() const { return m_t4Type; }
    CQOR_ComboBox* t4Box() const { return m_t4Box; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* deactivateButton() const { return m_deactivate; }
    QPushButton* cancelButton() const { return m_cancel; }
    bool active() const { return m_active; }
    // The rule Save stores: the full list's text while it is shown, else the short list's code.
    std::string ChosenRule();

    void Load();
    void Store();
    void OnDeactivate();

public slots:
    void accept() override;

private:
    void ShowActiveState();

    CDeductionFile& m_file;
    bool m_new;
    bool m_active = true;
    std::string m_storedRule;
    CQOR_Input* m_title = nullptr;
    CQOR_Input* m_account = nullptr;
    CQOR_ComboBox* m_shortRules = nullptr;
    CQOR_ComboBox* m_fullRules = nullptr;
    CQOR_Input* m_maximum = nullptr;
    CQOR_ComboBox* m_t4Type = nullptr;
    CQOR_ComboBox* m_t4Box = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_deactivate = nullptr;
    QPushButton* m_cancel = nullptr;
};
