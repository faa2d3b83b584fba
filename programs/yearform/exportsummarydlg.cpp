/*
 * Shows name and value pairs from the caller in a two-column list and reports the choice through
 * the dialog result: Accepted for Continue, Rejected for Cancel.
 */
#include "exportsummarydlg.h"

#include "reportctrl.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CExportSummaryDlg::CExportSummaryDlg(const std::vector<std::pair<std::string, std::string>>& rows, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Export Summary");
    m_list = new CReportCtrl(this);
    m_list->SetGridLines(true);
    m_list->InsertColumn(0, "Name", 0, 170, 0);
    m_list->InsertColumn(1, "Value", 1, 130, 1);
    // The name goes in with the new row as its first cell, so the value in column 1 is the one
    // cell left to set.
    for (const auto& [name, value] : rows) {
        const int row = m_list->InsertRow(m_list->GetRowCount(), name.c_str());
        m_list->SetCellText(row, 1, value.c_str());
    }
    auto* proceed = new QPushButton("Continue");
    auto* cancel = new QPushButton("Cancel");
    // The object name lets findChild reach this button by name.
    proceed->setObjectName("continue");
    connect(proceed, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(proceed);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(340, 420);
}
