/*
 * Fills three settings pages from the shared g_companyHeader and copies their edits back into it
 * on save. A page is constructed, then Initialize loads its controls, and later Save compares or
 * copies values and calls MarkChanged on the CCompanyRecordEdit it is given. That object loads the
 * record in its constructor, so it has to exist before the first Save, and its Write belongs after
 * the last one. The pay period start choice takes another path: the cheque page's Save puts it
 * straight into the settings store, whatever happens to the record.
 */
#include "companypages.h"

#include "combobox.h"
#include "companysettings.h"
#include "datapath.h"
#include "input.h"
#include "msgseam.h"
#include "payname.h"
#include "printercombo.h"
#include "sessionenvironment.h"
#include "settingsstore.h"

#include <QFormLayout>
#include <QLabel>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

struct GeneralField {
    const char* label;
    char type;
    int width;
    int flags;
};
// Row n here, entry n in generalField and input n on the page are the same setting, so a row can
// be moved or added only in all of them together. Input 8, the unpostable account, is also
// addressed by its number in Initialize and Save.
const GeneralField kGeneral[CGeneralSettingsPage::kInputs] = {
    {"Company Name", '@', 25, 0},       {"Address", '@', 25, 0},
    {"City and Province", '@', 25, 0},  {"Postal Code", '@', 7, CQOR_Input::FlagUpperOn},
    {"Phone Number", '@', 12, 0},       {"Controller Name", '@', 25, 0},
    {"Business Number", '@', 15, 0},    {"EI Factor", '@', 5, 0},
    {"Unpostable Account", 'E', 7, 0},  {"Default Email Address", '@', 40, 0}};

// Where input n of "General Settings" keeps its value in the company record.
char* generalField(CompanyHeader& h, int n, size_t* size) {
    char* fields[] = {h.companyName, h.address,        h.city,   h.postalCode, h.phone,
                      h.contactName, h.businessNumber, h.line10, h.line21,     h.line22};
    const size_t sizes[] = {sizeof h.companyName, sizeof h.address,        sizeof h.city,
                            sizeof h.postalCode,  sizeof h.phone,          sizeof h.contactName,
                            sizeof h.businessNumber, sizeof h.line10,      sizeof h.line21,
                            sizeof h.line22};
    *size = sizes[n];
    return fields[n];
}

constexpr const char* kStubCategory = "STUBS";
constexpr const char* kShowPeriodStartKey = "ShowPPStart";

} // namespace

bool company_writeHeader() {
    // This copy is taken on entry, when the pages have already put their edits in the record. A
    // failed write therefore returns the record to its edited state, not to what the file holds.
    CompanyHeader before = g_companyHeader;
    // Cleared first so that a non-zero value afterwards comes from this write. A failure that
    // leaves it at 0 is reported with the data-format stamp text instead of a system error.
    errno = 0;
    if (payname_writeHeader("", &g_companyHeader) != 0)
        return true;
    // Read at once, since later calls may overwrite errno.
    const int code = errno;
    g_companyHeader = before;
    char text[4096 + 512];
    std::snprintf(text, sizeof text, "Could not write %s\n\n%s", db_makeFileName("payname."),
                  code ? std::strerror(code) : "The company text would reach the data-format stamp");
    msg_box(text);
    return false;
}

// Loading replaces what g_companyHeader held, so constructing a second one between two page saves
// would lose the first page's unsaved edits.
CCompanyRecordEdit::CCompanyRecordEdit() {
    payname_loadHeader();
}

// This is the global record, not a private copy; a change made through it is visible everywhere at
// once, and MarkChanged decides only whether it is written.
CompanyHeader& CCompanyRecordEdit::header() {
    return g_companyHeader;
}

// With no change marked this succeeds without touching the file.
bool CCompanyRecordEdit::Write() {
    return !m_changed || company_writeHeader();
}

