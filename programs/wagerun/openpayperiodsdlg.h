#pragma once
// "Open Pay Periods": the payments whose employee has already been paid in the EI period of
// the payment's pay-period date; Ignore goes on after a warning, Close stops the pay run.

#include "workrecord.h"

#include <QDialog>

#include <string>
#include <vector>

class CEiPeriodFile;
class CReportCtrl;
class QLabel;

struct OpenPayPeriodRow {
    std::string employee; // without leading zeros
    std::string name;
    std::string payPeriod; // the frequency's name
    std::string lastPaid;  // the EI period record's pay-period date, as stored
};

// The payments with a record of their employee for the ISO week of their pay-period date.
std::vector<OpenPayPeriodRow> openpayperiods_rows(const std::vector<WorkRecord>& payments, CEiPeriodFile& eiPeriods);

class COpenPayPeriodsDlg : public QDialog {
    Q_OBJECT
public:
    COpenPayPeriodsDlg(const std::vector<OpenPayPeriodRow>& rows, QWidget* parent = nullptr);

    static std::string MessageText();
    static std::string IgnoreQuestion();
    // Ignore: OK after Yes to the warning.
    void OnIgnore();
    // Enter does nothing.
    void accept() override {}

    CReportCtrl* list() const { return m_list; }

private:
    CReportCtrl* m_list = nullptr;
};
