#pragma once
// "EI Pay Period": the pay periods whose cheques were issued, each closed for the EI history
// (the close-out program and the period close program show it alike).

#include <QDialog>

class QPushButton;
class QTreeWidget;

class CEIPayPeriodCloseDlg : public QDialog {
    Q_OBJECT
public:
    explicit CEIPayPeriodCloseDlg(QWidget* parent = nullptr);
    // The session, the payroll files and the scan; false when the program ends.
    bool Start();
    QTreeWidget* list() const { return list_; }
    QPushButton* closePeriod() const { return closePeriod_; }
    QPushButton* cancelButton() const { return cancel_; }
    void accept() override {}
    void reject() override;

private:
    void closeSelected();

    QTreeWidget* list_ = nullptr;
    QPushButton* closePeriod_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
