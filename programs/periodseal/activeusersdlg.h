#pragma once
// "Active Users": the others signed on to the client, refreshed every 2 seconds; "Next >" once
// nobody is left, or with "Ignore and Continue" ticked.

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTreeWidget;
class QLabel;

class CActiveUsersDlg : public QDialog {
    Q_OBJECT
public:
    CActiveUsersDlg(int module, const std::string& client, QWidget* parent = nullptr);
    // One refresh, as a tick of the timer does it.
    void refresh();
    QTreeWidget* list() const { return list_; }
    QCheckBox* ignore() const { return ignore_; }
    QPushButton* next() const { return next_; }
    QPushButton* previous() const { return previous_; }
    QLabel* note() const { return note_; }

private:
    void updateNext();

    std::string client_;
    bool empty_ = false;
    QTreeWidget* list_ = nullptr;
    QCheckBox* ignore_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* previous_ = nullptr;
    QLabel* note_ = nullptr;
};
