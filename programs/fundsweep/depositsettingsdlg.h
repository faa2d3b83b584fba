#pragma once
// "Settings" of the multi-store deposit program: the member stores, the bank connection and,
// read-only, the client's bank settings the files are written with.

#include "depositrun.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QLabel;

class CDepositSettingsDlg : public QDialog {
    Q_OBJECT
public:
    CDepositSettingsDlg(CDepositRun& run, QWidget* parent = nullptr);

    void OnTypeChanged();
    // "Test": false when the server could not be listed; the message shown is kept.
    bool OnTest();
    void OnTestMode();
    void OnSave();
    // The payables links: the consolidation rules and the local account, stored at once.
    void OnConsolidation();
    void OnLocalAccount();

    QTreeWidget* stores() const { return m_stores; }
    QComboBox* typeBox() const { return m_type; }
    QLineEdit* input(const char* key) const;
    QPushButton* testButton() const { return m_test; }
    QPushButton* testModeButton() const { return m_testMode; }
    const std::string& lastTestText() const { return m_testText; }
    // The value of a row of "Submission Settings", by its label.
    std::string SubmissionValue(const std::string& label) const;

    // Shown in the password input in place of a stored password; unchanged, it keeps it.
    static const char* const kPasswordPlaceholder;

private:
    struct Field {
        const char* key;
        QLineEdit* edit;
        std::string shown;
    };
    QLabel* AddSubmissionRow(const std::string& label, const std::string& value);
    void SetSubmissionValue(const std::string& label, const std::string& value, QLabel* shown);
    void UpdateLinks();
    CDepositRun& m_run;
    QTreeWidget* m_stores;
    QComboBox* m_type;
    std::vector<Field> m_fields;
    std::string m_typeShown;
    std::vector<std::pair<std::string, std::string>> m_submission;
    QPushButton* m_test;
    QPushButton* m_testMode;
    QPushButton* m_save;
    QLabel* m_consolidationLink = nullptr;
    QLabel* m_localLink = nullptr;
    std::string m_testText;
    int m_rows = 0;
};
