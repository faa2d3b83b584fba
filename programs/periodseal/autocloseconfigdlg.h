#pragma once
// "Auto CloseOut Configuration": the clients that take part in automatic close-outs, whether
// the server closes them, their year end and GL period, the note and the address of the
// summary; changes are written to the list when the dialog closes.

#include "autocloserows.h"

#include <QDialog>

#include <vector>

class QPushButton;
class QTreeWidget;

class CAutoCloseConfigDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAutoCloseConfigDlg(QWidget* parent = nullptr);
    // The session, the list file and the client scan, as the dialog starts.
    bool Start();
    // Enter does not close the dialog.
    void accept() override {}
    // Escape and "Close": the list written when it changed, then closed.
    void reject() override;

    QTreeWidget* list() const { return list_; }
    QPushButton* enableButton() const { return enable_; }
    QPushButton* emailButton() const { return email_; }
    QPushButton* closeButton() const { return close_; }

private:
    void fill();
    void showRow(int index);
    void rowChosen();
    void toggle();
    void setEmail();
    int chosenRow() const;

    std::vector<AutoCloseRow> rows_;
    int todayMonth_ = 1;
    bool changed_ = false;
    QTreeWidget* list_ = nullptr;
    QPushButton* enable_ = nullptr;
    QPushButton* email_ = nullptr;
    QPushButton* close_ = nullptr;
};
