#pragma once
// The pages that edit the company record payname: "General Settings", "Cheques" and "Default
// Printers". Each saves at close, and only what changed, into the one copy of the record the
// close reads, which is then written once.

#include <QWidget>

#include <array>
#include <set>
#include <string>

class CPrinterCombo;
class CQOR_ComboBox;
class CQOR_Input;
class CSettingsStore;
struct CompanyHeader;

// Writes the company record into the current client's file; false after telling the user
// "Could not write %s\n\n%s" (the file is then as it was).
bool company_writeHeader();

// The company record as the window's close saves it: read once when the save starts, changed by
// every page that edits it, written once, so that no page writes over another's change.
class CCompanyRecordEdit {
public:
    CCompanyRecordEdit();
    CompanyHeader& header();
    void MarkChanged() { m_changed = true; }
    // The one write when a page changed the record; false after company_writeHeader's message.
    bool Write();

private:
    bool m_changed = false;
};

class CGeneralSettingsPage : public QWidget {
    Q_OBJECT
public:
    // The inputs in order: company name, address, city and province, postal code, phone,
    // controller, business number, EI factor, unpostable account, default e-mail address.
    static constexpr int kInputs = 10;

    explicit CGeneralSettingsPage(QWidget* parent);
    void Initialize();
    void Save(CCompanyRecordEdit& company);
    CQOR_Input* input(int n) const { return m_inputs[static_cast<size_t>(n)]; }

private:
    std::array<CQOR_Input*, kInputs> m_inputs{};
    std::set<int> m_changed;
};

class CChequeSettingsPage : public QWidget {
    Q_OBJECT
public:
    enum List { Style, DateFormat, PrinterType, ShowPeriodStart, NameOnStub, ChequePosition, kLists };

    CChequeSettingsPage(QWidget* parent, CSettingsStore& store);
    void Initialize();
    void Save(CCompanyRecordEdit& company);
    CQOR_ComboBox* list(int n) const { return m_lists[static_cast<size_t>(n)]; }

private:
    CSettingsStore& m_store;
    std::array<CQOR_ComboBox*, kLists> m_lists{};
};

class CDefaultPrintersPage : public QWidget {
    Q_OBJECT
public:
    explicit CDefaultPrintersPage(QWidget* parent);
    void Initialize();
    void Save(CCompanyRecordEdit& company);
    CPrinterCombo* mainPrinter() const { return m_main; }
    CPrinterCombo* chequePrinter() const { return m_cheque; }

private:
    CPrinterCombo* m_main = nullptr;
    CPrinterCombo* m_cheque = nullptr;
};
