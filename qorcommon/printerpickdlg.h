#pragma once
// The "Print" dialog: one list of the printers of a module's printer table.

#include <QDialog>

class CPrinterCombo;

class CPrinterPickDlg : public QDialog {
    Q_OBJECT
public:
    CPrinterPickDlg(QWidget* owner, int module, int slot);
    CPrinterCombo* combo() const { return combo_; }

private:
    CPrinterCombo* combo_;
};
