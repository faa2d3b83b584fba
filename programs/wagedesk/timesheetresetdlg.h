#pragma once
// "Time Sheet Reset": clears the client's pay-transaction file, with no chance of recovery.

#include <QDialog>

class CTimeSheetResetDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTimeSheetResetDlg(QWidget* parent = nullptr);
    void OnOK();
};
