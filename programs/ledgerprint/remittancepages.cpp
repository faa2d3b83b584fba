/*
 * Builds three criteria pages and turns what is chosen on them into a call of the matching report
 * generator. The constructors create the widgets, Init fills in what depends on the context, and
 * Generate reads the widgets back at the moment a report is asked for. The remittance page loads
 * its periods at its first showing, and from then on table row i stands for element i of
 * m_periods. On the summaries page the payroll-alone flag decides the list of types and whether a
 * change of type rewrites the pay period range.
 */
#include "remittancepages.h"

#include "combobox.h"
#include "datetext.h"
#include "input.h"
#include "inputregister.h"
#include "numtext.h"
#include "pagehelpers.h"
#include "summaries.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

CRemittancePage::CRemittancePage(QWidget* parent) : CReportPage(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_list = new QTableWidget(0, 2, this);
    m_list->setHorizontalHeaderLabels({QStringLiteral("Period"), QStringLiteral("Payments")});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With MultiSelection a later selectRow adds to the selection instead of replacing it, which
    // FirstShown relies on when it preselects several rows.
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    // A null field leaves the label alone on its row. The cast picks the QWidget overload of
    // addRow, since a bare nullptr would fit the QLayout one as well.
    form->addRow(QStringLiteral("Periods to Include"), static_cast<QWidget*>(nullptr));
    layout->addLayout(form);
    layout->addWidget(m_list);
}

void CRemittancePage::Init(const PayReportContext&) {}

void CRemittancePage::FirstShown(const PayReportContext& context) {
    m_periods = remittance_loadPeriods(context);
    // The rows must exist before setItem is called, because a QTableWidget ignores items placed
    // outside its row count.
    m_list->setRowCount(static_cast<int>(m_periods.size()));
    for (size_t i = 0; i < m_periods.size(); ++i) {
        auto* date = new QTableWidgetItem(QString::fromStdString(payreport_date(m_periods[i].date.c_str())));
        date->setData(Qt::UserRole, static_cast<qlonglong>(m_periods[i].key));
        m_list->setItem(static_cast<int>(i), 0, date);
        m_list->setItem(static_cast<int>(i), 1, new QTableWidgetItem(QString::number(m_periods[i].payments)));
    }
    // The default rows are indexes into m_periods, so the table must not be sorted or filtered
    // apart from the vector.
    for (int row : remittance_defaultRows(m_periods))
        m_list->selectRow(row);
}

void CRemittancePage::Generate(const PayReportContext& context) {
    std::set<int> rows;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
        rows.insert(index.row());
    // Works on a copy, so m_periods stays as loaded and the page can generate again with another
    // selection.
    std::vector<RemittancePeriod> periods = m_periods;
    // Sets include on every period, chosen or not, so a value left by the loader does not survive.
    // With three periods and row 1 selected the flags become false, true, false.
    for (size_t i = 0; i < periods.size(); ++i)
        periods[i].include = rows.count(static_cast<int>(i)) > 0;
    remittance_generate(context, periods);
}

CSummariesPage::CSummariesPage(QWidget* parent) : CReportPage(parent) {
    auto* form = new QFormLayout(this);
    m_type = page_addList(this, form, "Summary Type", {}, "");
    std::tie(m_periodStart, m_periodEnd) = page_addRange(this, form, "Pay Periods", 'G', 6);
    std::tie(m_paymentStart, m_paymentEnd) = page_addRange(this, form, "Payment Date", 'G', 6);
    std::tie(m_numberStart, m_numberEnd) = page_addRange(this, form, "Payment Number", 'B', 7);
    std::tie(m_departmentStart, m_departmentEnd) = page_addRange(this, form, "Department Range", 'B', 2);
    m_eiFactor = page_addInput(this, form, "EI Factor", 'C', 7);
    m_employee = page_addInput(this, form, "Employee", 'A', 5, "All");
    m_summarize = page_addList(this, form, "Summarize", {{"Y", "Yes"}, {"N", "No"}}, "N");
    m_heading = page_addInput(this, form, "Report Heading", '@', 35);
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int) { OnTypeChange(); });
}

void CSummariesPage::Init(const PayReportContext& context) {
    m_payAlone = context.payAlone;
    // Adding items and selecting a code can move the current index. The signal stays blocked until
    // Init returns, so OnTypeChange runs once, by the direct call below, and not on a half-filled
    // list.
    const QSignalBlocker quiet(m_type);
    if (m_payAlone) {
        for (auto [code, text] : {std::pair{"M", "Current Month"}, {"L", "Last Month"}, {"Y", "Current Year"},
                                  {"N", "Last Year"}})
            m_type->AddItem(code, text);
        page_selectCode(m_type, "M");
    } else {
        // These codes have two characters and reach the generator whole through Generate.
        // OnTypeChange, which looks at one character, returns early in this mode.
        for (auto [code, text] : {std::pair{"**", "Any"}, {"YY", "Current Month"}, {"L*", "Last Month"},
                                  {"*Y", "Current Year"}, {"*L", "Last Year"}})
            m_type->AddItem(code, text);
        page_selectCode(m_type, "YY");
    }
    m_eiFactor->SetValueDouble(context.eiFactor, 4);
    // Needs m_payAlone and the selected type, both set above. In payroll-alone mode it gives the
    // period range its first values.
    OnTypeChange();
}

void CSummariesPage::OnTypeChange() {
    // Outside payroll-alone mode the type leaves the period range alone, so whatever was typed
    // there stays.
    if (!m_payAlone)
        return;
    std::string start, end;
    date_setToday();
    // The first character is the entire code here: M, L, Y or N. Both ends are overwritten, so a
    // range typed by hand lasts until the type is changed.
    summaries_periodRange(page_code(m_type).c_str()[0], date_today(), &start, &end);
    m_periodStart->SetValue(start);
    m_periodEnd->SetValue(end);
}

void CSummariesPage::Generate(const PayReportContext& context) {
    SummaryCriteria k;
    k.type = page_code(m_type);
    k.periodStart = page_value(m_periodStart);
    k.periodEnd = page_value(m_periodEnd);
    k.paymentStart = page_value(m_paymentStart);
    k.paymentEnd = page_value(m_paymentEnd);
    k.numberStart = page_value(m_numberStart);
    k.numberEnd = page_value(m_numberEnd);
    k.departmentStart = page_value(m_departmentStart);
    k.departmentEnd = page_value(m_departmentEnd);
    k.employee = page_value(m_employee);
    // The factor was shown with 4 decimals by Init and is parsed back from the text, so an edit by
    // the user takes effect here.
    k.eiFactor = num_parse(page_value(m_eiFactor));
    k.summarize = page_code(m_summarize) == "Y";
    k.heading = page_value(m_heading);
    summaries_generate(context, k);
}

CTimeSheetsPage::CTimeSheetsPage(QWidget* parent) : CReportPage(parent) {
    auto* form = new QFormLayout(this);
    m_heading = page_addInput(this, form, "Report Heading", '@', 35);
}

void CTimeSheetsPage::Init(const PayReportContext&) {}

void CTimeSheetsPage::Generate(const PayReportContext& context) {
    inputRegister_generate(context, page_value(m_heading));
}
