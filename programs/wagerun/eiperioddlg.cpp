/*
 * Edits the period and payment dates held in the EiPayrollPeriods table, one row of inputs per
 * shown pay frequency. The constructor creates inputs for the entries with pending payments, and
 * on an internal test server for the rest too. m_period and m_payment share the table's index, and
 * a null slot means the entry has no row, which the later loops test first. Until OK the dates
 * live in the inputs alone; accept puts them through Questions and writes them back with SetDates.
 */
#include "eiperioddlg.h"

#include "datetext.h"
#include "input.h"
#include "msgseam.h"
#include "payperiod.h"
#include "session.h"
#include "taxtable.h"

#include <QFrame>

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

// The fifth character is the decade and the sixth the year within it, counted from 2000. Letters A
// to J stand for 0 to 9, so "C7" and "27" in that place both give 2027. A text shorter than six
// characters gives 0, which Questions then takes as no later than the tax year.
int CEiPayrollPeriodDlg::YearOf(const std::string& date) {
    if (date.size() < 6)
        return 0;
    char tens = date[4];
    int t = tens >= 'A' && tens <= 'J' ? tens - 'A' : tens - '0';
    return 2000 + t * 10 + (date[5] - '0');
}

// A count of 1 gives the singular wording; other counts, 0 included, give the plural.
std::string CEiPayrollPeriodDlg::ExplanationText(int frequencies) {
    const bool one = frequencies == 1;
    return std::string("For accurate reporting of Employment Insurance (EI) Hours and Wages\n") +
           "Ensure the Period and Cheque/Payment Dates\n" + "for " + (one ? "your" : "all") +
           " current Payroll Period" + (one ? "" : "s") + " " + (one ? "is" : "are") + " correct\n";
}

// The three checks are independent, so one entry can raise several questions, in this order.
// Nothing is shown here; accept does the asking.
std::vector<std::string> CEiPayrollPeriodDlg::Questions(const std::string& name, const std::string& periodDate,
                                                        const std::string& paymentDate, int taxYear) {
    std::vector<std::string> out;
    // Positive when the period lies after today. 14 days either way pass; 15 days ahead asks with
    // "15 days in the future".
    int days = date_daysBetween(date_today(), periodDate.c_str());
    if (std::abs(days) > 14)
        out.push_back(name + " period date doesn't seem to be correct\nas it is " + std::to_string(std::abs(days)) +
                      " days in the " + (days > 0 ? "future" : "past") + "\n\nIgnore and Continue ?");
    // A payment on the period date itself is 0 days away and passes.
    if (date_daysBetween(periodDate.c_str(), paymentDate.c_str()) < 0)
        out.push_back(name + " payment date doesn't seem correct\n\nIgnore and Continue ?");
    // Just a later year is questioned: with tables for 2024, a period in 2025 asks and one in 2023
    // does not.
    int year = YearOf(periodDate);
    if (year > taxYear)
        out.push_back(name + " period date (" + std::to_string(year) + ") does not match installed tax tables (" +
                      std::to_string(taxYear) +
                      ") continuing may have incorrect calculations\n\n** Recommended to not proceed! **\n\n"
                      "Ignore warning and Continue ?");
    return out;
}

