#pragma once
// "Set Provincial Tax Table": which province's tax tables, of which year and edition, the
// client's payroll uses. Installing a table of another year is the payroll-year change, which
// first looks for the payroll's last year end in the general ledger's close-out log.

#include <QWidget>

class CQOR_ComboBox;
class CSettingsStore;
class QLabel;
class QPushButton;

class CProvincialTaxPage : public QWidget {
    Q_OBJECT
public:
    CProvincialTaxPage(QWidget* parent, CSettingsStore& store);

    // Fills the province and year lists and shows the current table.
    void Initialize();
    // Reads the client's choice and shows it in the labels and the lists.
    void ShowCurrentTable();
    // The "Install" button.
    void OnInstall();

    CQOR_ComboBox* provinceList() const { return m_province; }
    CQOR_ComboBox* yearList() const { return m_year; }
    QLabel* provinceLabel() const { return m_currentProvince; }
    QLabel* editionLabel() const { return m_currentEdition; }
    QPushButton* installButton() const { return m_install; }

private:
    // False when the user stops the year change, or the log cannot be read.
    bool ConfirmYearChange();

    CSettingsStore& m_store;
    CQOR_ComboBox* m_province = nullptr;
    CQOR_ComboBox* m_year = nullptr;
    QLabel* m_currentProvince = nullptr;
    QLabel* m_currentEdition = nullptr;
    QPushButton* m_install = nullptr;
};
