#pragma once
// The employees program's one window: the employee list on the left, the Employee ID box, the
// record in a header and tabs, and the buttons of the mode along the bottom.

#include "deductionspage.h"
#include "eiperiodfile.h"
#include "emplock.h"
#include "lockadvisefile.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class CEmployeeListCtrl;
class CSlipsPage;
class CNotesEdit;
class CQOR_ComboBox;
class CQOR_Input;
class QLabel;
class QPushButton;
class QTabWidget;

enum class EmployeeMode { Idle, New, Edit, View };

struct FieldControlEntry {
    int page = 99; // tab index, 99 the header
    int source = 0; // 0 master, 1 pay rate of a pay code, 2 bank account
    int field = 0;
    int row = 0, column = 0, labelRow = 0, labelColumn = 0;
    int check = 0; // 1 required, 2 recommended
    std::string label;
    CQOR_Input* input = nullptr;
    CQOR_ComboBox* choice = nullptr;
    QLabel* labelWidget = nullptr;
};

class CEmployeesDlg : public QDialog {
public:
    explicit CEmployeesDlg(QWidget* parent = nullptr);
    ~CEmployeesDlg() override;

    void OpenFiles();
    void CloseFiles();
    void FillEmployeeList();
    int LoadEmployee(int edit);
    void ClearEmployee();
    void LayoutButtons();
    void ReleaseEmployeeLock(long address);

    // The age beside Date of Birth, from the input's date.
    void ShowAge();

    void OnNewEmployee();
    void OnEditEmployee();
    void OnDelete();
    void OnDocuments();
    void OnCancel();
    // True when the employee was written.
    bool OnSave();
    void OnReactivate();
    void OnModifyBanking();
    void UpdateBankingButton();
    void OnUtilities();
    void OnUtilitiesCommand(int command);
    void SaveNotes();
    // source 0 master, 1 pay rate (field = pay code), 2 bank account, 3 year to date.
    void RecordChange(int source, int field, const std::string& oldText, const std::string& newText);
    void RecordNumberChange(int source, int field, const std::string& stored, double value);
    int OnEmployeeIdEnter(const std::string& typed);
    void OnListItemChanged();

    // Where New asks for the number (the library's question box unless replaced).
    using AskId = std::function<std::string(const std::string& proposal)>;
    void setIdAsker(AskId ask) { m_askId = std::move(ask); }
    // How the window runs its modal dialogs (exec unless a test drives them).
    using DialogRunner = std::function<int(QDialog&)>;
    void setDialogRunner(DialogRunner run) { m_runDialog = std::move(run); }
    // The Utilities menu's commands, as the pop-up menu offers them.
    static constexpr int kYearToDateCommand = 6400, kHistoryCommand = 6402;
    std::vector<std::pair<int, std::string>> utilitiesCommands() const;
    static std::string ProposeEmployeeId();

