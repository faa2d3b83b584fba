/*
 * Offers a module's reports before its close-out and runs the report program on request. Running
 * them is optional and leaves the dialog open; accept means go on and reject means go back, which
 * the caller reads from exec. closeout_runReports starts the program as a separate process and
 * processes events until it ends.
 */
#include "closereportsdlg.h"

#include "closeoutstate.h"
#include "msgseam.h"
#include "process.h"
#include "qorcommon.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

const char* closeout_reportProgram(int module) {
    // The payroll's own reports program lies in the one program folder, where the menus start it.
    static const char* const programs[] = {"", "gl/booklister.qor", "ar/custlister.qor", "ap/vendlister.qor",
                                           "inv/stocklister.qor", "ledgerprint.qor"};
    // The empty entry 0 lets the module number index the table directly; a number outside 1 to 5
    // gives an empty name instead of reading past the end.
    return module >= 1 && module <= 5 ? programs[module] : "";
}

bool closeout_runReports(int module) {
    const char* program = closeout_reportProgram(module);
    // Set before the spawn so that the report program inherits it; it stays set in this process
    // afterwards.
    setenv("QORFOCUSMENU", "NO", 1);
    const std::string path = proc_programFolder() + "/" + program;
    SpawnResult r = proc_spawn(path, {});
    if (r.error != 0) {
        char text[600];
        std::snprintf(text, sizeof text, "Error :%ld trying to load %s", static_cast<long>(r.error), program);
        msg_box(text, "Reports");
        return false;
    }
    _messagewindow_settext("Waiting for reports...");
    // Each pass handles events and then sleeps 20 ms, so the window keeps painting without the
    // loop taking a whole processor.
    while (!proc_hasEnded(r.pid)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    _messagewindow_settext("");
    return true;
}

CCloseReportsDlg::CCloseReportsDlg(int module, int mode, QWidget* parent) : QDialog(parent) {
    const char* kind = mode == CLOSE_YEAR ? "Year" : "Month";
    setWindowTitle(QString("%1 End - %2 Reports").arg(kind, closeout_moduleName(module)));
    setObjectName("reports");
    auto* layout = new QVBoxLayout(this);
    run_ = new QPushButton(QString("Run %1 Reports").arg(closeout_moduleName(module)), this);
    run_->setObjectName("run1043");
    layout->addWidget(run_);
    auto* buttons = new QHBoxLayout;
    // Payroll has no module selection to go back to, so its button says "Cancel".
    previous_ = new QPushButton(module == MODULE_PAY ? "Cancel" : "< Previous", this);
    auto* next = new QPushButton("Next >", this);
    next->setObjectName("next");
    buttons->addWidget(previous_);
    buttons->addWidget(next);
    layout->addLayout(buttons);
    connect(run_, &QPushButton::clicked, this, [this, module] {
        // Events are still processed while the reports run, so without this a second click would
        // start the program again.
        setEnabled(false);
        closeout_runReports(module);
        setEnabled(true);
    });
    connect(next, &QPushButton::clicked, this, &QDialog::accept);
    connect(previous_, &QPushButton::clicked, this, &QDialog::reject);
}
