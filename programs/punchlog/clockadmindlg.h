#pragma once
// The clock's "Administration": the rounding rule and list mode, the punches of an employee and
// date range, and the entries the administrator adds, corrects and deletes ("Edit").

#include "clockfile.h"

#include <QDialog>

#include <functional>
#include <string>

class CQOR_ComboBox;
class CQOR_ComboDateRange;
class CQOR_Input;
class CReportCtrl;
class QGroupBox;
class QPushButton;

class CClockEntryDlg : public QDialog {
public:
    // address 0: a new entry on the proposed date (a Date text).
    CClockEntryDlg(const ClockSettings& settings, long address, const std::string& proposedDate, bool payAlone,
                   QWidget* parent = nullptr);

    void OnSave();
    const ClockEntryResult& result() const { return m_result; }

    CQOR_Input* dateField() const { return m_date; }
    CQOR_ComboBox* employeeCombo() const { return m_employee; }
    CQOR_ComboBox* clockInCombo() const { return m_in; }
    CQOR_ComboBox* clockOutCombo() const { return m_out; }
    CQOR_Input* noteField() const { return m_note; }

private:
    QWidget* FieldOf(const std::string& name) const;

    long m_address;
    bool m_payAlone;
    CQOR_Input* m_date = nullptr;
    CQOR_ComboBox* m_employee = nullptr;
    CQOR_ComboBox* m_in = nullptr;
    CQOR_ComboBox* m_out = nullptr;
    CQOR_Input* m_note = nullptr;
    ClockEntryResult m_result;
};

class CClockAdminDlg : public QDialog {
public:
    CClockAdminDlg(ClockSettings& settings, QWidget* parent = nullptr);

    void OnApply();
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnOK();

    // Runs an entry dialog; Accepted after a save (replaceable so that tests fill it).
    using RunEntry = std::function<int(CClockEntryDlg&)>;
    void setEntryRunner(RunEntry run) { m_runEntry = std::move(run); }

    CQOR_ComboBox* incrementCombo() const { return m_increment; }
    CQOR_ComboBox* methodCombo() const { return m_method; }
    CQOR_ComboBox* showCombo() const { return m_show; }
    CQOR_ComboBox* employeeCombo() const { return m_employee; }
    CQOR_ComboDateRange* rangeCombo() const { return m_range; }
    CReportCtrl* list() const { return m_list; }
    const std::string& proposedDate() const { return m_proposed; }
    // The settings as the combos hold them.
    ClockSettings chosenSettings() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddRow(const ClockRow& row, int at);
    void ShowRow(int row, const ClockRow& r);

    ClockSettings& m_settings;
    bool m_payAlone;
    std::string m_today;    // YYYYMMDD
    std::string m_proposed; // Date text
    QGroupBox* m_configBox = nullptr;
    QGroupBox* m_adminBox = nullptr;
    CQOR_ComboBox* m_increment = nullptr;
    CQOR_ComboBox* m_method = nullptr;
    CQOR_ComboBox* m_show = nullptr;
    CQOR_ComboBox* m_employee = nullptr;
    CQOR_ComboDateRange* m_range = nullptr;
    QPushButton *m_apply = nullptr, *m_add = nullptr, *m_edit = nullptr, *m_delete = nullptr, *m_ok = nullptr,
                *m_cancel = nullptr;
    CReportCtrl* m_list = nullptr;
    RunEntry m_runEntry;
};
