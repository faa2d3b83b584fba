#pragma once
// "Reports": the module's reports may be run before its close; "Next >" goes on to the close.

#include <QDialog>

#include <string>

class QPushButton;

// The report program of the module ("gl/booklister.qor" ... "ledgerprint.qor").
const char* closeout_reportProgram(int module);
// Starts it with QORFOCUSMENU=NO and waits for it to end ("Waiting for reports..."); false after
// "Error :%ld trying to load %s".
bool closeout_runReports(int module);

class CCloseReportsDlg : public QDialog {
    Q_OBJECT
public:
    CCloseReportsDlg(int module, int mode, QWidget* parent = nullptr);
    QPushButton* runButton() const { return run_; }
    QPushButton* previous() const { return previous_; }

private:
    QPushButton* run_ = nullptr;
    QPushButton* previous_ = nullptr;
};
