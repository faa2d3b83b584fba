/*
 * Shows which provincial tax table is installed and lets the user install another. Both halves
 * work from the global g_provincialTaxTable: ShowCurrentTable reloads it and fills the labels and
 * lists, and OnInstall compares the chosen year with it to decide whether ConfirmYearChange must
 * be asked. The choice is then written through the settings store and the display is read back
 * from the reloaded table. Initialize must run after construction, because the constructor leaves
 * the lists empty.
 */
#include "provincialtaxpage.h"

#include "combobox.h"
#include "datetext.h"
#include "glcloselog.h"
#include "msgseam.h"
#include "sessionenvironment.h"
#include "settingsstore.h"
#include "taxchoice.h"
#include "taxtable.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

constexpr int kPayrollModule = 5;
// A year end this many days from today counts as the one just done.
constexpr int kYearEndWindow = 30;
const char* const kYears[] = {"2026", "2025"};

std::string monthName(int month) {
    if (month < 1 || month > 12)
        return {};
    // Only the month matters to %B, but the day is set to 1 because a zeroed tm would hold day 0,
    // which is out of range. Month 7 has tm_mon 6, since tm counts months from 0.
    std::tm when{};
    when.tm_mon = month - 1;
    when.tm_mday = 1;
    return date_formatC("%B", when);
}

} // namespace

CProvincialTaxPage::CProvincialTaxPage(QWidget* parent, CSettingsStore& store)
    : QWidget(parent), m_store(store) {
    auto* layout = new QVBoxLayout(this);
    auto* current = new QGroupBox("Current Installed Table", this);
    auto* currentGrid = new QGridLayout(current);
    m_currentProvince = new QLabel(current);
    m_currentProvince->setObjectName("label1053");
    m_currentEdition = new QLabel(current);
    m_currentEdition->setObjectName("label1054");
    currentGrid->addWidget(new QLabel("Province", current), 0, 0);
    currentGrid->addWidget(m_currentProvince, 0, 1);
    currentGrid->addWidget(new QLabel("Tax Table", current), 1, 0);
    currentGrid->addWidget(m_currentEdition, 1, 1);
    currentGrid->setColumnStretch(1, 1);

    auto* install = new QGroupBox("Install New Table", this);
    auto* installGrid = new QGridLayout(install);
    m_province = new CQOR_ComboBox(install, CQOR_ComboBox::KindDropList);
    m_province->setObjectName("combo1051");
    m_year = new CQOR_ComboBox(install, CQOR_ComboBox::KindDropList);
    m_year->setObjectName("combo1055");
    m_install = new QPushButton("Install", install);
    m_install->setObjectName("button1052");
    installGrid->addWidget(new QLabel("Province", install), 0, 0);
    installGrid->addWidget(m_province, 0, 1);
    installGrid->addWidget(new QLabel("Year", install), 1, 0);
    installGrid->addWidget(m_year, 1, 1);
    installGrid->addWidget(m_install, 2, 1, Qt::AlignLeft);
    installGrid->setColumnStretch(2, 1);

    layout->addWidget(current);
    layout->addWidget(install);
    layout->addStretch(1);
    connect(m_install, &QPushButton::clicked, this, &CProvincialTaxPage::OnInstall);
}

void CProvincialTaxPage::Initialize() {
    // Emptied first so that a second call does not list the provinces twice. The names are indexed
    // from 1, and the same number is the item's value.
    m_province->ClearItems(1);
    for (int p = 1; p <= kProvinceCount; ++p)
        m_province->AddItemNumber(p, kProvinceNames[p].name);
    m_year->ClearItems(1);
    for (const char* year : kYears)
        m_year->AddItem(year, year);
    // A starting choice only: ShowCurrentTable replaces it when the loaded table has a tax year.
    m_year->SetValue("2026");
    ShowCurrentTable();
}

