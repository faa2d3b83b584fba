#pragma once
// "Global Changes": the field list, the employee range and department, the value, and Process.
// The checks and the walk are globalchange_*'s; this window holds the controls and wiring.

#include "emplock.h"
#include "globalchange.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class CQOR_Input;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

class CGlobalChangesDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGlobalChangesDlg(QWidget* parent = nullptr);

    // The employees program is open: the program ends (exit code 0) without its window.
    bool ended() const { return m_ended; }

    // A field chosen in the list (its row).
    void OnFieldChosen(int row);
    void OnStartChosen();
    void OnProcess();

    // The pause after a held record's message (tests replace it).
    void setWait(std::function<void()> wait) { m_wait = std::move(wait); }

    QListWidget* fieldList() const { return m_fields; }
    QComboBox* startList() const { return m_start; }
    QComboBox* endList() const { return m_end; }
    QComboBox* departmentList() const { return m_department; }
    QComboBox* periodList() const { return m_periods; }
    CQOR_Input* valueEdit() const { return m_value; }
    QLabel* valueLabel() const { return m_label; }

private:
    void FillEmployees();

    std::vector<GlobalChangeField> m_fieldDefs;
    int m_current = -1;
    QListWidget* m_fields = nullptr;
    QComboBox* m_start = nullptr;
    QComboBox* m_end = nullptr;
    QComboBox* m_department = nullptr;
    QComboBox* m_periods = nullptr;
    CQOR_Input* m_value = nullptr;
    QLabel* m_label = nullptr;
    std::function<void()> m_wait;
    // Held for the whole run, so that no employees window edits what the run changes.
    CEmployeeProgramLock m_employeesLock;
    bool m_ended = false;
};
