/*
 * Asks for the payroll tax year and copies the year-to-date files for it, giving back the year or
 * 0. closeout_prepareTaxYear runs its steps in a fixed order: employee locks, the modal dialog,
 * the check of existing year copies, then the copy, so a stop at one step leaves the later ones
 * undone. The dialog stores the year only once taxyear_check returns no refusal text, so year() is
 * 0 until the dialog has been accepted.
 */
#include "taxyeardlg.h"

#include "closeoutstate.h"
#include "msgseam.h"
#include "payengine.h"
#include "payrollclose.h"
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

// A refusal returns before the base accept, so exec() goes on and the typed text stays for
// correction. Empty input becomes 0 and is judged by taxyear_check too.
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

int closeout_prepareTaxYear(QWidget* parent) {
    if (closeout_checkEmployeeLocks() != 1)
        return 0;
    CTaxYearDlg dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    const int year = dialog.year();
    const std::string& folder = g_closeout.folder[MODULE_PAY];
    if (!payrollclose_checkYearCopies(folder, folder + "/autoback", year))
        return 0;
    return payytd_copyForTaxYear(year) == 1 ? year : 0;
}
