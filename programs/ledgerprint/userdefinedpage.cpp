#include "userdefinedpage.h"

#include "combobox.h"
#include "pagehelpers.h"
#include "report.h"

#include <QFormLayout>

CUserDefinedPage::CUserDefinedPage(QWidget* parent) : CReportPage(parent) {
    auto* form = new QFormLayout(this);
    m_name = page_addList(this, form, "Report Name", {}, "");
    m_name->setCurrentIndex(-1);
}

void CUserDefinedPage::Init(const PayReportContext&) {}

bool CUserDefinedPage::HasReport() const {
    return m_name->currentIndex() >= 0;
}

void CUserDefinedPage::Generate(const PayReportContext&) {}

void CUserDefinedPage::Export(const PayReportContext& context, const std::string& path) {
    g_reportOutput.spreadsheet.fileName = path;
    if (report_startJob(ReportToSpreadsheet) != ReportStarted)
        return;
    Generate(context);
    report_endJob();
}
