/*
 * Builds the whole report window in its constructor: a list of eight columns, filled once from
 * timesheet_reportRows, above an OK button that accepts the dialog.
 */
#include "timesheetreportdlg.h"

#include "reportctrl.h"
#include "timesheetentry.h"

#include <QPushButton>
#include <QVBoxLayout>

CTimeSheetReportDlg::CTimeSheetReportDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Report");
    setFont(QFont("Tahoma", 9));
    m_list = new CReportCtrl(this);
    m_list->setObjectName("report");
    const std::pair<const char*, int> columns[] = {{"#", 6},     {"Name", 25}, {"Type", 10}, {"Code", 20},
                                                   {"Hours", 8}, {"Rate", 8},  {"Job", 15},  {"Total", 10}};
    for (const auto& [title, width] : columns) {
        CReportColumnDef c;
        c.title = title;
        c.width = width;
        m_list->AddColumn(c);
    }
    for (const TimeSheetReportRow& r : timesheet_reportRows()) {
        const int row = m_list->InsertRow(m_list->GetRowCount(), r.number.c_str());
        // InsertRow has already set the number in column 0, so these seven texts start one column
        // later: the name, cells[0], goes to column 1 and the total, cells[6], to column 7. Their
        // order must follow the column table above.
        const std::string* cells[] = {&r.name, &r.type, &r.code, &r.hours, &r.rate, &r.job, &r.total};
        for (int c = 0; c < 7; ++c)
            m_list->SetItemTextRaw(row, c + 1, cells[c]->c_str());
    }
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    layout->addLayout(row);
    resize(900, 500);
}