CEiPayrollPeriodDlg::CEiPayrollPeriodDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("EI Payroll Period");
    setFont(QFont("Tahoma", 11));
    auto* layout = new QVBoxLayout(this);
    m_text = new QLabel(this);
    layout->addWidget(m_text);
    auto* grid = new QGridLayout;
    QFont bold("Tahoma", 13, QFont::Bold);
    const char* heads[] = {"Pay Period", "Period Date", "Payment Date"};
    for (int c = 0; c < 3; ++c) {
        auto* h = new QLabel(heads[c], this);
        h->setFont(bold);
        grid->addWidget(h, 0, c);
    }
    // On the maker's internal servers the frequencies without payments follow, and the two
    // test buttons step every row's dates.
    m_debug = session_onInternalTestServer();
    int rows = 0, pendingRows = 0;
    PayFrequencyEntry* entries = EiPayrollPeriods::Entries();
    // Slot i of both input arrays belongs to table entry i, so kPayFrequencyCount must not exceed
    // their six elements. Grid row 0 holds the headings, hence the count is raised before it is
    // used.
    auto addRow = [&](int i) {
        PayFrequencyEntry& e = entries[i];
        ++rows;
        grid->addWidget(new QLabel(e.name, this), rows, 0);
        m_period[i] = new CQOR_Input(this);
        m_payment[i] = new CQOR_Input(this);
        for (CQOR_Input* in : {m_period[i], m_payment[i]})
            in->SetFormat('G', 8, 0);
        m_period[i]->SetValue(e.periodDate);
        m_payment[i]->SetValue(e.paymentDate);
        m_period[i]->setObjectName(QString("period%1").arg(e.frequency));
        m_payment[i]->setObjectName(QString("payment%1").arg(e.frequency));
        grid->addWidget(m_period[i], rows, 1);
        grid->addWidget(m_payment[i], rows, 2);
    };
    for (int i = 0; i < kPayFrequencyCount; ++i)
        if (entries[i].pending != 0)
            addRow(i);
    // Taken before the separator and the debug rows, so the explanation counts the pending
    // frequencies alone.
    pendingRows = rows;
    if (m_debug) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        grid->addWidget(line, ++rows, 0, 1, 3);
        for (int i = 0; i < kPayFrequencyCount; ++i)
            if (entries[i].pending == 0)
                addRow(i);
    }
    layout->addLayout(grid);
    m_text->setText(QString::fromStdString(ExplanationText(pendingRows)));
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    ok->setObjectName("ok");
    for (QPushButton* b : {ok, cancel}) {
        b->setFixedSize(120, 28);
        buttons->addWidget(b);
    }
    m_next = new QPushButton("DBG:Next", this);
    m_prev = new QPushButton("DBG:Prev", this);
    m_next->setVisible(m_debug);
    m_prev->setVisible(m_debug);
    buttons->addWidget(m_next);
    buttons->addWidget(m_prev);
    connect(m_next, &QPushButton::clicked, this, [this] { OnDebugStep(true); });
    connect(m_prev, &QPushButton::clicked, this, [this] { OnDebugStep(false); });
    connect(ok, &QPushButton::clicked, this, &CEiPayrollPeriodDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttons);
    // The separator counts as a row here. Two rows make 70, below 80, and get the height 300;
    // three make 105 and get 325.
    resize(520, 35 * rows >= 80 ? 35 * rows + 220 : 300);
    ok->setFocus();
}

// The table index found by frequency is also the input's slot. Null comes back for a frequency
// outside the table as well as for an entry without a row; the extra rows of a test server do have
// inputs.
CQOR_Input* CEiPayrollPeriodDlg::periodInput(int frequency) const {
    PayFrequencyEntry* entries = EiPayrollPeriods::Entries();
    for (int i = 0; i < kPayFrequencyCount; ++i)
        if (entries[i].frequency == frequency)
            return m_period[i];
    return nullptr;
}

CQOR_Input* CEiPayrollPeriodDlg::paymentInput(int frequency) const {
    PayFrequencyEntry* entries = EiPayrollPeriods::Entries();
    for (int i = 0; i < kPayFrequencyCount; ++i)
        if (entries[i].frequency == frequency)
            return m_payment[i];
    return nullptr;
}

// Steps from the date now in the period input, so repeated presses keep moving. The payment
// input's own date is replaced, and the table stays as it was until OK.
void CEiPayrollPeriodDlg::OnDebugStep(bool next) {
    PayFrequencyEntry* entries = EiPayrollPeriods::Entries();
    for (int i = 0; i < kPayFrequencyCount; ++i) {
        if (!m_period[i])
            continue;
        const std::string date = m_period[i]->GetValueStr();
        const std::string stepped = next ? payperiod_nextDate(entries[i].frequency, date.c_str())
                                         : payperiod_previousDate(entries[i].frequency, date.c_str());
        m_period[i]->SetValue(stepped);
        m_payment[i]->SetValue(stepped);
    }
}

// Rows are checked and stored one after the other in table order. A missing date, or an answer
// other than Yes (0), returns at once and leaves the dialog open.
void CEiPayrollPeriodDlg::accept() {
    PayFrequencyEntry* entries = EiPayrollPeriods::Entries();
    for (int i = 0; i < kPayFrequencyCount; ++i) {
        if (!m_period[i])
            continue;
        if (!m_period[i]->CheckRequired("Period Date", 1, 1) || !m_payment[i]->CheckRequired("Cheque Date", 1, 1))
            return;
        std::string period = m_period[i]->GetValueStr(), payment = m_payment[i]->GetValueStr();
        for (const std::string& q :
             Questions(entries[i].name, period, payment, g_provincialTaxTable.taxYear))
            if (msg_choose(q, "Please Verify", {"Yes", "No"}, 1) != 0)
                return;
        EiPayrollPeriods::SetDates(entries[i], period.c_str(), payment.c_str());
    }
    QDialog::accept();
}
