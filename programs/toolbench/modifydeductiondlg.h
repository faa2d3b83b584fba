#pragma once
// "Modify Deduction" of the settings program: one deduction or benefit's title, GL account,
// default rule and maximum and T4 settings. It edits the current record of the deduction file
// (a new one when isNew) and writes it on Save.

#include <QDialog>

class CDeductionFile;
class CDeductionRuleLists;
class CQOR_ComboBox;
class CQOR_Input;
class QPushButton;

class CModifyDeductionDlg : public QDialog {
    Q_OBJECT
public:
    CModifyDeductionDlg(QWidget* parent, CDeductionFile& file, bool isNew);

    CQOR_Input* title() const { return m_title; }
    CQOR_Input* glAccount() const { return m_account; }
    CDeductionRuleLists* rules() const { return m_rules; }
    CQOR_Input* defaultMaximum() const { return m_maximum; }
    CQOR_ComboBox* t4Type() const { return m_t4Type; }
    CQOR_ComboBox* t4Box() const { return m_t4Box; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* deactivateButton() const { return m_deactivate; }
    QPushButton* cancelButton() const { return m_cancel; }
    bool active() const { return m_active; }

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
    CQOR_Input* m_title = nullptr;
    CQOR_Input* m_account = nullptr;
    CDeductionRuleLists* m_rules = nullptr;
    CQOR_Input* m_maximum = nullptr;
    CQOR_ComboBox* m_t4Type = nullptr;
    CQOR_ComboBox* m_t4Box = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_deactivate = nullptr;
    QPushButton* m_cancel = nullptr;
};
