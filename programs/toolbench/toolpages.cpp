/*
 * Builds three settings pages and the HTML view that one of them uses as a preview. The password
 * and TD1 pages check their inputs, write to the company record or the employee file, report in a
 * box and clear the inputs. The e-mail page shows one body, m_body, either as a preview or in a
 * plain-text editor, and takes it again from the store after a successful write. The company
 * header and the tax tables are program-wide, so the pages load them right before use. Initialize
 * supplies the starting contents after construction.
 */
#include "toolpages.h"

#include "ansitext.h"
#include "combobox.h"
#include "companypages.h"
#include "companysettings.h"
#include "input.h"
#include "msgseam.h"
#include "payname.h"
#include "settingsstore.h"
#include "taxchoice.h"
#include "textcase.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kPasswordCaption = "Password";
constexpr const char* kMailCategory = "EMAILING";
constexpr const char* kMailKey = "EMAILBODY";

// The parent widget owns both the label and the input, so the returned pointer is for use only and
// must not be deleted.
CQOR_Input* passwordInput(QWidget* parent, QFormLayout* form, const char* label) {
    auto* in = new CQOR_Input(parent);
    in->SetFormat('@', 12, 0);
    in->SetPassword(1);
    form->addRow(new QLabel(label, parent), in);
    return in;
}

} // namespace

CPasswordPage::CPasswordPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("For increased security, set up a password to protect access\nto payroll data", this));
    auto* form = new QFormLayout;
    layout->addLayout(form);
    m_old = passwordInput(this, form, "Old password");
    m_new = passwordInput(this, form, "New password");
    m_confirm = passwordInput(this, form, "Confirm password");
    m_apply = new QPushButton("Apply", this);
    layout->addWidget(m_apply, 0, Qt::AlignLeft);
    layout->addStretch(1);
    connect(m_apply, &QPushButton::clicked, this, [this] { OnApply(); });
}

// A refused change returns before the shared header is touched. An accepted one replaces the
// password there, writes the header and reads it back.
void CPasswordPage::OnApply() {
    // The check must run against the password now on file, and the later write puts the whole
    // header back, so a stale copy could undo other changes.
    payname_loadHeader();
    const std::string newText = m_new->GetValueStr();
    switch (companysettings_checkPasswordChange(g_companyHeader.password, m_old->GetValueStr().c_str(),
                                                newText.c_str(), m_confirm->GetValueStr().c_str())) {
    case PasswordCheck::OldIncorrect:
        msg_box("Old Password is incorrect", kPasswordCaption);
        return;
    case PasswordCheck::NoMatch:
        msg_box("Passwords do not match", kPasswordCaption);
        return;
    case PasswordCheck::Accepted:
        break;
    }
    // Whatever was typed is hashed, even a text that looks like a stored hash.
    std::snprintf(g_companyHeader.password, sizeof g_companyHeader.password, "%s",
                  payname_newPassword(newText.c_str()).c_str());
    const bool written = company_writeHeader();
    // Done after a failed write as well: the new hash is already in the shared header, and reading
    // the file again puts the stored password back.
    payname_loadHeader();
    // The user has already been told by the "Could not write" box, and the inputs keep their text
    // for another try.
    if (!written)
        return;
    msg_box("Password changed", kPasswordCaption);
    for (CQOR_Input* in : {m_old, m_new, m_confirm})
        in->SetValue("");
}

CTd1AmountsPage::CTd1AmountsPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Set TD1 amounts of all active employees\n  - Recommended at the beginning of every "
                                 "calendar year",
                                 this));
    auto* box = new QGroupBox("TD1 Amounts", this);
    auto* form = new QFormLayout(box);
    m_federal = new CQOR_Input(this);
    m_provincial = new CQOR_Input(this);
    m_federal->SetFormat('B', 6, 0);
    m_provincial->SetFormat('B', 6, 0);
    form->addRow(new QLabel("Federal TD1", this), m_federal);
    form->addRow(new QLabel("Provincial TD1", this), m_provincial);
    layout->addWidget(box);
    m_apply = new QPushButton("Apply", this);
    layout->addWidget(m_apply, 0, Qt::AlignLeft);
    layout->addStretch(1);
    connect(m_apply, &QPushButton::clicked, this, [this] { OnApply(); });
}

