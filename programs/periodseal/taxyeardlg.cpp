#include "taxyeardlg.h"

#include "msgseam.h"
#include "payengine.h"
#include "taxyearcopy.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CTaxYearDlg::CTaxYearDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Year End - Tax Year");
    setObjectName("taxYear");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("T4 Tax Year", this));
    input_ = new QLineEdit(QString::number(taxyear_preset()), this);
    input_->setObjectName("taxYear1053");
    input_->setMaxLength(4);
    input_->setValidator(new QIntValidator(0, 9999, input_));
    row->addWidget(input_);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("Continue", this);
    ok->setObjectName("continue");
    auto* cancel = new QPushButton("Cancel", this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CTaxYearDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CTaxYearDlg::accept() {
    const int year = input_->text().toInt();
    const TaxYearRefusal refusal = taxyear_check(year);
    if (!refusal.text.empty()) {
        msg_box(refusal.text, refusal.caption);
        return;
    }
    year_ = year;
    QDialog::accept();
}

bool closeout_prepareTaxYear(QWidget* parent) {
    if (closeout_checkEmployeeLocks() != 1)
        return false;
    CTaxYearDlg dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return payytd_copyForTaxYear(dialog.year()) == 1;
}
