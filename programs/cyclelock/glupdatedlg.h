#pragma once
// "GL Update": the period close program's payroll-only update of the general ledger, run on the
// dialog's own thread with the message window.

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class CQOR_Input;
class QLabel;
class QPushButton;

class CGLUpdateDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGLUpdateDlg(QWidget* parent = nullptr);
    // standalone: the program's own dialog (mode "G"): session, kit and module tables first.
    bool Start(bool standalone = false);
    void OnUpdate();

    CQOR_Input* descriptionInput() const { return description_; }
    CQOR_Input* auditInput() const { return audit_; }
    CQOR_Input* entryDateInput() const { return entryDate_; }
    CQOR_Input* fromInput() const { return from_; }
    CQOR_Input* toInput() const { return to_; }
    QPushButton* updateButton() const { return update_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* countText() const { return count_; }

    void reject() override;

private:
    void ShowCount();
    bool standalone_ = false;
    CQOR_Input* description_ = nullptr;
    CQOR_Input* audit_ = nullptr;
    CQOR_Input* entryDate_ = nullptr;
    CQOR_Input* from_ = nullptr;
    CQOR_Input* to_ = nullptr;
    QPushButton* update_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* count_ = nullptr;
};
