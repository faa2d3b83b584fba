#pragma once
// The page "User Defined": a report type, a definition of the data folder, a sort order and up
// to four limits; the report previewed or printed as text, or exported as a spreadsheet.

#include "reportpage.h"
#include "userreport.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class CQOR_ComboBox;
class CQOR_Input;
class QPushButton;
class QTableWidget;

class CReportLimitDlg : public QDialog {
public:
    CReportLimitDlg(int type, const ReportLimit& limit, QWidget* parent);
    void OnFieldChange();
    void OnOK();
    const ReportLimit& limit() const { return m_limit; }
    CQOR_ComboBox* field() const { return m_field; }
    CQOR_Input* minimum() const { return m_min; }
    CQOR_Input* maximum() const { return m_max; }

private:
    int m_type;
    ReportLimit m_limit;
    CQOR_ComboBox* m_field;
    CQOR_Input* m_min;
    CQOR_Input* m_max;
};

class CUserDefinedPage : public CReportPage {
public:
    explicit CUserDefinedPage(QWidget* parent);
    void Init(const PayReportContext& context) override;
    void Generate(const PayReportContext& context) override;
    void OnTypeChange();
    void OnAddLimit();
    void OnEditLimit();
    void OnRemoveLimit();
    // A report is chosen in "Report Name".
    bool HasReport() const;
    // Generates the chosen report into a spreadsheet job on the file.
    void Export(const PayReportContext& context, const std::string& path);

    int type() const;
    CQOR_ComboBox* reportType() const { return m_type; }
    CQOR_ComboBox* reportName() const { return m_name; }
    CQOR_ComboBox* sortOrder() const { return m_sort; }
    QTableWidget* limitList() const { return m_list; }
    const std::vector<ReportLimit>& limits() const { return m_limits; }
    // Runs the limit dialog; true on OK. Tests replace it.
    std::function<bool(CReportLimitDlg&)> runLimit;

private:
    void FillLimitList();
    int SelectedRow() const;

    CQOR_ComboBox* m_type;
    CQOR_ComboBox* m_name;
    CQOR_ComboBox* m_sort;
    QTableWidget* m_list;
    QPushButton *m_add, *m_edit, *m_remove;
    std::vector<ReportLimit> m_limits;
    std::string m_folder;
    bool m_payAlone = false;
};