void CTd1AmountsPage::Initialize() {
    payprov_load();
    const ProvincialTaxTable& t = g_provincialTaxTable;
    // payprov_load has to come first, since it supplies the province, year and edition month that
    // choose the table here.
    taxtable_load(t.provinceIndex, static_cast<unsigned>(t.taxYear), t.editionMonth);
    // The inputs take whole amounts, so the table's value is rounded to the nearest one: 12989.50
    // would show as 12990.
    m_federal->SetValueInt(static_cast<int>(std::lround(g_federalTaxTable.basicAmount)));
    // The index is checked before it reaches the slot array. Out of range, the provincial input
    // stays empty and Apply refuses until an amount is typed.
    if (t.provinceIndex >= 1 && t.provinceIndex < kProvinceSlots)
        m_provincial->SetValueInt(
            static_cast<int>(std::lround(g_provinceTaxTables.slot[t.provinceIndex].basicAmount)));
}

// Nothing is written until both amounts are present and the user has answered Yes.
void CTd1AmountsPage::OnApply() {
    // An amount input left empty reads 0: both count as missing.
    for (auto [input, label] : {std::pair{m_federal, "Federal TD1"}, std::pair{m_provincial, "Provincial TD1"}})
        if (input->IsEmpty(1)) {
            // With both inputs empty only the federal one is named, because the loop stops at the
            // first missing amount and puts the cursor there.
            msg_box(std::string(label) + " cannot be empty");
            input->setFocus();
            return;
        }
    if (msg_box("About to modify Federal and Provincial TD1 amounts\nfor all active employees\n\nContinue ?",
                "Confirm", MsgYesNo, AnswerNo) != AnswerYes)
        return;
    const long federal = std::atol(m_federal->GetValueStr().c_str());
    const long provincial = std::atol(m_provincial->GetValueStr().c_str());
    // The callback is asked when an employee's record is held elsewhere. Returning true tries that
    // record again; returning false ends the pass with a count of 0 and no employee changed.
    const int count = td1_updateActiveEmployees(federal, provincial, [](const char* employee) {
        char text[128];
        std::snprintf(text, sizeof text, "Employee number %s is in use, OK to retry", employee);
        return msg_box(text, "Employee Locked", MsgOkCancel) == AnswerOk;
    });
    // Shown after a cancelled pass too, which then reads "0 Employees modified".
    msg_box(td1_countMessage(count), "Complete");
    m_federal->SetValue("");
    m_provincial->SetValue("");
}

// With both open flags off, a click on a link does no more than emit anchorClicked, so the lambda
// here alone decides what happens.
CHTMLCtrl::CHTMLCtrl(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        const std::string target = url.toString().toStdString();
        // The scheme is compared without regard to capitals and cut off: "app:open/1" calls
        // OnAppCommand with "open/1". Other links are dropped.
        if (target.size() >= 4 && text_equalNoCase(target.substr(0, 4), "app:"))
            OnAppCommand(target.substr(4));
    });
}

bool CHTMLCtrl::SetHtml(const std::string& text, bool encodeAccents) {
    std::string html = text;
    if (encodeAccents) {
        // Covers only the small vowels with a grave or acute accent. Capitals and other accents
        // stay as they are and are left to ui_fromAnsi.
        const std::pair<char, const char*> accents[] = {
            {'\xe0', "&agrave;"}, {'\xe1', "&aacute;"}, {'\xe8', "&egrave;"}, {'\xe9', "&eacute;"},
            {'\xec', "&igrave;"}, {'\xed', "&iacute;"}, {'\xf2', "&ograve;"}, {'\xf3', "&oacute;"},
            {'\xf9', "&ugrave;"}, {'\xfa', "&uacute;"}};
        std::string out;
        // Works byte by byte and so needs single-byte ANSI text; in UTF-8 a lead byte such as E9
        // would be taken for a letter.
        for (char c : html) {
            const char* entity = nullptr;
            for (const auto& [letter, name] : accents)
                if (c == letter)
                    entity = name;
            if (entity)
                out += entity;
            else
                out += c;
        }
        html = out;
    }
    setHtml(ui_fromAnsi(html));
    return true;
}

