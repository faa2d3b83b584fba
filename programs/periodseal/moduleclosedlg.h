#pragma once
// "Close Outs": closes one module (GL, AR, AP, inventory or payroll) at a time. A start
// sequence chooses the module and keeps other users out; Close checks the guards and runs the
// close-out on a worker that reports through the close-out channel.

#include <QDialog>

#include <functional>
#include <string>

class CloseoutChannel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CModuleCloseDlg : public QDialog {
    Q_OBJECT
public:
    CModuleCloseDlg(bool payrollMode, bool yearMode, QWidget* parent = nullptr);
    ~CModuleCloseDlg() override;
    // The dialog's start: session, files, server, module list. False when the program ends.
    bool Start();

    QComboBox* moduleCombo() const { return module_; }
    QComboBox* updateGlCombo() const { return updateGl_; }
    QPushButton* closeButton() const { return close_; }
    QLabel* periodText() const { return period_; }
    QLineEdit* retainedInput() const { return retained_; }
    QLabel* retainedTitle() const { return retainedTitle_; }
    CloseoutChannel* channel() const { return channel_; }
    bool ended() const { return ended_; }

    // Close pressed: the guards, then the worker.
    void OnCloseOut();
    void RunStartSequence();
    void EndProgram();

    void accept() override {}
    void reject() override;

private:
    // The payroll client held for this close alone, from Close to the end of the run.
    void releasePayroll();
    bool payrollHeld_ = false;
    void OnModuleChanged();
    void ShowModuleState();
    void OnCloseOutDone();
    void setYearMode(bool year);
    void startTimer100();

    bool payrollMode_;
    bool ended_ = false;
    std::string lockClient_;
    QComboBox* module_ = nullptr;
    QLineEdit* lastClose_ = nullptr;
    QLineEdit* backupClient_ = nullptr;
    QLineEdit* backupPath_ = nullptr;
    QComboBox* updateGl_ = nullptr;
    QLabel* updateGlLabel_ = nullptr;
    QLineEdit* retained_ = nullptr;
    QLabel* retainedLabel_ = nullptr;
    QLabel* retainedTitle_ = nullptr;
    QLabel* period_ = nullptr;
    QLabel* handoff_ = nullptr;
    QPushButton* close_ = nullptr;
    QWidget* fields_ = nullptr;
    CloseoutChannel* channel_ = nullptr;
};
