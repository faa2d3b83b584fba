/*
 * Shows one payment in three lists and lets the user override its results. The dialog works on the
 * caller's WorkRecord through a pointer, so the record must outlive it, and an accepted override
 * changes that record at once; closing the dialog saves and undoes nothing. The summary combo and
 * the deductions list take the same path: the stored flag and value go into an OverrideValues,
 * Edit lets them be changed, chequedetails_applyOverride stores them, and FillLists rebuilds all
 * three lists from the record.
 */
#include "chequedetailsdlg.h"

#include "msgseam.h"
#include "overridedlg.h"
#include "reportctrl.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

struct Column {
    const char* title;
    int type, width;
};

CReportCtrl* makeList(QWidget* parent, std::initializer_list<Column> columns) {
    auto* list = new CReportCtrl(parent);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // With sorting by header off, the rows keep the order in which the row builders deliver them.
    list->EnableHeaderSort(false);
    for (const Column& c : columns)
        list->AddColumn(CReportColumnDef{c.title, c.type, c.width, ""});
    return list;
}

// The old rows go first, since this runs again after each override. InsertRow already sets the
// first cell, which is why the inner loop starts at 1. The key must be set for every row:
// OnDeductionOverride finds its deduction through it.
void fill(CReportCtrl* list, const std::vector<DetailRow>& rows) {
    while (list->GetRowCount() > 0)
        list->DeleteRow(0, false);
    for (const DetailRow& r : rows) {
        const int row = list->InsertRow(list->GetRowCount(), r.cells.empty() ? "" : r.cells[0].c_str());
        for (size_t c = 1; c < r.cells.size(); ++c)
            list->SetCellText(row, static_cast<int>(c), r.cells[c].c_str());
        list->SetRowKey(row, r.key);
    }
}

// The list changes its parent here: the group box takes it over from the dialog, and Qt deletes it
// together with the box.
QWidget* framed(const char* title, QWidget* inner, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    inner->setParent(box);
    layout->addWidget(inner);
    return box;
}

} // namespace

CChequeDetailsDlg::CChequeDetailsDlg(WorkRecord* payment, int mode, QWidget* parent)
    : QDialog(parent), m_payment(payment), m_mode(mode) {
    setWindowTitle("Cheque Details");
    setFont(QFont("Tahoma", 10));
    m_summary = makeList(this, {{"", '@', 18}, {"Value", '@', 11}});
    m_summary->setObjectName("summary");
    m_timeSheet = makeList(this, {{"Pay Code", '@', 12}, {"Hours", 'C', 10}, {"Rate", 'C', 10}, {"Total", 'C', 10}});
    m_timeSheet->setObjectName("timeSheet");
    m_deductions = makeList(this, {{"Title", '@', 12}, {"Amount", 'C', 8}, {"Rule", '@', 12}, {"Explanation", '@', 12}});
    m_deductions->setObjectName("deductions");
    for (CReportCtrl* list : {m_summary, m_timeSheet, m_deductions})
        list->horizontalHeader()->setStretchLastSection(true);

    m_override = new QComboBox(this);
    // The override number travels as item data because the position says nothing about it: in
    // advance mode "Payment Type" sits at index 1, in full mode behind six others.
    for (const OverrideChoice& c : chequedetails_overrideChoices(*payment, mode))
        m_override->addItem(QString::fromStdString(c.title), c.number);
    m_overrideButton = new QPushButton("Override", this);
    m_overrideButton->setEnabled(mode == ChequeDetailsFull);
    auto* close = new QPushButton("Close", this);
    close->setDefault(true);

    auto* left = new QVBoxLayout;
    left->addWidget(framed("Summary", m_summary, this), 1);
    auto* overrideRow = new QHBoxLayout;
    overrideRow->addWidget(new QLabel("Override", this));
    overrideRow->addWidget(m_override, 1);
    left->addLayout(overrideRow);
    auto* right = new QVBoxLayout;
    right->addWidget(framed("Time Sheet Entries", m_timeSheet, this), 1);
    right->addWidget(framed("Calculated Deductions / Benefits", m_deductions, this), 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_overrideButton);
    buttons->addStretch();
    buttons->addWidget(close);
    right->addLayout(buttons);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left, 2);
    main->addLayout(right, 3);
    resize(900, 560);

    // Qt emits activated for a choice made by the user only, even if the item did not change, so
    // setting the index from code does not start another override.
    connect(m_override, &QComboBox::activated, this, [this](int index) { OnSummaryOverride(index); });
    connect(m_overrideButton, &QPushButton::clicked, this, &CChequeDetailsDlg::OnDeductionOverride);
    connect(m_deductions, &QAbstractItemView::doubleClicked, this, [this] { OnDeductionOverride(); });
    connect(close, &QPushButton::clicked, this, &CChequeDetailsDlg::accept);
    FillLists();
}

void CChequeDetailsDlg::FillLists() {
    fill(m_summary, chequedetails_summaryRows(*m_payment, m_mode));
    fill(m_timeSheet, chequedetails_timeSheetRows(*m_payment));
    fill(m_deductions, chequedetails_deductionRows(*m_payment));
    // Each column as wide as its texts, the last one taking what is left: the lists are filled
    // before the window has its size, so a fit to the window's width would cut every label.
    for (CReportCtrl* list : {m_summary, m_timeSheet, m_deductions})
        list->resizeColumnsToContents();
}

// With an editor set, its answer counts and no window opens. Otherwise values is overwritten only
// when the dialog is accepted; after a cancel the callers skip both the storing and the refill.
bool CChequeDetailsDlg::Edit(OverrideValues& values) {
    if (m_edit)
        return m_edit(values);
    COverrideDlg dialog(values, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    values = dialog.Values();
    return true;
}

void CChequeDetailsDlg::OnSummaryOverride(int item) {
    // An item outside the combo counts as number 0, the same as "<Select>", and opens nothing.
    const int number = item >= 0 && item < m_override->count() ? m_override->itemData(item).toInt() : 0;
    if (number > 0) {
        OverrideValues v;
        v.number = number;
        v.enabled = m_payment->overrideFlag[number] != 0;
        v.value = m_payment->overrideValue[number];
        if (Edit(v)) {
            // The record has to change before the refill, because the lists are built from it
            // alone.
            chequedetails_applyOverride(m_payment, number, v.enabled, v.value, m_mode);
            FillLists();
        }
    }
    // The combo returns to "<Select>" on every path, after a cancel too, so it acts as a menu and
    // not as a display of the current override. The blocker keeps its signals quiet until the
    // function ends.
    const QSignalBlocker quiet(m_override);
    m_override->setCurrentIndex(0);
}

void CChequeDetailsDlg::OnDeductionOverride() {
    // The button is disabled in advance mode, but a double click on the list still arrives here,
    // so the mode is checked again.
    if (m_mode == ChequeDetailsAdvance)
        return;
    // Without a selection model the list of rows is empty, which ends in the same message as no
    // selection.
    const QModelIndexList selected =
        m_deductions->selectionModel() ? m_deductions->selectionModel()->selectedRows() : QModelIndexList{};
    if (selected.size() != 1) {
        msg_box("Please select one deduction to override", "Deduction");
        return;
    }
    // The key is used and not the row number, since inactive deductions have no row.
    const int d = m_deductions->GetRowKey(selected[0].row());
    OverrideValues v = chequedetails_deductionOverride(*m_payment, d);
    if (Edit(v)) {
        chequedetails_applyOverride(m_payment, v.number, v.enabled, v.value, m_mode);
        FillLists();
    }
    const QSignalBlocker quiet(m_override);
    m_override->setCurrentIndex(0);
}
