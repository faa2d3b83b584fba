/*
 * Collects a pension number and a calculation formula as text. The setup dialog opens the
 * calculation dialog over its current formula and takes the result back on OK; there, clicks on
 * fields and operators or a static value append pieces to the text. The calculation dialog does
 * not check what it returns: the parse happens when the setup dialog itself is accepted. Text is
 * held as Unicode in the widgets and crosses to ANSI strings through ui_toAnsi and ui_fromAnsi.
 */
#include "pensionsetupdlg.h"

#include "ansitext.h"
#include "boxformula.h"
#include "deductiondefinition.h"
#include "msgseam.h"
#include "numtext.h"
#include "paycodeentry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Both buttons go to the virtual accept and reject of the given dialog, so an override such as
// CPensionSetupDlg::accept runs on OK.
QHBoxLayout* okCancel(QDialog* dialog) {
    auto* ok = new QPushButton("OK");
    auto* cancel = new QPushButton("Cancel");
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// Constructing the item with the list as parent appends it and gives the list ownership. The field
// number travels as user data; 0 marks a heading, which OnFieldClicked passes over.
void addRow(QListWidget* list, const std::string& text, int field) {
    auto* item = new QListWidgetItem(ui_fromAnsi(text), list);
    item->setData(Qt::UserRole, field);
}

} // namespace

CCalculationDlg::CCalculationDlg(const std::string& formula, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Calculation");
    m_formula = new QLineEdit(ui_fromAnsi(formula), this);
    m_formula->setMaxLength(50);
    m_fields = new QListWidget(this);
    const std::pair<const char*, int> fixed[] = {
        {"Holiday Pay Paid", 37}, {"Holiday Pay Accrued", 38}, {"Gross Earnings", 39}, {"Net Earnings", 40},
        {"CPP Earnings", 41},     {"Commissions", 42},         {"EI Earnings", 43},    {"Federal Tax", 44},
        {"Canada Pension", 45},   {"EI Premiums", 46}};
    for (const auto& [text, field] : fixed)
        addRow(m_fields, text, field);
    addRow(m_fields, " -Pay Codes-", 0);
    // Pay code 1 is field 19, as the codes are numbered 18 + k. The loop stops at the smaller of
    // the count and the table size.
    for (int k = 1; k <= g_payCodeTable.count && k <= kPayCodeTableSize; ++k)
        addRow(m_fields, g_payCodeTable.entry[k].name, 18 + k);
    addRow(m_fields, " -Deductions-", 0);
    for (int n = 1; n <= g_deductionTable.count && n <= kDeductionTableSize; ++n)
        addRow(m_fields, g_deductionTable.entry[n].name, 46 + n);
    addRow(m_fields, " -Insurable Hours-", 0);
    // Hours take fields 99 to 152 and the wages below take 71 to 98, so the two runs do not
    // overlap although hours are listed first.
    for (int r = 1; r <= 54; ++r)
        addRow(m_fields, std::to_string(r), 98 + r);
    addRow(m_fields, " -Insurable Wages-", 0);
    for (int r = 1; r <= 28; ++r)
        addRow(m_fields, std::to_string(r), 70 + r);
    connect(m_fields, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { OnFieldClicked(m_fields->row(item)); });

    auto* operators = new QHBoxLayout;
    const std::pair<const char*, const char*> keys[] = {{"+", "+"}, {"-", "-"}, {"x", "*"},
                                                        {"/", "/"}, {"(", "("}, {")", ")"}};
    for (const auto& [label, text] : keys) {
        auto* b = new QPushButton(label);
        b->setObjectName(QString("op") + label);
        // The lambda outlives this loop, so it captures its own copy of the text. The label and
        // the text can differ: the "x" button appends "*".
        const std::string append = text;
        connect(b, &QPushButton::clicked, this, [this, append] { Append(append); });
        operators->addWidget(b);
    }
    m_static = new QLineEdit(this);
    m_static->setMaxLength(8);
    // Allows a leading minus and at most two decimals, which matches the two decimals OnAddStatic
    // writes.
    m_static->setValidator(new QRegularExpressionValidator(QRegularExpression("-?[0-9]*(\\.[0-9]{0,2})?"), m_static));
    auto* add = new QPushButton("Add");
    connect(add, &QPushButton::clicked, this, &CCalculationDlg::OnAddStatic);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Calculation"), 0, 0);
    grid->addWidget(m_formula, 0, 1, 1, 2);
    grid->addWidget(new QLabel("Year to Date Value"), 1, 0);
    grid->addWidget(m_fields, 1, 1, 1, 2);
    grid->addLayout(operators, 2, 1, 1, 2);
    grid->addWidget(new QLabel("Static Value"), 3, 0);
    grid->addWidget(m_static, 3, 1);
    grid->addWidget(add, 3, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(okCancel(this));
}

std::string CCalculationDlg::formula() const {
    return ui_toAnsi(m_formula->text());
}

void CCalculationDlg::Append(const std::string& text) {
    m_formula->setText(m_formula->text() + ui_fromAnsi(text));
}

// A typed 12.5 is appended as "K12.50". The K tells a constant from a field number, which is
// appended as bare digits.
void CCalculationDlg::OnAddStatic() {
    Append("K" + num_printf("%.2f", num_parse(ui_toAnsi(m_static->text()))));
}

// Clicking Gross Earnings, "+" and Canada Pension builds "39+45". A missing item counts as field 0
// and appends nothing.
void CCalculationDlg::OnFieldClicked(int row) {
    QListWidgetItem* item = m_fields->item(row);
    const int field = item ? item->data(Qt::UserRole).toInt() : 0;
    if (field > 0)
        Append(std::to_string(field));
}

CPensionSetupDlg::CPensionSetupDlg(const std::string& number, const std::string& formula, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Pension Setup");
    m_number = new QLineEdit(ui_fromAnsi(number), this);
    // The e-file's pension plan number holds seven digits.
    m_number->setMaxLength(7);
    m_number->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,7}"), m_number));
    m_formula = new QLineEdit(ui_fromAnsi(formula), this);
    m_formula->setMaxLength(50);
    auto* build = new QPushButton("...");
    connect(build, &QPushButton::clicked, this, &CPensionSetupDlg::OnBuild);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Pension Number"), 0, 0);
    grid->addWidget(m_number, 0, 1);
    grid->addWidget(new QLabel("Pension Calculation"), 1, 0);
    grid->addWidget(m_formula, 1, 1);
    grid->addWidget(build, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(okCancel(this));
}

std::string CPensionSetupDlg::number() const {
    return ui_toAnsi(m_number->text());
}

std::string CPensionSetupDlg::formula() const {
    return ui_toAnsi(m_formula->text());
}

// Cancel leaves the formula as it was.
void CPensionSetupDlg::OnBuild() {
    CCalculationDlg calculation(formula(), this);
    if (calculation.exec() == QDialog::Accepted)
        m_formula->setText(ui_fromAnsi(calculation.formula()));
}

// An empty formula is accepted and means no pension calculation. On a parse error the dialog stays
// open with the text intact. The parsed form is dropped here; the caller parses the text again
// with the same limit, so the two calls must be kept alike.
void CPensionSetupDlg::accept() {
    const std::string text = formula();
    if (!text.empty()) {
        Formula parsed;
        std::string message;
        if (formula_parse(text.c_str(), 153, parsed, &message) != 0) {
            msg_box(message, "Pension Setup");
            return;
        }
    }
    QDialog::accept();
}
