#pragma once
// "Calculate": the pay run. It opens the client's payroll files, finishes a run that stopped
// part way, confirms the pay periods, builds and calculates a payment per pending pay
// transaction, lists them by pay frequency, and processes a selection of them (printing, the
// update and the clean-up of the list).

#include "debugtools.h"
#include "payrundriver.h"
#include "payrunprocess.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CButtonBar;
class CChequeDetailsDlg;
class CEiPeriodFile;
class CPrinterCombo;
class CQOR_Input;
class CReportCtrl;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

class CCalculateDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCalculateDlg(QWidget* parent = nullptr);
    ~CCalculateDlg() override;

    // The start-up; false when the dialog closed on the way (nothing but the lock was touched).
    bool Start();

    // Hands a finished print file to its destination; 1 when delivered. The real one prints.
    using Delivery = std::function<int(const std::string& printFile)>;
    void SetDelivery(Delivery delivery) { m_deliver = std::move(delivery); }
    // The process dialog's choice, for a caller without a window (tests); empty runs the dialog.
    using ModeChooser = std::function<int(int payments)>;
    void SetModeChooser(ModeChooser chooser) { m_chooseMode = std::move(chooser); }
    // The EI Payroll Period dialog's answer, for tests; empty runs the dialog.
    using PeriodConfirmer = std::function<bool()>;
    void SetPeriodConfirmer(PeriodConfirmer confirm) { m_confirmPeriods = std::move(confirm); }

    // Cheque Details of the one selected payment, for tests (empty runs the dialog).
    using DetailRunner = std::function<void(CChequeDetailsDlg&)>;
    void SetDetailRunner(DetailRunner run) { m_runDetail = std::move(run); }
    // The Open Pay Periods dialog's answer, for tests; empty runs the dialog.
    using OpenPeriodsConfirmer = std::function<bool(const std::vector<struct OpenPayPeriodRow>&)>;
    void SetOpenPeriodsConfirmer(OpenPeriodsConfirmer confirm) { m_confirmOpenPeriods = std::move(confirm); }

    // The Debug tools' grids and prompts, for tests; empty ones use the quick dump and the
    // question box.
    using GridShower = std::function<void(const DebugGrid&)>;
    void SetGridShower(GridShower show) { m_showGrid = std::move(show); }
    using Prompt = std::function<std::string(const std::string& prompt, const std::string& title,
                                             const std::string& defaultAnswer)>;
    void SetPrompt(Prompt prompt) { m_prompt = std::move(prompt); }

    void OnProcessSelected();
    void OnChequeDetail();
    // Vacation Payment, Bonus and Lump Sum (kind 1, 2, 3); the posted rows go afterwards.
    using IssueRunner = std::function<void(class CIssuePaymentDlg&)>;
    void SetIssueRunner(IssueRunner run) { m_runIssue = std::move(run); }
    void OnIssuePayment(int kind);
    // The Debug menu (on the maker's internal servers only).
    QMenu* debugMenu() const { return m_debugMenu; }
    void OnAnalyzeLine();
    void OnDetailedView();
    void OnSplitLine();
    void OnEiWeekNumbers();
    void OnLoadTaxTable(int province);
    // The destination combo changed: MICR follows the MICR settings unless the destination is
    // a pseudo one.
    void OnDestinationChanged();
    void SelectRows(const std::vector<int>& rows);

    CReportCtrl* list() const { return m_list; }
    CQOR_Input* nextCheque() const { return m_nextCheque; }
    CQOR_Input* nextDeposit() const { return m_nextDeposit; }
    CQOR_Input* stubMessage() const { return m_stubMessage; }
    QGroupBox* tablesGroup() const { return m_tables; }
    QLabel* settingsText() const { return m_settings; }
    CPrinterCombo* destination() const { return m_printer; }
    CButtonBar* buttonBar() const { return m_bar.get(); }
    std::vector<WorkRecord>& Payments() { return m_payments; }
    const std::string& LastPrintFile() const { return m_lastPrintFile; }

    // The texts the list shows.
    static std::string HeadingText(const std::string& name, const std::string& periodDate,
                                   const std::string& paymentDate);
    static std::string TaxTableTitle();
    static std::string ChequeSettingsText(bool payAlone);

    // Close, Exit and Escape: everything is closed, then the dialog ends.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void CreateButtonBar();
    // Payments whose employee's records changed since they were calculated are calculated
    // again and their rows rewritten; their employee numbers.
    std::vector<std::string> RecalculateChanged(const std::vector<int>& indexes);
    int Deliver(const std::string& file);
    void BuildPayments();
    void BuildDebugMenu();
    void ShowGrid(const DebugGrid& grid);
    std::string Ask(const std::string& prompt, const std::string& title, const std::string& defaultAnswer, int type,
                    int length);
    int SingleSelectedRow();
    void SetupColumns(bool detailed = false);
    void FillList();
    void ShowPaymentRow(int index, int row);
    void RemovePostedRows(const std::vector<int>& posted);
    std::vector<int> SelectedPaymentRows();
    void CloseAll();
    void Layout();

    CPayRunClient m_client;
    std::unique_ptr<CEiPeriodFile> m_eiPeriods;
    std::vector<WorkRecord> m_payments;
    CReportCtrl* m_list = nullptr;
    CQOR_Input* m_nextCheque = nullptr;
    CQOR_Input* m_nextDeposit = nullptr;
    CQOR_Input* m_stubMessage = nullptr;
    QGroupBox* m_tables = nullptr;
    QGroupBox* m_chequeBox = nullptr;
    QLabel* m_settings = nullptr;
    QPushButton* m_process = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_detail = nullptr;
    QLabel* m_printerLabel = nullptr;
    CPrinterCombo* m_printer = nullptr;
    std::unique_ptr<CButtonBar> m_bar;
    int m_micrSetting = 0; // the MICR option as the settings gave it
    DetailRunner m_runDetail;
    IssueRunner m_runIssue;
    GridShower m_showGrid;
    Prompt m_prompt;
    QMenu* m_debugMenu = nullptr;
    bool m_splitCopies = false; // the payments are Split Line's copies: a Test Run only
    OpenPeriodsConfirmer m_confirmOpenPeriods;
    Delivery m_deliver;
    ModeChooser m_chooseMode;
    PeriodConfirmer m_confirmPeriods;
    std::string m_lastPrintFile;
    std::vector<std::string> m_printFiles; // removed when the dialog closes
    bool m_open = false;
};
