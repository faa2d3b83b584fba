/*
 * Lets the user tick the deductions that count in gross earnings and writes the T4 summary of one
 * run to a PDF. The constructor fills the checklist from g_deductionTable and stores each table
 * position as the row key. OnViewSummary turns the ticked keys into flags through Included, has
 * the totals computed from the run, and writes them under the company header. The run is held by
 * reference, so the caller's run must outlive the dialog.
 */
#include "t4summarydlg.h"

#include "ansitext.h"
#include "datapath.h"
#include "deductiondefinition.h"
#include "msgseam.h"
#include "numtext.h"
#include "payname.h"
#include "qorcommon.h"
#include "reportctrl.h"
#include "sessionenvironment.h"
#include "t4output.h"
#include "t4summary.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

CT4SummaryDlg::CT4SummaryDlg(const T4Run& run, double eiFactor, QWidget* parent)
    : QDialog(parent), m_run(run), m_eiFactor(eiFactor) {
    setWindowTitle("T4 Summary");
    m_year = new QLineEdit(QString::number(run.year), this);
    m_year->setMaxLength(4);
    m_factor = new QLineEdit(QString::fromStdString(num_printf("%.3f", eiFactor)), this);
    m_factor->setEnabled(false);
    m_list = new CReportCtrl(this);
    m_list->SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    m_list->InsertColumn(0, "Title", 0, 180, 0);
    // Table entries count from 1, and the loop stops at the smaller of the loaded count and the
    // table size.
    for (int n = 1; n <= g_deductionTable.count && n <= kDeductionTableSize; ++n) {
        char text[64];
        // Entry 1 becomes "A." and entry 6 "F."; the name is padded or cut to exactly 12
        // characters.
        std::snprintf(text, sizeof text, "%c.  %-12.12s", 'A' + n - 1, g_deductionTable.entry[n].name);
        const int row = m_list->InsertRow(m_list->GetRowCount(), text);
        // Included reads this key, so row 2 maps to entry 3 whatever the row's index.
        m_list->SetRowKey(row, n);
    }
    auto* view = new QPushButton("View Summary");
    auto* close = new QPushButton("Close");
    view->setAutoDefault(false);
    close->setAutoDefault(false);
    connect(view, &QPushButton::clicked, this, &CT4SummaryDlg::OnViewSummary);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Year Ending"), 0, 0);
    grid->addWidget(m_year, 0, 1);
    grid->addWidget(new QLabel("EI Factor"), 1, 0);
    grid->addWidget(m_factor, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(view);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(new QLabel("Deductions to include in Gross Earnings"));
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(300, 380);
}

std::array<bool, 25> CT4SummaryDlg::Included() const {
    // Position 0 stays false because keys start at 1; a key has to stay below 25.
    std::array<bool, 25> included{};
    for (int row = 0; row < m_list->GetRowCount(); ++row) {
        if (m_list->GetRowState(row) & RPT_CHECKED)
            included[static_cast<size_t>(m_list->GetRowKey(row))] = true;
    }
    return included;
}

std::string CT4SummaryDlg::OutputPath() {
    return t4output_pdfPath("T4summary");
}

void CT4SummaryDlg::OnViewSummary() {
    const std::string path = OutputPath();
    // An old file that cannot be removed ends the command before anything is computed.
    if (!t4output_removeOld(path))
        return;
    _messagewindow_settext("Generating PDF...");
    const T4SummaryTotals totals = t4summary_compute(m_run, Included(), m_eiFactor);
    T4SummaryHeader header;
    // The typed year reaches only the heading; the totals still come from m_run.
    header.yearEnding = ui_toAnsi(m_year->text());
    header.businessNumber = g_companyHeader.businessNumber;
    header.name = g_companyHeader.companyName;
    header.address = g_companyHeader.address;
    header.city = g_companyHeader.city;
    header.postalCode = g_companyHeader.postalCode;
    t4summary_writePdf(path.c_str(), 1, header, totals);
    _messagewindow_settext("");
}

void CT4SummaryDlg::keyPressEvent(QKeyEvent* event) {
    // Enter is swallowed here, since QDialog would otherwise use it to press a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}