    EmployeeMode mode() const { return m_mode; }
    bool terminated() const { return m_terminated; }
    const std::string& currentId() const { return m_id; }
    long currentAddress() const { return m_address; }
    CEmployeeListCtrl* list() const { return m_list; }
    CQOR_ComboBox* idCombo() const { return m_idCombo; }
    QPushButton* searchButton() const { return m_search; }
    QTabWidget* tabs() const { return m_tabs; }
    CNotesEdit* notes() const { return m_notes; }
    QLabel* ageLabel() const { return m_age; }
    // Captions of the shown buttons, left to right.
    std::vector<std::string> shownButtons() const;
    QPushButton* button(const std::string& caption) const;
    const std::vector<FieldControlEntry>& fieldControls() const { return m_entries; }
    int FindFieldControl(int source, int field) const;
    std::string FieldText(int source, int field) const;
    QWidget* FieldWidget(int source, int field) const;
    int documentsIcon() const { return m_documentsIcon; }
    CDeductionsPage* deductionsPage() const { return m_deductionsPage; }
    CSlipsPage* slipsPage() const { return m_slipsPage; }
    CEiPeriodFile& eiPeriods() { return m_eiPeriods; }
    // Where History shows the audit trail (the shared library's viewer unless replaced).
    using ShowHistory = std::function<void(int product, const std::string& key, const std::string& secondKey)>;
    void setHistoryViewer(ShowHistory show) { m_showHistory = std::move(show); }
    // The tax year before the one in force: the prior year the Year to Date dialog shows.
    static int PriorYear();
    std::vector<DeductionSlot>& deductionSlots() { return m_deductions; }
    QPushButton* bankingButton() const { return m_banking; }
    int userLevel() const { return m_userLevel; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

private:
    void CreateButtons();
    void CreateTabs();
    void DefineFieldControls();
    void AddFieldControl(int page, int source, int field, int row, int column, int labelColumn, int check,
                         const std::string& label);
    void CreateFieldControls();
    void CreateChoiceLists();
    void SetInfoTipOf(FieldControlEntry& entry, int identifier);
    void LayoutFieldControls();
    void ShowTabPage();
    void LoadNotes();
    void SetFieldText(FieldControlEntry& entry, const std::string& text);
    void EnableFieldControls(bool enable, bool writable);
    void UpdateDocumentsButton();
    void LoadDeductionSlots();
    void ClearDeductionSlots();
    bool ReadYtdDeduction(int deduction, double* amount);
    bool LockYtdRecord(long address);
    // Takes a record's lock without waiting; refused: the message naming its holder.
    bool LockRecord(int dataFile, long address, const char* fileName);
    std::string InputValue(const FieldControlEntry& entry) const;
    void SetDepositStatusChoices(bool withPending);
    void StartNewEmployee(const std::string& id);
    long FindMaster(const std::string& id);

    CEmployeeListCtrl* m_list = nullptr;
    CQOR_ComboBox* m_idCombo = nullptr;
    QPushButton* m_search = nullptr;
    QTabWidget* m_tabs = nullptr;
    CNotesEdit* m_notes = nullptr;
    QLabel* m_age = nullptr;
    QWidget* m_frame = nullptr;
    CDeductionsPage* m_deductionsPage = nullptr;
    CSlipsPage* m_slipsPage = nullptr;
    QPushButton *m_new = nullptr, *m_save = nullptr, *m_edit = nullptr, *m_delete = nullptr,
                *m_utilities = nullptr, *m_reactivate = nullptr, *m_banking = nullptr, *m_documents = nullptr,
                *m_cancel = nullptr;
    std::vector<FieldControlEntry> m_entries;
    int m_pageRates = 0, m_pageDeductions = 1, m_pageAdmin = 2, m_pageDeposit = -1, m_pageNotes = 3,
        m_pageSlips = 4;

    EmployeeMode m_mode = EmployeeMode::Idle;
    bool m_terminated = false;
    std::string m_id;
    long m_address = 0;
    bool m_lockHeld = false;
    bool m_filling = false;
    bool m_depositFiles = false;
    bool m_filesOpen = false;
    bool m_closed = false;
    bool m_edit5 = false;
    bool m_payAlone = false;
    int m_userLevel = 1;
    bool m_bankingApproval = false;
    int m_documentsIcon = 0;
    std::vector<long> m_noteAddresses;
    std::vector<DeductionSlot> m_deductions;
    long m_depositAddress = 0;
    // Re-Start chosen: the year-to-date EI weeks are emptied by the next Save.
    bool m_restart = false;
    // Modify Banking without the approval switch hides the button until the next load.
    bool m_bankingHidden = false;
    bool m_bankRejected = false;
    DialogRunner m_runDialog;
    ShowHistory m_showHistory;
    CEiPeriodFile m_eiPeriods;
    CLockAdviseFile m_lockAdvise;
    CEmployeeProgramLock m_programLock;
    // The program's lock, taken again when a run over all employees held it at start.
    bool HoldProgramLock();
    AskId m_askId;
};
