#pragma once
// "Year End - Tax Year": the T4 year the payroll year end keeps the year-to-date figures for.

#include <QDialog>

class QLineEdit;

class CTaxYearDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTaxYearDlg(QWidget* parent = nullptr);
    int year() const { return year_; }
    QLineEdit* input() const { return input_; }
    void accept() override;

private:
    QLineEdit* input_ = nullptr;
    int year_ = 0;
};

// The year end's step of Close Outs and of Payroll Period Close: every employee lockable, the
// tax year asked, its year-end copies not yet made, the year-to-date files copied for it. The
// tax year; 0 when any of them stops.
int closeout_prepareTaxYear(QWidget* parent);
