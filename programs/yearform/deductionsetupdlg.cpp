/*
 * Edits the T4 box and type of the deductions held in g_deductionTable. The setup dialog lists the
 * table and keeps each entry's position as the row key; OnModify hands that key to the modify
 * dialog, which loads the entry into two combos and writes it back in accept. DrawRow then reads
 * the entry again, so the shared table is the one link between the two dialogs. Box 0 means that
 * no box is assigned, and then the type is 0 too.
 */
#include "deductionsetupdlg.h"

#include "ansitext.h"
#include "deductiondefinition.h"
#include "reportctrl.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <string>

namespace {

// The first string is the item data: accept turns it into the stored number, and the constructor
// looks the stored number up by it, so it must stay plain digits.
const char* const kBoxes[][2] = {{"30", "30 - Housing"}, {"32", "32 - Travel"}, {"34", "34 - Auto"},
                                 {"36", "36 - Loans"},   {"38", "38 - Stocks"}, {"40", "40 - Other Benefits"}};

} // namespace

// The position indexes the table with no check here, so the caller must pass a filled entry.
CDeductionModifyDlg::CDeductionModifyDlg(int position, QWidget* parent) : QDialog(parent), m_position(position) {
    const DeductionDefinition& d = g_deductionTable.entry[position];
    setWindowTitle(ui_fromAnsi(std::string("Deduction - ") + d.name));
    m_box = new QComboBox(this);
    for (const auto& b : kBoxes)
        m_box->addItem(QString::fromLatin1(b[1]), QString::fromLatin1(b[0]));
    m_type = new QComboBox(this);
    m_type->addItem("Allowance", "A");
    m_type->addItem("Taxable Benefit", "B");
    m_type->setCurrentIndex(0);
    // With box 0 the combos stay on their first items, so OK on such a deduction stores box 30 and
    // type A.
    if (d.t4Box != 0) {
        // Box 34 is looked up as "34" and selects index 2; a number that is not in kBoxes gives -1
        // and leaves the first item selected.
        const int box = m_box->findData(QString::number(d.t4Box));
        if (box >= 0)
            m_box->setCurrentIndex(box);
        const int type = m_type->findData(QString(QChar(d.t4Type == 'B' ? 'B' : 'A')));
        m_type->setCurrentIndex(type);
    }
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("T4 Box Number"), 0, 0);
    grid->addWidget(m_box, 0, 1);
    grid->addWidget(new QLabel("Deduction Type"), 1, 0);
    grid->addWidget(m_type, 1, 1);
    grid->addWidget(new QLabel("See page 43 in deduction\nGuide for options"), 2, 0, 1, 2);
    auto* ok = new QPushButton("OK");
    auto* cancel = new QPushButton("Cancel");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

// Reached from the OK button as well, since QDialog::accept is virtual. The table is written
// before the dialog closes, so the caller can redraw at once.
void CDeductionModifyDlg::accept() {
    DeductionDefinition& d = g_deductionTable.entry[m_position];
    d.t4Box = std::atoi(m_box->currentData().toString().toLatin1().constData());
    d.t4Type = 0;
    if (d.t4Box != 0)
        d.t4Type = m_type->currentData().toString().toLatin1().at(0);
    QDialog::accept();
}

CDeductionSetupDlg::CDeductionSetupDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Deduction / Benefit Setup");
    m_list = new CReportCtrl(this);
    m_list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_list->InsertColumn(0, "Deduction", 0, 220, 0);
    m_list->InsertColumn(1, "T4 Box", 0, 60, 1);
    m_list->InsertColumn(2, "Type", 0, 90, 2);
    // Entries start at 1, and the second test keeps a larger count from running past the table.
    for (int n = 1; n <= g_deductionTable.count && n <= kDeductionTableSize; ++n) {
        const int row = m_list->InsertRow(m_list->GetRowCount(), "");
        // The key must be set before DrawRow, which finds the entry through it.
        m_list->SetRowKey(row, n);
        DrawRow(row);
    }
    auto* modify = new QPushButton("Modify");
    auto* close = new QPushButton("Close");
    connect(modify, &QPushButton::clicked, this, &CDeductionSetupDlg::OnModify);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { OnModify(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(modify);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(420, 360);
}

void CDeductionSetupDlg::DrawRow(int row) {
    const DeductionDefinition& d = g_deductionTable.entry[m_list->GetRowKey(row)];
    m_list->SetCellText(row, 0, d.name);
    // The temporary string lives until the call ends, so its c_str() is valid for the length of
    // the call.
    m_list->SetCellText(row, 1, d.t4Box != 0 ? std::to_string(d.t4Box).c_str() : "");
    m_list->SetCellText(row, 2, d.t4Box != 0 ? (d.t4Type == 'A' ? "Allowance" : "Benefit") : "");
}

void CDeductionSetupDlg::OnModify() {
    const int row = m_list->FindNextRow(RPT_SELECTED, -1);
    if (row < 0)
        return;
    CDeductionModifyDlg modify(m_list->GetRowKey(row), this);
    if (modify.exec() == QDialog::Accepted)
        DrawRow(row);
}
