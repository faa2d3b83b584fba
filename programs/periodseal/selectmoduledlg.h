#pragma once
// "Select Module": the module to close (GL, AR, AP, inventory) with each one's last close-out,
// the close-out date, and the close-out history.

#include <QDialog>

#include <string>

class QComboBox;
class QLabel;
class QRadioButton;

class CSelectModuleDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSelectModuleDlg(int mode, QWidget* parent = nullptr);
    // -1 when none was chosen.
    int module() const { return module_; }
    std::string closeDate() const { return closeDate_; }
    QRadioButton* moduleButton(int module) const { return buttons_[module]; }
    QComboBox* dateCombo() const { return dates_; }
    QLabel* description(int module) const { return descriptions_[module]; }

    void accept() override;

private:
    void moduleChosen(int module);

    int mode_;
    int module_ = -1;
    std::string closeDate_;
    int glDefault_ = 0;
    QRadioButton* buttons_[5] = {};
    QLabel* descriptions_[5] = {};
    QComboBox* dates_ = nullptr;
};

// The close-out history in the quick-dump grid "Close Out History" (the log must be open).
void closeout_showHistory();
