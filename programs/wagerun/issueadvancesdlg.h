#pragma once
// "Issue Advances": advances collected one by one (Add) or from every employee's standing
// advance rate (Auto Add), reviewed, removed, and processed like the pay run's payments.

#include "advancedlg.h"
#include "payrundriver.h"
#include "payrunprocess.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CChequeDetailsDlg;
class CPrinterCombo;
class CQOR_Input;
class CReportCtrl;
class QLabel;

class CIssueAdvancesDlg : public QDialog {
    Q_OBJECT
public:
    explicit CIssueAdvancesDlg(QWidget* parent = nullptr);
    ~CIssueAdvancesDlg() override;

    // The start-up; false when the dialog closed on the way.
    bool Start();

    // Seams for a caller without a window (tests); empty ones run the dialogs.
    using AdvanceChooser = std::function<bool(AdvanceChoice&)>;
    void SetAdvanceChooser(AdvanceChooser choose) { m_chooseAdvance = std::move(choose); }
    using Delivery = std::function<int(const std::string& printFile)>;
    void SetDelivery(Delivery delivery) { m_deliver = std::move(delivery); }
    using ModeChooser = std::function<int(int payments)>;
    void SetModeChooser(ModeChooser chooser) { m_chooseMode = std::move(chooser); }
    using DetailRunner = std::function<void(CChequeDetailsDlg&)>;
    void SetDetailRunner(DetailRunner run) { m_runDetail = std::move(run); }

    void OnAdd();
    void OnAutoAdd();
    void OnRemove();
    void OnDetail();
    void OnProcessSelected();
    void OnPrinterChanged();
    void SelectRows(const std::vector<int>& rows);

    CReportCtrl* list() const { return m_list; }
    CQOR_Input* paymentDate() const { return m_date; }
    CQOR_Input* nextCheque() const { return m_nextCheque; }
    CQOR_Input* nextDeposit() const { return m_nextDeposit; }
    CPrinterCombo* destination() const { return m_printer; }
    QLabel* settingsText() const { return m_settings; }
    std::vector<WorkRecord>& Advances() { return m_advances; }
    const std::string& LastPrintFile() const { return m_lastPrintFile; }

    // Enter does nothing; Close ends everything.
    void accept() override {}
    void reject() override;

private:
    void AddAdvance(const std::string& employee, double amount);
    void ShowRow(int index);
    void FillList();
    std::vector<int> SelectedRows() const;
    int Deliver(const std::string& file);
    void CloseAll();

    CPayRunClient m_client;
    std::vector<WorkRecord> m_advances;
    CReportCtrl* m_list = nullptr;
    CQOR_Input* m_date = nullptr;
    CQOR_Input* m_nextCheque = nullptr;
    CQOR_Input* m_nextDeposit = nullptr;
    CPrinterCombo* m_printer = nullptr;
    QLabel* m_printerLabel = nullptr;
    QLabel* m_settings = nullptr;
    int m_micrSetting = 0;
    AdvanceChooser m_chooseAdvance;
    Delivery m_deliver;
    ModeChooser m_chooseMode;
    DetailRunner m_runDetail;
    std::string m_lastPrintFile;
    std::vector<std::string> m_printFiles;
    bool m_open = false;
};
