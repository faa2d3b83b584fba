#pragma once
// "Fix Yearly": repairs a copy of the GL year's transaction file (the hidden "RUN FIX" of
// Update General Ledger). Enter does not close it.

#include <QDialog>

class QPushButton;

class CFixYearlyDlg : public QDialog {
    Q_OBJECT
public:
    explicit CFixYearlyDlg(QWidget* parent = nullptr);
    void OnTest();
    QPushButton* testButton() const { return test_; }
    void accept() override {}

private:
    QPushButton* test_ = nullptr;
};
