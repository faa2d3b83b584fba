/*
 * Lets the user keep the client's tax tables or switch them to another province and year. The
 * constructor fills the controls from the current choice, and Continue runs OnOK, which accepts at
 * once or validates the selection and passes it to taxline_switchTo. A failed step shows a message
 * and leaves the dialog open. Both outcomes end in accept, so the caller needs switched() to tell
 * them apart.
 */
#include "newtaxtabledlg.h"

#include "msgseam.h"
#include "taxline.h"
#include "taxtable.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CNewTaxTableDlg::CNewTaxTableDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("NewTaxTable");
    setWindowTitle("New Tax Table Available");
    // No system menu: the dialog ends by Continue alone.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    const TaxLineChoice choice = taxline_read();
    auto* layout = new QVBoxLayout(this);
    continueWith = new QRadioButton(QString::fromStdString(taxline_continueText(choice)), this);
    continueWith->setObjectName("continueWith");
    switchTo = new QRadioButton("Switch to", this);
    switchTo->setObjectName("switchTo");
    switchTo->setChecked(true);
    layout->addWidget(continueWith);
    layout->addWidget(switchTo);
    auto* form = new QFormLayout;
    province = new QComboBox(this);
    province->setObjectName("province");
    // Provinces count from 1, so the list position is one less than the number; the number travels
    // as item data.
    for (int p = 1; p <= kProvinceCount; ++p)
        province->addItem(kProvinceNames[p].name, p);
    // An unknown province gives -1 from findData, which leaves nothing selected, and OnOK then
    // asks for one.
    province->setCurrentIndex(province->findData(choice.province));
    year = new QComboBox(this);
    year->setObjectName("year");
    year->addItem(QString::number(kDeskTaxYear), kDeskTaxYear);
    year->addItem(QString::number(kDeskTaxYear - 1), kDeskTaxYear - 1);
    year->setCurrentIndex(0);
    form->addRow("Province", province);
    form->addRow("Year", year);
    layout->addLayout(form);
    auto* go = new QPushButton("Continue", this);
    go->setObjectName("continue");
    go->setDefault(true);
    connect(go, &QPushButton::clicked, this, &CNewTaxTableDlg::OnOK);
    layout->addWidget(go);
}

void CNewTaxTableDlg::reject() {
    // Escape and the close box change nothing and leave the question open.
}

void CNewTaxTableDlg::OnOK() {
    if (continueWith->isChecked()) {
        accept();
        return;
    }
    // No selection becomes 0, which fails the checks below.
    const int p = province->currentIndex() < 0 ? 0 : province->currentData().toInt();
    const int y = year->currentIndex() < 0 ? 0 : year->currentData().toInt();
    if (p < 1) {
        msg_box("Please select Province", "Province");
        return;
    }
    if (y < 1) {
        msg_box("Please select Year", "Year");
        return;
    }
    const std::string problem = taxline_switchTo(p, y);
    if (!problem.empty()) {
        msg_box(problem, "Tax Tables");
        return;
    }
    // Set after the switch succeeded, so an earlier failed try followed by keeping the tables
    // still reports false.
    m_switched = true;
    accept();
}