void CHTMLCtrl::OnAppCommand(const std::string&) {}

// The base class would read local files, so it is not called; the empty result leaves the picture
// blank. An address asked for twice is listed twice.
QVariant CHTMLCtrl::loadResource(int, const QUrl& name) {
    m_refused.push_back(name.toString().toStdString());
    return QVariant();
}

// The page keeps a reference to the store, which must therefore outlive it. Preview and editor
// share one box, and only one of them is visible at a time.
CEmailingPage::CEmailingPage(QWidget* parent, CSettingsStore& store) : QWidget(parent), m_store(store) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_kinds = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    m_kinds->SetFormat('@', 0, 0);
    form->addRow(new QLabel("When sending", this), m_kinds);
    layout->addLayout(form);
    auto* box = new QGroupBox("Body of Email", this);
    auto* inside = new QVBoxLayout(box);
    m_preview = new CHTMLCtrl(box);
    m_editor = new QPlainTextEdit(box);
    inside->addWidget(m_preview);
    inside->addWidget(m_editor);
    m_editor->hide();
    layout->addWidget(box, 1);
    auto* buttons = new QHBoxLayout;
    m_edit = new QPushButton("Edit", this);
    m_cancel = new QPushButton("Cancel", this);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(m_edit, &QPushButton::clicked, this, [this] { OnEdit(); });
    // Cancel needs no undo step: View draws m_body again, and typing never changes m_body.
    connect(m_cancel, &QPushButton::clicked, this, [this] { View(); });
}

void CEmailingPage::Initialize() {
    m_kinds->AddItem("PAYSTUB", "Payment Slip");
    m_kinds->AddItem("T4SLIP", "T4 Slip");
    // The selection is cleared before the signal is connected, so filling the list does not count
    // as choosing a kind.
    m_kinds->setCurrentIndex(-1);
    connect(m_kinds, &QComboBox::currentIndexChanged, this, [this] { OnKindChange(); });
    m_preview->SetHtml("", false);
    m_edit->setEnabled(false);
    m_cancel->setEnabled(false);
}

std::string CEmailingPage::KindText() const {
    return m_kinds->GetSelectedText();
}

void CEmailingPage::OnKindChange() {
    if (m_kinds->currentIndex() < 0)
        return;
    // The store remembers the chosen section for the reads and writes that follow. Other pages use
    // the same store, so OnEdit selects the section again before it writes.
    m_store.SetSection(5, kMailCategory, m_kinds->GetValue());
    m_body = m_store.GetText(kMailKey, emailtemplate_defaultBody(KindText()).c_str());
    m_edit->setEnabled(true);
    View();
}

// The common way back to the preview after Cancel, Apply or a change of kind. It does not look at
// the editor, so text not yet applied is lost.
void CEmailingPage::View() {
    m_editing = false;
    m_editor->hide();
    m_preview->show();
    m_preview->SetHtml(m_body, false);
    m_edit->setText("Edit");
    m_cancel->setEnabled(false);
}

// One button, two roles: the first click opens the editor, the second stores its text.
void CEmailingPage::OnEdit() {
    if (!m_editing) {
        // Break tags are taken out for editing and put back on Apply: "one<br>" and a line feed
        // appear as "one" and a new line.
        m_editor->setPlainText(ui_fromAnsi(emailtemplate_toPlain(m_body)));
        m_preview->hide();
        m_editor->show();
        m_edit->setText("Apply");
        m_cancel->setEnabled(true);
        m_editing = true;
        return;
    }
    const std::string body = emailtemplate_fromPlain(ui_toAnsi(m_editor->toPlainText()));
    m_store.SetSection(5, kMailCategory, m_kinds->GetValue());
    // A negative result means the write failed; m_body then keeps the old text, and View shows
    // that instead of the edit.
    if (m_store.PutText(kMailKey, body.c_str()) >= 0)
        m_body = m_store.GetText(kMailKey, "");
    View();
}
