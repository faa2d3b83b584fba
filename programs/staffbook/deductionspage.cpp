/*
 * Shows an employee's deductions as list rows and edits one of them at a time. The page and its
 * caller share one vector of slots: Fill and SetRow turn slots into rows, and OnModify hands a
 * slot by reference to the edit dialog, which writes it on Save so that the row can be redrawn.
 * Each row keeps its slot number as key, because inactive definitions get no row and row and slot
 * numbers drift apart. Slots count from 0, while the definition table and the host's year-to-date
 * lookup count from 1. Nothing here writes to a file; the mode, the totals and the way dialogs run
 * come from the host callbacks.
 */
#include "deductionspage.h"

#include "deductionrulelists.h"
#include "deductiontable.h"
#include "input.h"
#include "msgseam.h"
#include "numtext.h"
#include "reportctrl.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kShortBlank = "Deduct amount every payment";

// Amounts are doubles, so they are tested with a tolerance: 0.000004 counts as zero, while 0.001,
// the smallest step the three-decimal amount shows, does not.
bool isZero(double value) {
    return std::fabs(value) < 0.00001;
}

const DeductionDefinition* definitionOf(int slot) {
    // Slots outside the loaded table give null, so callers must test the result. The dialog's "no
    // deduction" value of -1 arrives here as -2 and ends the same way.
    if (slot < 0 || slot >= g_deductionTable.count)
        return nullptr;
    return &g_deductionTable.entry[slot + 1];
}

} // namespace

// ---- Modify Deduction ----

