/*
 * Declares the dialog that asks how to process a number of payments and keeps the answer as a
 * ProcessMode.
 */
#pragma once
// "Process %d Payments": how the selected payments are processed.

#include "payrunprocess.h"

#include <QDialog>

class QLabel;
class QRadioButton;

class CProcessPaymentsDlg : public QDialog {
    Q_OBJECT
public:
    CProcessPaymentsDlg(int payments, QWidget* parent = nullptr);
    ProcessMode Mode() const { return m_mode; }
    // Modes count from 1 to 3, so mode 1 is index 0; a mode of 0 would read before the array.
    QRadioButton* option(int mode) const { return m_options[mode - 1]; }
    QLabel* description(int mode) const { return m_labels[mode - 1]; }

private:
    void OnOption(int mode);

    ProcessMode m_mode = ProcessUpdateAndPrint;
    QRadioButton* m_options[3] = {};
    QLabel* m_labels[3] = {};
};
