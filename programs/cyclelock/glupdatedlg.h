#pragma once
// "GL Update": the period close program's payroll-only update of the general ledger, run on the
// dialog's own thread with the message window.

#include "glupdatebody.h"

#include <QDialog>

class CGLUpdateDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGLUpdateDlg(QWidget* parent = nullptr);
    // standalone: the program's own dialog (mode "G"): session, kit and module tables first.
    bool Start(bool standalone = false);
    void OnUpdate();

    CQOR_Input* descriptionInput() const { return body_.description; }
    CQOR_Input* auditInput() const { return body_.audit; }
    CQOR_Input* entryDateInput() const { return body_.entryDate; }
    CQOR_Input* fromInput() const { return body_.from; }
    CQOR_Input* toInput() const { return body_.to; }
    QPushButton* updateButton() const { return body_.update; }
    QPushButton* cancelButton() const { return body_.cancel; }
    QLabel* countText() const { return body_.count; }

    void reject() override;

private:
    void ShowCount();
    bool standalone_ = false;
    CGlUpdateBody body_;
};
