#pragma once
// "Report": every line of every time-sheet entry, in file order.

#include <QDialog>

class CReportCtrl;

class CTimeSheetReportDlg : public QDialog {
public:
    explicit CTimeSheetReportDlg(QWidget* parent = nullptr);
    CReportCtrl* list() const { return m_list; }

private:
    CReportCtrl* m_list = nullptr;
};
