/*
 * Lets the user keep the client's tax tables or switch to another province and year. The
 * constructor fills the controls from the stored choice and preselects an answer by today's date.
 * OnOK() then either rejects, which leaves the choice alone, or passes the selection to
 * taxcheck_switchTo() and accepts once that succeeds. The caller takes acceptance as proof of a
 * switch.
 */
#include "taxtablechoicedlg.h"

#include "combobox.h"
#include "datetext.h"
#include "msgseam.h"
#include "taxtablecheck.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <ctime>

CTaxTableChoiceDlg::CTaxTableChoiceDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("TaxTableChoice");
    const ProvincialTaxTable choice = taxcheck_readChoice();
    setWindowTitle(QString::fromStdString(taxcheck_titleText()));

    auto* layout = new QVBoxLayout(this);
    question = new QLabel(QString::fromStdString(taxcheck_questionText(choice)), this);
    layout->addWidget(question);
    notYet = new QRadioButton(QString::fromStdString(taxcheck_notYetText(choice)), this);
    notYet->setObjectName("notYet");
    switchTo = new QRadioButton("Switch to", this);
    switchTo->setObjectName("switchTo");
    layout->addWidget(notYet);
    layout->addWidget(switchTo);
    auto* form = new QFormLayout;
    province = new CQOR_ComboBox(this);
    province->setObjectName("province");
    // The item numbers are the province indexes from 1 that the stored choice and
    // taxcheck_switchTo() use.
    for (int p = 1; p <= kProvinceCount; ++p)
        province->AddItemNumber(p, kProvinceNames[p].name);
    province->SetValueInt(choice.provinceIndex);
    year = new CQOR_ComboBox(this);
    year->setObjectName("year");
    for (const TaxYearItem& item : taxcheck_yearItems())
        year->AddItemNumber(item.year, item.text);
    year->SetValueInt(kCurrentTaxYear);
    form->addRow("Province", province);
    form->addRow("Year", year);
    layout->addLayout(form);

    const std::time_t now = date_now();
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900, so 126 means 2026 and preselects the switch; in another year "Not
    // yet" is preselected.
    if (local.tm_year + 1900 == kCurrentTaxYear)
        switchTo->setChecked(true);
    else
        notYet->setChecked(true);
    // Same lower limit as in taxcheck_switchTo(). A cleared table has year 0, so there are no
    // tables to continue with.
    if (choice.taxYear < 2013)
        notYet->setEnabled(false);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* go = buttons->addButton("Continue", QDialogButtonBox::AcceptRole);
    go->setObjectName("continue");
    go->setDefault(true);
    connect(go, &QPushButton::clicked, this, &CTaxTableChoiceDlg::OnOK);
    layout->addWidget(buttons);
}

void CTaxTableChoiceDlg::OnOK() {
    if (!switchTo->isChecked()) {
        reject();
        return;
    }
    // No selection becomes 0, which taxcheck_switchTo() refuses with a message for the field
    // concerned.
    const int p = province->currentIndex() < 0 ? 0 : province->GetValueInt();
    const int y = year->currentIndex() < 0 ? 0 : year->GetValueInt();
    const std::string problem = taxcheck_switchTo(p, y);
    // Returning without accept() keeps the dialog open, so the user can correct the selection.
    if (problem == "Please select Province") {
        msg_box(problem, "Province");
        return;
    }
    if (problem == "Please select Year") {
        msg_box(problem, "Year");
        return;
    }
    accept();
}