CModifyDeductionDlg::CModifyDeductionDlg(DeductionSlot& slot, int deduction, double ytdAmount, QWidget* parent)
    : QDialog(parent), m_slot(slot), m_amount(new CQOR_Input(this)), m_rules(new CDeductionRuleLists(this)),
      m_maximum(new CQOR_Input(this)) {
    setWindowTitle("Modify Deduction");
    m_amount->setObjectName("amount");
    m_maximum->setObjectName("maximum");
    m_amount->SetFormat('C', 8, 0);
    m_maximum->SetFormat('C', 9, 0);

    // The definition's defaults are only proposed: the slot changes on Save alone.
    std::string code = m_slot.code;
    double maximum = m_slot.maximum;
    const DeductionDefinition* definition = definitionOf(deduction - 1);
    // Defaults are proposed only for a slot with neither amount nor code; a slot with either one
    // keeps its own maximum, even a zero one.
    if (isZero(m_slot.amount) && code.empty() && definition) {
        code = definition->defaultRule;
        // Trailing blanks go, so a default rule made only of blanks becomes empty and selects
        // nothing below.
        while (!code.empty() && code.back() == ' ')
            code.pop_back();
        maximum = definition->defaultMax;
    }
    m_amount->SetValueDouble(m_slot.amount, 3);
    m_maximum->SetValueDouble(maximum, 2);
    m_rules->Fill(kShortBlank);
    // The order matters: the lists must be filled first, and a stored code then replaces the first
    // entry chosen here. A slot with an amount but no code stays on that first entry, and one with
    // neither gets no selection.
    if (!isZero(m_slot.amount))
        m_rules->SelectFirst();
    if (!code.empty())
        m_rules->SelectCode(code);
    // A rule cannot change once the deduction has been taken this year.
    if (!isZero(ytdAmount))
        m_rules->SetShortListEnabled(false);

    auto* save = new QPushButton("Save", this);
    auto* help = new QPushButton("Help", this);
    auto* cancel = new QPushButton("Cancel", this);
    // Save answers Enter. Turning autoDefault off on the other two keeps them from taking over
    // that role when they get the focus.
    save->setDefault(true);
    help->setAutoDefault(false);
    cancel->setAutoDefault(false);
    // The pointer names QDialog::accept, but the call is virtual, so a click on Save runs the
    // override below that stores the inputs.
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Amount", this), 0, 0);
    grid->addWidget(m_amount, 0, 1);
    grid->addWidget(new QLabel("Rule", this), 1, 0);
    grid->addWidget(m_rules, 1, 1);
    grid->addWidget(new QLabel("Maximum", this), 2, 0);
    grid->addWidget(m_maximum, 2, 1);
    grid->setColumnMinimumWidth(1, 220);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(help);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void CModifyDeductionDlg::AddRuleChoice(const char* code) {
    m_rules->AddRuleChoice(code);
}

void CModifyDeductionDlg::OnRuleChange() {
    m_rules->OnRuleChange();
}

// Goes through runDialog, which the page replaces with its host's function, so help opens the same
// way as the dialog it was called from.
void CModifyDeductionDlg::OnHelp() {
    CDeductionHelpDlg help(this);
    runDialog(help);
}

// Stores all three values through the reference before the dialog closes, so the caller finds the
// slot updated as soon as the run returns. The slot vector must not be resized while the dialog is
// open, or the reference would dangle.
void CModifyDeductionDlg::accept() {
    m_slot.amount = m_amount->GetValueDouble();
    m_slot.maximum = m_maximum->GetValueDouble();
    m_slot.code = m_rules->ChosenCode();
    QDialog::accept();
}

// ---- Deduction Help ----

CDeductionHelpDlg::CDeductionHelpDlg(QWidget* parent) : QDialog(parent), m_edit(new QPlainTextEdit(this)) {
    setWindowTitle("Deduction Help");
    m_edit->setFont(QFont("Courier New", 11));
    m_edit->setReadOnly(true);
    m_edit->setPlainText(QString::fromLatin1(HelpText()));
    auto* ok = new QPushButton("OK", this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(ok, 0, Qt::AlignRight);
    resize(720, 520);
}

// The columns are lined up with spaces and hold only in the fixed-pitch font the constructor sets.
const char* CDeductionHelpDlg::HelpText() {
    return "Employee Specific Deductions/Benefits  -  Allowable Designations\r\n"
           "     <Blank>  ( no entry ) will deduct (AMT) every time\r\n"
           "     H     Hourly based deduction\r\n"
           "     %     Percentage Calculation on Hours or Wages\r\n"
           "     G     Includes vacation pay on gross % calculations\r\n"
           "     Q     Base percentage on Net Pay instead of Gross\r\n"
           "     U     Union Dues\r\n"
           "     T     Taxable Benefit\r\n"
           "     A     Taxable Allowance - acts like wages\r\n"
           "     P     Pension Plan deduction before Tax is calculated\r\n"
           "     M     Monthly Designator  - dependent on Monthly Flag\r\n"
           "     V     Voluntary Tax Deduction\r\n"
           "     1-9   Exempt Deduction from Pay Category\r\n"
           "     D,W   Double up on Deduction amount (W) multiply by 1.5\r\n"
           "     L     exempt benefit from EI - used in conjunction with 'T'\r\n"
           "     N     Non-Taxable Benefit\r\n"
           "     C     Costing Entry - does not affect cheque\r\n"
           "     /X    Don't start this deduction until deduction 'X' has maxed out\r\n"
           "     Y,Z   Federal LCF Shares, Provincial LCP Shares\r\n"
           "\r\n"
           "Examples:   Amount     Type\r\n"
           "            1.12       M       deduct $1.12 once a month\r\n"
           "            2.00       %       deduct 2 % of the gross pay\r\n"
           "            1.92       %T2     1.92 % of gross pay except overtime wages\r\n"
           "             .38       H1D2    .38 cents excluding reg hours doubling overtime\r\n"
           "             .38       HW2D3   .... 1.5 times for code 2, double on code 3\r\n"
           "            5.00       %/A     5.00 % of gross when deduction A has maxed out\r\n"
           "            6.00       TL      Taxable benefit -exempt EI (Life Insurance)\r\n";
}

// ---- the page ----

CDeductionsPage::CDeductionsPage(std::vector<DeductionSlot>& deductionSlots, Host host, QWidget* parent)
    : QWidget(parent), m_slots(deductionSlots), m_host(std::move(host)), m_list(new CReportCtrl(this)),
      m_modify(new QPushButton("Modify", this)) {
    m_list->setObjectName("deductionList");
    m_modify->setObjectName("modifyDeduction");
    m_modify->setAutoDefault(false);
    connect(m_modify, &QPushButton::clicked, this, [this] { OnModify(); });
    // A double click reaches OnModify even while the Modify button is disabled, which is why
    // OnModify checks the mode itself.
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { OnModify(); });
    SetupColumns();
}

void CDeductionsPage::SetupColumns() {
    m_list->setFont(QFont("Courier New", 11));
    m_list->ModifyStyle(0, LVS_SINGLESEL | LVS_SHOWSELALWAYS);
    m_list->SetExtendedStyle(LVS_EX_FULLROWSELECT);
    m_list->AddColumn({"Title", '@', 15, ""});
    m_list->AddColumn({"Amount", '@', 10, ""});
    m_list->AddColumn({"Rule", '@', 24, ""});
    m_list->AddColumn({"Maximum", '@', 10, ""});
    m_list->AddColumn({"Explanation", '@', 25, ""});
    // Starts with no rows and Modify disabled until the owner calls Fill for an employee.
    Fill(false, false);
}

// Rebuilds the list from nothing. Slots beyond the loaded definitions and those flagged 'N' get no
// row, so with slot 1 inactive, slot 2 stands in row 1.
void CDeductionsPage::Fill(bool haveEmployee, bool editable) {
    m_modify->setEnabled(editable);
    while (m_list->GetRowCount() > 0)
        m_list->DeleteRow(0, false);
    if (haveEmployee) {
        for (int k = 0; k < static_cast<int>(m_slots.size()); ++k) {
            const DeductionDefinition* definition = definitionOf(k);
            if (definition && definition->activeFlag != 'N')
                SetRow(k, -1);
        }
    }
    m_list->FitColumnsToClient(0, 0);
}

// Writes one slot into the given row, or appends a row when row is negative. Returns the row used,
// or -1 for a slot outside the vector.
int CDeductionsPage::SetRow(int slot, int row) {
    if (slot < 0 || slot >= static_cast<int>(m_slots.size()))
        return -1;
    DeductionSlot& s = m_slots[static_cast<size_t>(slot)];
    // The definition's name overwrites the slot's title, and OnModify later compares that title.
    if (const DeductionDefinition* definition = definitionOf(slot))
        s.title = definition->name;
    const std::string first = num_printf("%c.  %s", 'A' + slot, s.title.c_str());
    if (row < 0)
        row = m_list->InsertRow(m_list->GetRowCount(), first.c_str());
    else
        m_list->SetCellText(row, 0, first.c_str());
    // The key is the only way back from a row to its slot; OnModify reads it instead of the row
    // number.
    m_list->SetRowKey(row, slot);
    // The formatted temporary lives until the call ends, so its pointer is valid for this call
    // only. Zero shows as an empty cell.
    m_list->SetCellText(row, 1, isZero(s.amount) ? "" : num_fixed(s.amount, 3).c_str());
    const std::string ruleText = deduct_ruleText(s.code.c_str());
    // A code without a rule text is shown as it is stored.
    m_list->SetCellText(row, 2, ruleText.empty() ? s.code.c_str() : ruleText.c_str());
    m_list->SetCellText(row, 3, isZero(s.maximum) ? "" : num_fixed(s.maximum, 2).c_str());
    const bool configured = !isZero(s.amount) || !s.code.empty();
    m_list->SetCellText(row, 4, configured ? deduct_describe(s.amount, s.code.c_str()) : "< Not configured >");
    return row;
}

void CDeductionsPage::OnModify() {
    switch (m_host.mode()) {
    case Mode::View:
        msg_box("You need to edit Employee before modifying Deductions", "Save");
        return;
    case Mode::New:
        msg_box("New Employee must be saved before modifying Deductions", "Save");
        return;
    case Mode::Idle:
        return;
    case Mode::Edit:
        break;
    }
    if (m_list->CountRows(RPT_SELECTED) != 1) {
        msg_box("Please select a Deduction to modify", "Change");
        return;
    }
    const int row = m_list->FindNextRow(RPT_SELECTED, -1);
    const int slot = m_list->GetRowKey(row);
    if (slot < 0 || slot >= static_cast<int>(m_slots.size()))
        return;
    DeductionSlot& s = m_slots[static_cast<size_t>(slot)];
    // With the code filled in, the dialog no longer proposes the definition's default rule and
    // maximum, since that needs an empty code.
    if (s.code.empty() && (s.title == "Voluntary Tax" || s.title == "Vol Tax"))
        s.code = "V";
    double ytd = 0.0;
    // The dialog locks the rule list on a nonzero year-to-date amount, so without that amount it
    // is not opened at all.
    if (!m_host.ytdAmount(slot + 1, &ytd)) {
        msg_box("Could not read Year to Date information\nContact Tessaly Data Corporation");
        return;
    }
    CModifyDeductionDlg dialog(s, slot + 1, ytd, this);
    dialog.runDialog = m_host.runDialog;
    // Redraws the same row in place, so the other rows and their keys stay as they are.
    if (m_host.runDialog(dialog) == QDialog::Accepted)
        SetRow(slot, row);
}

void CDeductionsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = event->size().width(), h = event->size().height();
    // In a page 400 high the list covers 10 to 355 and the button 362 to 390, which leaves a
    // margin of 10 below.
    m_list->setGeometry(10, 10, w - 20, h - 55);
    m_modify->setGeometry(10, h - 38, 100, 28);
    m_list->FitColumnsToClient(0, 0);
}

void CDeductionsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_list->FitColumnsToClient(0, 0);
}
