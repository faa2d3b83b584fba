#pragma once
// "Configuration" of one module's close: the month-end and year-end backup styles, clients,
// paths and scripts, the year-end client's increment and, for the GL, the retained-earnings
// account. Enter does not close it; Save checks, writes the five files and closes.

#include "closesetup.h"

#include <QDialog>

class CQOR_Input;
class QCheckBox;
class QComboBox;
class QLabel;

class CModuleCloseSetupDlg : public QDialog {
    Q_OBJECT
public:
    CModuleCloseSetupDlg(int module, QWidget* parent = nullptr);
    // Presets and the server's answer; shows the module.
    void Start();

    void OnMonthStyle();
    void OnYearStyle();
    void OnSave();

    QComboBox* moduleCombo() const { return module_; }
    QComboBox* monthStyle() const { return meStyle_; }
    QComboBox* yearStyle() const { return yeStyle_; }
    CQOR_Input* monthClient() const { return meClient_; }
    CQOR_Input* monthPath() const { return mePath_; }
    CQOR_Input* yearClient() const { return yeClient_; }
    CQOR_Input* yearPath() const { return yePath_; }
    CQOR_Input* script(int n) const { return scripts_[n]; } // 0 ME pre, 1 ME post, 2 YE pre, 3 YE post
    QCheckBox* increment() const { return increment_; }
    QLabel* yearNote() const { return note_; }
    CQOR_Input* retained() const { return retained_; }

    void accept() override {}

private:
    void ShowModule();
    CloseSetupValues Values();
    bool ValidateAndKeep();

    int moduleNumber_;
    QComboBox* module_ = nullptr;
    QComboBox* meStyle_ = nullptr;
    QComboBox* yeStyle_ = nullptr;
    CQOR_Input* meClient_ = nullptr;
    CQOR_Input* mePath_ = nullptr;
    CQOR_Input* yeClient_ = nullptr;
    CQOR_Input* yePath_ = nullptr;
    CQOR_Input* scripts_[4] = {};
    QCheckBox* increment_ = nullptr;
    QLabel* note_ = nullptr;
    CQOR_Input* retained_ = nullptr;
    QLabel* retainedLabel_ = nullptr;
};
