/*
 * Lets the user pick a module and a close-out date, and shows the history of earlier closes. The
 * constructor builds the date list from g_closeout.glPeriod, so that period must be set before the
 * dialog is created. Choosing a module presets the date; Next has the choice checked, and only a
 * choice that passes is kept and closes the dialog.
 */
#include "selectmoduledlg.h"

#include "closedates.h"
#include "closeoutstate.h"
#include "datetext.h"
#include "qorcommon.h"
#include "security.h"
#include "selectmodule.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CSelectModuleDlg::CSelectModuleDlg(int mode, QWidget* parent) : QDialog(parent), mode_(mode) {
    setWindowTitle("Select Module");
    setObjectName("selectModule");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // The empty first name lets the arrays be indexed by module number. Slot 0 of buttons_ and
    // descriptions_ stays null, so module -1 or 0 must not be used to reach a button.
    const char* names[] = {"", "General Ledger", "Accounts Receivable", "Accounts Payable", "Inventory"};
    for (int m = 1; m <= 4; ++m) {
        buttons_[m] = new QRadioButton(names[m], this);
        // Modules 1 to 4 get the names module1038 to module1041.
        buttons_[m]->setObjectName(QString("module%1").arg(1037 + m));
        descriptions_[m] = new QLabel(QString::fromStdString(selectmodule_description(m, mode)), this);
        descriptions_[m]->setEnabled(false);
        grid->addWidget(buttons_[m], m - 1, 0, Qt::AlignTop);
        grid->addWidget(descriptions_[m], m - 1, 1);
        // Inventory has its own permission check. A module the user may not close is still listed,
        // with its button disabled.
        const bool allowed = m == MODULE_INV ? security_invAllowed(6) : security_moduleAllowed(m, 5);
        buttons_[m]->setEnabled(allowed != 0);
        // toggled also fires for the button being switched off; only the one switched on names the
        // new module.
        connect(buttons_[m], &QRadioButton::toggled, this, [this, m](bool on) {
            if (on)
                moduleChosen(m);
        });
    }
    layout->addLayout(grid);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel("Close Out Date", this));
    dates_ = new QComboBox(this);
    dates_->setObjectName("closeDate1058");
    const CloseDateList list = closeout_closeDateList(date_today(), g_closeout.glPeriod, mode == CLOSE_YEAR);
    for (const std::string& d : list.dates) {
        char shown[16] = "";
        date_toDisplay(d.c_str(), shown, sizeof shown);
        // The user sees the display form, while the date as the list gave it rides along as item
        // data for accept to read.
        dates_->addItem(shown, QString::fromStdString(d));
    }
    glDefault_ = list.glDefault;
    dateRow->addWidget(dates_);
    layout->addLayout(dateRow);
    auto* buttons = new QHBoxLayout;
    auto* history = new QPushButton("History", this);
    history->setObjectName("history1037");
    auto* next = new QPushButton("Next >", this);
    next->setObjectName("next");
    auto* close = new QPushButton("Close", this);
    close->setObjectName("close");
    for (QPushButton* b : {history, next, close})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(history, &QPushButton::clicked, this, [] { closeout_showHistory(); });
    connect(next, &QPushButton::clicked, this, &CSelectModuleDlg::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void CSelectModuleDlg::moduleChosen(int module) {
    module_ = module;
    for (int m = 1; m <= 4; ++m)
        descriptions_[m]->setEnabled(m == module);
    // glDefault_ is an index into the date list and applies to the GL alone; the others start at
    // the first date. A date picked before the module is replaced here.
    dates_->setCurrentIndex(module == MODULE_GL ? glDefault_ : 0);
}

void CSelectModuleDlg::accept() {
    // With no module chosen module_ is -1, which is passed on as 0.
    if (!selectmodule_checkNext(module_ < 1 ? 0 : module_, mode_, date_today()))
        return;
    closeDate_ = dates_->currentData().toString().toStdString();
    QDialog::accept();
}

void closeout_showHistory() {
    _quickdumpDefaults("Close Out History", 700, 0, 1);
    _quickdumpAddColumn("DRN", 64, 8, 0);
    for (const char* title : {"Module", "Date", "Run Date", "Type", "User", "Client", "Range"})
        _quickdumpAddColumn(title, 64, 14, 0);
    // The eight texts follow the order of the eight columns added above, with a null pointer last;
    // a new column needs its value at the same place here.
    for (const CloseHistoryRow& r : closeout_historyRows())
        _quickdumpAddRowEx(std::to_string(r.drn).c_str(), r.module.c_str(), r.date.c_str(), r.runDate.c_str(),
                           r.type.c_str(), r.user.c_str(), r.client.c_str(), r.range.c_str(), nullptr);
    _quickdumpSort(0, 0);
    _quickdumpShow();
}
