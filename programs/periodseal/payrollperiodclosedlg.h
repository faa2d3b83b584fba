#pragma once
// "Payroll Period Close": the payroll's own month end or year end, run only with no other
// program open on the client, with a local safety copy of the client's files first.

#include <QDialog>

class CloseoutChannel;
class QPushButton;
class QRadioButton;

class CPayrollPeriodCloseDlg : public QDialog {
    Q_OBJECT
public:
    // mode 1 month, 2 year; 0 both offered, Month End checked.
    explicit CPayrollPeriodCloseDlg(int mode, QWidget* parent = nullptr);
    // The session and the checks before the dialog shows; false when the program ends.
    bool Start();
    QRadioButton* monthButton() const { return month_; }
    QRadioButton* yearButton() const { return year_; }
    QPushButton* continueButton() const { return continue_; }
    CloseoutChannel* channel() const { return channel_; }
    void accept() override;

private:
    // The close behind Continue, with the client held alone: 1 done.
    int runClose(int mode);
    int mode_;
    QRadioButton* month_ = nullptr;
    QRadioButton* year_ = nullptr;
    QPushButton* continue_ = nullptr;
    CloseoutChannel* channel_ = nullptr;
};
