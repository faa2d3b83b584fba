#pragma once
// The time sheets' one window: the employee list on the left, the open employee's address, the
// line inputs and the entry's lines on the right, the tool bar of the commands over every
// entry across the top.

#include "timesheetfiles.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class CButtonBar;
class CEmployeeListCtrl;
class CQOR_ComboBox;
class CQOR_Input;
class CReportCtrl;
class CThemedGroupBox;
class QLabel;
class QPushButton;

class CTimeSheetsDlg : public QDialog {
public:
    // Tool-bar and menu commands.
    enum Command { CmdExit = 32771, CmdReport = 32772, CmdAutoProcess = 32773, CmdReset = 32774 };

    explicit CTimeSheetsDlg(QWidget* parent = nullptr);
    ~CTimeSheetsDlg() override;

    // True once the program has ended: its files could not be opened, a pay code is missing or
    // the window was closed.
    bool ended() const { return m_ended; }

    // The moment after the window is shown: the entry date and the hint.
    void OnStartTimer();
    void FillEmployeeList();
    // Opens the employee of the typed or chosen number; false when none opens.
    bool OpenEmployee(const std::string& number);
    void OnTypeChange();
    void OnPayCodeChange(bool byUser);
    void OnAdd();
    void OnReset();
    void OnDelete();
    void OnEndSwitch();
    void OnCommand(int command);
    void OnAutoProcess();
    void OnReport();
    void OnResetAll();
    void CloseProgram();

    const std::string& currentEmployee() const { return m_employee; }
    const std::string& entryDate() const { return m_entryDate; }
    CEmployeeListCtrl* employeeList() const { return m_list; }
    CQOR_Input* employeeInput() const { return m_employeeInput; }
    CQOR_ComboBox* employeeCombo() const { return m_employeeCombo; }
    CQOR_ComboBox* typeCombo() const { return m_type; }
    CQOR_ComboBox* payCodeCombo() const { return m_payCode; }
    CQOR_ComboBox* jobCombo() const { return m_job; }
    CQOR_Input* hoursInput() const { return m_hours; }
    CQOR_Input* rateInput() const { return m_rate; }
    QLabel* rateLabel() const { return m_rateLabel; }
    CReportCtrl* entryList() const { return m_entries; }
    QLabel* employeeText() const { return m_employeeText; }
    QLabel* totalText() const { return m_total; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* endButton() const { return m_end; }
    // The list row of the employee's line count ("C"), -1 when not listed.
    int ListRowOf(const std::string& number) const;
    static constexpr int kCountColumn = 2;

    // Where the Auto Processing dialog's choice comes from (the dialog unless replaced): false
    // when cancelled.
    struct AutoChoice {
        int frequency = 0, payCode = -1, job = 0;
    };
    using AskAutoChoice = std::function<bool(AutoChoice*)>;
    void setAutoChoiceAsker(AskAutoChoice ask) { m_askAuto = std::move(ask); }
    // Where the report's rows are shown (the report dialog unless replaced).
    using ShowReport = std::function<void()>;
    void setReportShower(ShowReport show) { m_showReport = std::move(show); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void CreateToolBar();
    void LayoutControls();
    void EnableEntry(bool open);
    void ShowEntryRows();
    void UpdateTotal();
    void UpdateLineCount(const std::string& number);
    void StoreEntry();
    void OnListSelection();
    void FillPayCodes();

    CEmployeeListCtrl* m_list = nullptr;
    CQOR_Input* m_employeeInput = nullptr;
    CQOR_ComboBox* m_employeeCombo = nullptr;
    CThemedGroupBox* m_employeeBox = nullptr;
    QLabel* m_employeeText = nullptr;
    CThemedGroupBox* m_sheetBox = nullptr;
    CThemedGroupBox* m_inputBox = nullptr;
    QLabel *m_typeLabel = nullptr, *m_payCodeLabel = nullptr, *m_hoursLabel = nullptr, *m_rateLabel = nullptr,
           *m_jobLabel = nullptr;
    CQOR_ComboBox* m_type = nullptr;
    CQOR_ComboBox* m_payCode = nullptr;
    CQOR_Input* m_hours = nullptr;
    CQOR_Input* m_rate = nullptr;
    CQOR_ComboBox* m_job = nullptr;
    QPushButton *m_add = nullptr, *m_reset = nullptr, *m_delete = nullptr, *m_end = nullptr,
                *m_close = nullptr;
    CReportCtrl* m_entries = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_periodEnding = nullptr;
    std::unique_ptr<CButtonBar> m_toolBar;

    TimeSheetEmployee m_open;
    std::string m_employee;
    std::string m_entryDate;
    bool m_ended = false;
    bool m_closing = false;
    bool m_listDriven = false;
    bool m_filling = false;
    AskAutoChoice m_askAuto;
    ShowReport m_showReport;
};
