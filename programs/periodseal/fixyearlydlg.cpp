/*
 * Puts the yearly repair behind a "Test" button and shows the count it returns; the GL folder and
 * client come from g_closeout, which has to be loaded before the button is pressed.
 */
#include "fixyearlydlg.h"

#include "closeoutstate.h"
#include "fixyearly.h"
#include "msgseam.h"
#include "numtext.h"

#include <QHBoxLayout>
#include <QPushButton>

CFixYearlyDlg::CFixYearlyDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("fixYearly134");
    setWindowTitle("Fix Yearly");
    auto* layout = new QHBoxLayout(this);
    test_ = new QPushButton("Test", this);
    test_->setObjectName("test1045");
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cancel");
    layout->addWidget(test_);
    layout->addWidget(cancel);
    connect(test_, &QPushButton::clicked, this, &CFixYearlyDlg::OnTest);
    connect(cancel, &QPushButton::clicked, this, &CFixYearlyDlg::reject);
}

void CFixYearlyDlg::OnTest() {
    const long corrupt = fixyearly_repair(g_closeout.folder[MODULE_GL], g_closeout.client[MODULE_GL]);
    // A negative result brings up no box here, while a count of 0 is still shown.
    if (corrupt >= 0)
        msg_box(num_printf("Corruption count:%ld", corrupt));
}