CGeneralSettingsPage::CGeneralSettingsPage(QWidget* parent) : QWidget(parent) {
    auto* form = new QFormLayout(this);
    for (int n = 0; n < kInputs; ++n) {
        auto* in = new CQOR_Input(this);
        in->SetFormat(kGeneral[n].type, kGeneral[n].width, kGeneral[n].flags);
        in->setObjectName(QString("general%1").arg(n));
        form->addRow(new QLabel(kGeneral[n].label, this), in);
        m_inputs[static_cast<size_t>(n)] = in;
        // QLineEdit emits textEdited for what the user types but not for setText, so filling an
        // input from code does not count as an edit. n is captured by value because the loop
        // variable is gone when the signal arrives.
        connect(in, &QLineEdit::textEdited, this, [this, n] { m_changed.insert(n); });
    }
}

void CGeneralSettingsPage::Initialize() {
    // The GL account search of the unpostable account; the account is not checked on the
    // payroll-alone road, where the input is disabled.
    input(8)->SetSearchType(10);
    input(8)->EnableInput(g_session.payAlone ? 0 : 1);
    for (int n = 0; n < kInputs; ++n) {
        size_t size = 0;
        input(n)->SetValue(generalField(g_companyHeader, n, &size));
    }
    // Starts the tracking afresh once the stored values are in, so a Save without typing leaves
    // the record alone.
    m_changed.clear();
}

// One edited input is enough for all ten to be copied back; m_changed is tested only for being
// empty.
void CGeneralSettingsPage::Save(CCompanyRecordEdit& company) {
    if (m_changed.empty())
        return;
    for (int n = 0; n < kInputs; ++n) {
        size_t size = 0;
        char* field = generalField(company.header(), n, &size);
        // An empty account stays empty, not an account of zeros.
        const std::string value = n == 8 && input(n)->IsEmpty(1) ? "" : input(n)->GetValueStr();
        // The text goes through "%s" so that a percent sign in it stays plain text, and it is cut
        // to size - 1 characters to leave room for the terminator.
        std::snprintf(field, size, "%s", value.c_str());
    }
    company.MarkChanged();
}

CChequeSettingsPage::CChequeSettingsPage(QWidget* parent, CSettingsStore& store) : QWidget(parent), m_store(store) {
    auto* form = new QFormLayout(this);
    const char* labels[kLists] = {"Cheque Print-Out Style",     "Cheque Date Format",   "Cheque Printer Type",
                                  "Show Pay Period Start Date", "Company Name on Stub", "Cheque Position"};
    for (int n = 0; n < kLists; ++n) {
        auto* combo = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
        combo->SetFormat('@', 0, 0);
        combo->setObjectName(QString("cheque%1").arg(n));
        auto* label = new QLabel(labels[n], this);
        form->addRow(label, combo);
        m_lists[static_cast<size_t>(n)] = combo;
        // Both lists are created even when hidden, because Initialize fills and sets all six
        // without asking which are visible.
        if ((n == NameOnStub || n == ChequePosition) && !g_session.payAlone) {
            label->hide();
            combo->hide();
        }
    }
}

void CChequeSettingsPage::Initialize() {
    const std::pair<const char*, const char*> styles[] = {{"66", "Stubs ( 1 / Page )"}, {"22", "Stubs ( 3 / Page )"},
                                                          {"2", "Cheques"},            {"3", "Cheques+Numbers"},
                                                          {"4", "Cheques+Words"},      {"5", "Cheques+Words+Numbers"}};
    for (const auto& [code, text] : styles)
        list(Style)->AddItem(code, text);
    const std::pair<const char*, const char*> formats[] = {
        {"0", "DD-Mth-YY"}, {"2", "DDMMYYYY"}, {"3", "MMDDYYYY"}, {"4", "YYYYDDMM"}, {"5", "YYYYMMDD"}};
    for (const auto& [code, text] : formats)
        list(DateFormat)->AddItem(code, text);
    list(PrinterType)->AddItem("0", "Impact");
    list(PrinterType)->AddItem("1", "Laser / Inkjet");
    list(ShowPeriodStart)->AddItem("Yes", "");
    list(ShowPeriodStart)->AddItem("No", "");
    list(NameOnStub)->AddItem("0", "Yes");
    list(NameOnStub)->AddItem("1", "No");
    list(ChequePosition)->AddItem("0", "Middle");
    list(ChequePosition)->AddItem("1", "Top");

    const CompanyHeader& h = g_companyHeader;
    list(Style)->SetValueInt(h.line12Number);
    list(DateFormat)->SetValueInt(companysettings_dateFormatShown(h.dateFormatNumber));
    list(PrinterType)->SetValueInt(h.laserOption);
    // Comes from the settings store rather than the company record, with "Yes" when nothing is
    // stored.
    list(ShowPeriodStart)->SetValue(m_store.GetValue(5, kStubCategory, "", kShowPeriodStartKey, "Yes"));
    list(NameOnStub)->SetValueInt(h.line17First);
    list(ChequePosition)->SetValueInt(h.line17Second);
}

