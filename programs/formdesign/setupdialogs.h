/*
 * Declares dialogs that keep plain pointers to their widgets, which are Qt children and are
 * deleted with the dialog. Handlers and widgets are public, so code can fill in a dialog and call
 * OnOK or OnLoad without a real click. The text accessors and chosen() give the answer and are
 * meant to be read once the dialog is accepted.
 */
#pragma once
// The small dialogs of "Custom Report Setup": the report type, a calculation, the save
// question and the list of saved definitions.

#include <QDialog>

#include <string>

class CQOR_Input;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTableWidget;

class CSelectReportTypeDlg : public QDialog {
public:
    explicit CSelectReportTypeDlg(QWidget* parent = nullptr);
    // "0", "Y", "E" or "D" of the checked button.
    std::string mode() const;
    // i must be 0 to 3, in the order of the letters above; it is not checked.
    QRadioButton* button(int i) const { return m_buttons[i]; }

private:
    QRadioButton* m_buttons[4];
};

class CEnterCalculationDlg : public QDialog {
public:
    CEnterCalculationDlg(int type, QWidget* parent = nullptr);
    void OnEntryClicked(int row);
    void Append(const std::string& text);
    void OnClearEntry();
    void OnBackSpace();
    void OnAddAmount();
    void OnOK();

    QListWidget* entries() const { return m_list; }
    QLineEdit* amount() const { return m_amount; }
    QLineEdit* title() const { return m_title; }
    QLineEdit* calculation() const { return m_calculation; }
    std::string calculationText() const;
    std::string titleText() const;

private:
    // Catalogue type, fixed for the life of the dialog.
    int m_type;
    QListWidget* m_list;
    QLineEdit* m_amount;
    QLineEdit* m_title;
    QLineEdit* m_calculation;
};

class CSaveCustomDlg : public QDialog {
public:
    explicit CSaveCustomDlg(QWidget* parent = nullptr);
    void OnOK();
    QLineEdit* name() const { return m_name; }
    QLineEdit* fileName() const { return m_file; }
    std::string nameText() const;
    std::string fileText() const;

private:
    QLineEdit* m_name;
    QLineEdit* m_file;
};

class CLoadReportFileDlg : public QDialog {
public:
    CLoadReportFileDlg(const std::string& folder, const std::string& extension, QWidget* parent = nullptr);
    void OnLoad();
    void OnDelete();
    QTableWidget* list() const { return m_list; }
    const std::string& chosen() const { return m_chosen; }

private:
    std::string m_folder;
    QTableWidget* m_list;
    // Empty until OnLoad has accepted a selected row.
    std::string m_chosen;
};
