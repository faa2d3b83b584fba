/*
 * Lets the user pick a printer in a modal dialog and returns the choice to C callers as a record.
 * _qorGetPrinter sets up the session and the module's paths before it builds the dialog, whose
 * constructor loads the module's list. The choice is copied out only after OK; a null result means
 * either cancel or no application.
 */
#include "printerpickdlg.h"

#include "exportframe.h"
#include "qorcommon.h"

#include "datapath.h"
#include "printercombo.h"
#include "printerdestinations.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <cstdio>
#include <memory>

CPrinterPickDlg::CPrinterPickDlg(QWidget* owner, int module, int slot) : QDialog(owner) {
    setObjectName("CPrinterPickDlg");
    setWindowTitle("Print");
    combo_ = new CPrinterCombo(this);
    combo_->setObjectName("5044");
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    ok->setDefault(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Printer", this), 0, 0);
    grid->addWidget(combo_, 0, 1, 1, 2);
    grid->addWidget(ok, 1, 1);
    grid->addWidget(cancel, 1, 2);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The list is loaded first, so that its rows are there when the slot is selected.
    combo_->LoadForModule(module, "Unix", 1);
    combo_->SelectSlot(slot);
}

extern "C" {

QorPrinterChoice* _qorGetPrinter(int module, int slot) {
    // Owned by the printer pick: the last printer chosen with OK, until the process ends.
    static std::unique_ptr<QorPrinterChoice> chosen;
    // One record serves all calls: a new OK overwrites it, so a caller that needs an earlier
    // choice must copy it. Cancel leaves it unchanged.
    if (!chosen)
        chosen = std::make_unique<QorPrinterChoice>();
    if (!common_haveApplication())
        return nullptr;
    common_sessionSetUp(SetUpControlFile);
    const CommonModuleRow& row = common_moduleRowOrInv(module);
    MKN_SETUP(row.path.c_str(), row.client.c_str());
    CPrinterPickDlg dialog(QApplication::activeWindow(), module, slot);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    const CPrinterCombo* combo = dialog.combo();
    QorPrinterChoice& c = *chosen;
    // snprintf cuts a text that is too long for its field and still terminates it.
    std::snprintf(c.displayName, sizeof c.displayName, "%s", combo->selectedText().c_str());
    std::snprintf(c.destination, sizeof c.destination, "%s", combo->selectedDestination().c_str());
    std::snprintf(c.moduleCode, sizeof c.moduleCode, "%s", printer_moduleKey(module));
    c.slot = combo->GetSelectedSlot(1);
    return &c;
}

} // extern "C"
