#pragma once
// "Export Summary": the batch's count and totals shown before the T4 return is written;
// Continue writes it, Cancel leaves the batch as it is.

#include <QDialog>

#include <string>
#include <utility>
#include <vector>

class CReportCtrl;

class CExportSummaryDlg : public QDialog {
    Q_OBJECT
public:
    CExportSummaryDlg(const std::vector<std::pair<std::string, std::string>>& rows, QWidget* parent = nullptr);
    CReportCtrl* list() const { return m_list; }

private:
    CReportCtrl* m_list;
};
