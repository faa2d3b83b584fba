/*
 * Declares three report pages that share the CReportPage life cycle: construct, Init once, then
 * Generate as often as a report is wanted. The accessors return the live widgets, so code outside
 * can read or set the criteria just as a user would, and the next Generate picks them up. The
 * widgets are children of their page and are destroyed with it.
 */
#pragma once
// The pages "CRA Remittance", "Summaries" and "Time Sheets".

#include "remittance.h"
#include "reportpage.h"

#include <vector>

class CQOR_ComboBox;
class CQOR_Input;
class QTableWidget;

class CRemittancePage : public CReportPage {
public:
    explicit CRemittancePage(QWidget* parent);
    void Init(const PayReportContext& context) override;
    // Fills the period list from the cheque history and selects the first period's month.
    void FirstShown(const PayReportContext& context) override;
    void Generate(const PayReportContext& context) override;

    QTableWidget* periods() const { return m_list; }
    // A reference to the page's own vector, empty until FirstShown has loaded it.
    const std::vector<RemittancePeriod>& periodTable() const { return m_periods; }

private:
    QTableWidget* m_list;
    // Kept in the order of the table rows; Generate matches a selected row to its period by index
    // alone.
    std::vector<RemittancePeriod> m_periods;
};

class CSummariesPage : public CReportPage {
public:
    explicit CSummariesPage(QWidget* parent);
    void Init(const PayReportContext& context) override;
    void Generate(const PayReportContext& context) override;
    // Public but not an override: Init calls it directly, and the type list calls it on each
    // change.
    void OnTypeChange();

    CQOR_ComboBox* type() const { return m_type; }
    CQOR_Input* periodStart() const { return m_periodStart; }
    CQOR_Input* periodEnd() const { return m_periodEnd; }
    CQOR_Input* paymentStart() const { return m_paymentStart; }
    CQOR_Input* paymentEnd() const { return m_paymentEnd; }
    CQOR_Input* numberStart() const { return m_numberStart; }
    CQOR_Input* numberEnd() const { return m_numberEnd; }
    CQOR_Input* departmentStart() const { return m_departmentStart; }
    CQOR_Input* departmentEnd() const { return m_departmentEnd; }
    CQOR_Input* eiFactor() const { return m_eiFactor; }
    CQOR_Input* employee() const { return m_employee; }
    CQOR_ComboBox* summarize() const { return m_summarize; }
    CQOR_Input* heading() const { return m_heading; }

private:
    // Copied from the context by Init, because OnTypeChange is called without one.
    bool m_payAlone = false;
    CQOR_ComboBox* m_type;
    CQOR_Input *m_periodStart, *m_periodEnd, *m_paymentStart, *m_paymentEnd, *m_numberStart, *m_numberEnd;
    CQOR_Input *m_departmentStart, *m_departmentEnd, *m_eiFactor, *m_employee, *m_heading;
    CQOR_ComboBox* m_summarize;
};

class CTimeSheetsPage : public CReportPage {
public:
    explicit CTimeSheetsPage(QWidget* parent);
    void Init(const PayReportContext& context) override;
    void Generate(const PayReportContext& context) override;
    CQOR_Input* heading() const { return m_heading; }

private:
    CQOR_Input* m_heading;
};
