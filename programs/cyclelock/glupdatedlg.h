#pragma once
// "GL Update": the period close program's payroll-only update of the general ledger, run on the
// dialog's own thread with the message window.

#include "glupdatebody.h"

class CGLUpdateDlg : public CGlUpdateBodyDlg {
    Q_OBJECT
public:
    explicit CGLUpdateDlg(QWidget* parent = nullptr);
    // standalone: the program's own dialog (mode "G"): session, kit and module tables first.
    bool Start(bool standalone = false);
    void OnUpdate();

    void reject() override;

private:
    void ShowCount();
    bool standalone_ = false;
};