void CChequeSettingsPage::Save(CCompanyRecordEdit& company) {
    const std::string shown = list(ShowPeriodStart)->GetValue();
    const std::string stored = m_store.GetValue(5, kStubCategory, "", kShowPeriodStartKey, "Yes");
    // Compares first letters only, so a stored "Y" and a shown "Yes" count as equal and nothing is
    // written. An empty stored value compares as '\0' and differs from either choice. This stands
    // before the early return below, as it must be saved even when the record is unchanged.
    if (!shown.empty() && shown[0] != (stored.empty() ? '\0' : stored[0]))
        m_store.SetValue(5, kStubCategory, "", kShowPeriodStartKey, "", shown.c_str());

    CompanyHeader& h = company.header();
    const bool payAlone = g_session.payAlone != 0;
    // A list with no row selected yields the number already in the record, so it neither counts as
    // a change nor overwrites a value the list does not offer.
    auto chosen = [this](int n, int current) {
        return list(n)->currentIndex() >= 0 ? list(n)->GetValueInt() : current;
    };
    const int style = chosen(Style, h.line12Number);
    const int format = chosen(DateFormat, h.dateFormatNumber);
    const int laser = chosen(PrinterType, h.laserOption);
    const int onStub = chosen(NameOnStub, h.line17First);
    const int position = chosen(ChequePosition, h.line17Second);
    bool changed = style != h.line12Number || format != h.dateFormatNumber || laser != h.laserOption;
    // The last two lists are hidden unless payAlone is set, so without it their values are neither
    // compared nor stored.
    if (payAlone)
        changed = changed || onStub != h.line17First || position != h.line17Second;
    if (!changed)
        return;
    h.line12Number = style;
    h.dateFormatNumber = format;
    h.laserOption = laser;
    if (payAlone) {
        h.line17First = onStub;
        h.line17Second = position;
    }
    company.MarkChanged();
}

CDefaultPrintersPage::CDefaultPrintersPage(QWidget* parent) : QWidget(parent) {
    auto* form = new QFormLayout(this);
    m_main = new CPrinterCombo(this);
    m_cheque = new CPrinterCombo(this);
    form->addRow(new QLabel("Main Printer", this), m_main);
    form->addRow(new QLabel("Cheque Printer", this), m_cheque);
}

void CDefaultPrintersPage::Initialize() {
    m_main->UseNinePrinters();
    m_main->HideScreen();
    m_main->HideEmail();
    m_cheque->UseNinePrinters();
    m_cheque->HideScreen();
    m_cheque->HideLocalEmail();
    m_cheque->HideLocal();
    // The stored slot numbers are handed to the lists here, after the choices about which entries
    // to hide.
    m_main->FillList("Unix", "pay", g_companyHeader.line2Number);
    m_cheque->FillList("Unix", "pay", g_companyHeader.line13Number);
}

void CDefaultPrintersPage::Save(CCompanyRecordEdit& company) {
    CompanyHeader& h = company.header();
    // A list with nothing chosen (a stored slot it does not hold) keeps the stored printer.
    const int main = m_main->currentIndex() >= 0 ? m_main->GetSelectedSlot(1) : h.line2Number;
    const int cheque = m_cheque->currentIndex() >= 0 ? m_cheque->GetSelectedSlot(1) : h.line13Number;
    // Slots are compared as numbers, and one differing printer is enough to store both.
    if (main == h.line2Number && cheque == h.line13Number)
        return;
    h.line2Number = main;
    h.line13Number = cheque;
    company.MarkChanged();
}