void CProvincialTaxPage::ShowCurrentTable() {
    // Reloaded on each call, so after an install the labels show what was stored, not what was
    // picked.
    payprov_load();
    const ProvincialTaxTable& table = g_provincialTaxTable;
    // This range check guards the index into kProvinceNames; outside it the label is blank and no
    // province is selected.
    const bool known = table.provinceIndex >= 1 && table.provinceIndex <= kProvinceCount;
    m_currentProvince->setText(known ? kProvinceNames[table.provinceIndex].name : "");
    QString edition;
    // Month 7 of tax year 2025 reads "July 2025"; without an edition code the label stays empty.
    if (table.editionCode > 0)
        edition = QString::fromStdString(monthName(table.editionMonth) + " " + std::to_string(table.taxYear));
    m_currentEdition->setText(edition);
    if (known)
        m_province->SetValueInt(table.provinceIndex);
    else
        m_province->setCurrentIndex(-1);
    if (table.taxYear > 0)
        m_year->SetValueInt(table.taxYear);
}

// True means the install may go on. Only a log that cannot be opened, or an answer other than Yes
// to the last question, stops it.
bool CProvincialTaxPage::ConfirmYearChange() {
    // With payroll on its own there is no ledger log to look in, so the user gets a reminder and
    // the install goes on.
    if (g_session.payAlone) {
        msg_box("Payroll year is changing, please ensure Year End was performed", "Year", MsgOk);
        return true;
    }
    std::string problem;
    const int opened =
        glcloselog_openIfPresent(g_session.glPath.c_str(), g_session.glClient.c_str(), &problem);
    // Below 0 is an error with its text in problem, 0 means there is no log, and above 0 the log
    // is open and must be closed again.
    if (opened < 0) {
        msg_box(problem);
        return false;
    }
    if (opened == 0)
        return true; // a ledger that never closed has no log
    const std::string last = glcloselog_lastClose('Y', kPayrollModule, g_session.payClient.c_str());
    // Closed as soon as the date is read, so none of the returns below can leave the log open.
    glcloselog_close();
    if (last.empty())
        return true;
    date_setToday();
    // The distance counts in both directions: a year end 20 days ago, or dated 20 days ahead,
    // passes without a question, while one 45 days ago brings up the warning.
    if (std::abs(date_daysBetween(last.c_str(), date_today())) <= kYearEndWindow)
        return true;
    char shown[16];
    date_toDisplay(last.c_str(), shown, sizeof shown);
    std::string text =
        std::string("Last Payroll Year End was ") + shown +
        "\n\nNormally a tax table year is changed after a Year End is completed\n\nIgnore and Continue ?";
    return msg_box(text, "Last Year End", MsgYesNo) == AnswerYes;
}

void CProvincialTaxPage::OnInstall() {
    // Index -1 means nothing is selected, as ShowCurrentTable leaves it when the loaded table has
    // no known province.
    if (m_province->currentIndex() < 0) {
        msg_box("Please select Province", "Province", MsgOk);
        return;
    }
    const int province = m_province->GetValueInt();
    const int year = m_year->GetValueInt();
    // Installing the same year again, for another province or month, skips the year-end check.
    if (year != g_provincialTaxTable.taxYear && !ConfirmYearChange())
        return;
    int month = 1;
    if (year == 2025) {
        // The result is the position of the button: 0 gives month 7, 1 gives month 1, and anything
        // else ends the install. This choice also serves as the confirmation, so 2025 gets no
        // second question.
        const int chosen =
            msg_choose("CRA released multiple tax tables in 2025\n\nPlease choose which month to install\n\n",
                       "Multiple Tables", {"July 2025", "January 2025", "Cancel"}, 2);
        if (chosen != 0 && chosen != 1)
            return;
        month = chosen == 0 ? 7 : 1;
    } else {
        // Other years keep month 1 and need only a Yes, with No as the preset answer.
        std::string text =
            std::string("Install ") + kProvinceNames[province].name + " Provincial Tax Tables ?";
        if (msg_box(text, "Tax Table", MsgYesNo, AnswerNo) != AnswerYes)
            return;
    }
    TaxChoiceFailure failure;
    // On failure the page is left as it was, so the user's province and year are still selected
    // for another try.
    if (!payprov_writeChoice(province, year, month, m_store, &failure)) {
        msg_box("Could not write " + failure.path + "\n\n" + failure.error);
        return;
    }
    // The selection is cleared and then set again from the reloaded table, so the list ends up
    // matching what is installed.
    m_province->setCurrentIndex(-1);
    ShowCurrentTable();
}
