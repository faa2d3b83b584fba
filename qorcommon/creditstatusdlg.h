#pragma once
// "Customer Credit Status": the summary of a credit check and, for a customer on hold when the
// caller gave an override password, the supervisor's override.

#include <QDialog>

#include <string>

class CQOR_Input;
class QLabel;

class CCreditStatusDlg : public QDialog {
    Q_OBJECT
public:
    // The password is the caller's; the dialog keeps it only while it is open.
    CCreditStatusDlg(QWidget* owner, int status, const std::string& summary, const std::string& password);
    ~CCreditStatusDlg() override;
    int status() const { return status_; }
    QLabel* summary() const { return summary_; }
    CQOR_Input* overrideInput() const { return override_; }
    QLabel* overrideLabel() const { return overrideLabel_; }

public slots:
    void accept() override;

private:
    int status_;
    std::string password_;
    QLabel* summary_;
    QLabel* overrideLabel_;
    CQOR_Input* override_;
};
