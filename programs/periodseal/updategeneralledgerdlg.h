#pragma once
// "Update General Ledger": posts a sub-ledger's queued GL lines into the general ledger. Shown
// alone by the modes "G" and "g" (payroll only), or after a month end by the close procedure
// for its module. The posting runs on a worker through the close-out channel.

#include "glupdatebody.h"

#include <memory>
#include <string>

class CGlUpdate;
class CloseoutChannel;

class CUpdateGeneralLedgerDlg : public CGlUpdateBodyDlg {
    Q_OBJECT
public:
    // module 0: the user picks it; mainWindow: the program's own dialog (modes "G", "g").
    CUpdateGeneralLedgerDlg(bool payrollOnly, int module, bool mainWindow, QWidget* parent = nullptr);
    ~CUpdateGeneralLedgerDlg() override;

    // The program's start-up when the dialog is the main window: session, kit, module tables,
    // GL period, company files, close-out log, server. Then Init.
    bool Start();
    // Caption, presets, module list; false (after its message) at GL period 13.
    bool Init();

    void OnModuleChanged();
    void OnUpdateGl();

    CloseoutChannel* channel() const { return channel_; }
    const std::string& substitute() const { return substitute_; }

    void accept() override {}
    void reject() override;

private:
    void OnUpdateDone(int result);
    void ShowCount();
    void ReleaseRun();
    void CloseProgramFiles();

    bool payrollOnly_;
    int givenModule_;
    bool mainWindow_;
    int currentModule_ = 0;
    bool handoff_ = false;
    std::string substitute_;
    std::unique_ptr<CGlUpdate> update_run_;
    CloseoutChannel* channel_ = nullptr;
};
