/*
 * Collects a new company over several wizard pages, then has the client created. The pages write
 * through pointers into the wizard's own header, number and password, each from its validatePage,
 * so nothing reaches the disk while the user is still moving between pages. createClient completes
 * the header from these values and must run once, after the wizard was accepted; newcompany_run
 * keeps that order.
 */
#include "newcompanywizard.h"

#include "ansitext.h"
#include "clientcreate.h"
#include "clientlist.h"
#include "combobox.h"
#include "datapath.h"
#include "input.h"
#include "menupicture.h"
#include "msgseam.h"
#include "resources.h"
#include "taxtable.h"
#include "text.h"

#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

namespace {

// Sized in pixels, so the text does not grow with the screen's point scaling.
QFont tahoma(int pixels) {
    QFont font("Tahoma");
    font.setPixelSize(pixels);
    return font;
}

// The label doubles as the input's object name, so changing the caption also changes the name the
// widget is found by.
CQOR_Input* addInput(QFormLayout* form, const char* label, int length, QWidget* parent) {
    auto* input = new CQOR_Input(parent);
    input->SetFormat('@', length, 0);
    input->setObjectName(label);
    input->setFont(tahoma(15));
    form->addRow(label, input);
    return input;
}

void store(CQOR_Input* input, char* field, std::size_t size) {
    text_copyBounded(field, input->GetValueStr().c_str(), size);
}

} // namespace

CWizWelcome::CWizWelcome(QWidget* parent) : QWizardPage(parent) {
    setTitle("Create Company");
    m_picture = launcher_loadPicture("qorlogo-wbg-notext.bmp");
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel("Welcome to Tessaly Data Payroll", this);
    heading->setFont(tahoma(20));
    auto* text = new QLabel(
        "On the next few screens please enter the basic information required to process payroll for your company",
        this);
    text->setFont(tahoma(15));
    text->setWordWrap(true);
    // The picture is painted from x 30, so the text has to start beyond it: a width of 200 ends at
    // 230 and gives an indent of 240. Without a picture the text starts at the left.
    const int indent = m_picture.isNull() ? 0 : m_picture.width() + 40;
    heading->setIndent(indent);
    text->setIndent(indent);
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addStretch();
}

// The page paints itself first, or it would cover the picture. White is passed as the colour to
// leave out, and the picture is centred vertically: 100 high on a page of 400 starts at 150.
void CWizWelcome::paintEvent(QPaintEvent* event) {
    QWizardPage::paintEvent(event);
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    res_drawTransparent(painter, m_picture.toImage(), 30, (height() - m_picture.height()) / 2,
                        rgbColor(255, 255, 255));
}

CWizCompany::CWizCompany(CompanyHeader* header, QWidget* parent) : QWizardPage(parent), m_header(header) {
    setTitle("Create Company");
    auto* outer = new QVBoxLayout(this);
    auto* heading = new QLabel("Company Information", this);
    heading->setFont(tahoma(20));
    outer->addWidget(heading);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    name = addInput(form, "Company Name", 25, this);
    address = addInput(form, "Address", 25, this);
    city = addInput(form, "City", 20, this);
    provinceCombo = new CQOR_ComboBox(this);
    provinceCombo->setObjectName("Province");
    // Provinces count from 1, and the item's number is also its index in kProvinceNames, which
    // provinceCode relies on.
    for (int p = 1; p <= kProvinceCount; ++p)
        provinceCombo->AddItemNumber(p, kProvinceNames[p].name);
    // No province is preselected, so the user has to choose one.
    provinceCombo->setCurrentIndex(-1);
    form->addRow("Province", provinceCombo);
    postalCode = addInput(form, "Postal Code", 7, this);
    postalCode->SetUpperCase(1);
    postalCode->SetInputMask("!#! #!#");
    postalCode->SetCueText("A1A 1A1");
    phone = addInput(form, "Phone Number", 12, this);
    phone->SetInputMask("###-###-####");
    phone->SetCueText("555-555-1234");
    contact = addInput(form, "Payroll Contact Name", 25, this);
    businessNumber = addInput(form, "Payroll Business Number", 15, this);
    businessNumber->SetCueText("123456789RP0001");
}

// Empty until validatePage has stored a province; the range test also keeps the table index within
// bounds.
const char* CWizCompany::provinceCode() const {
    return m_province >= 1 && m_province <= kProvinceCount ? kProvinceNames[m_province].twoLetter : "";
}

bool CWizCompany::validatePage() {
    // The first check that fails ends the chain, so the later ones don't run. Address, postal
    // code, phone, contact and business number may stay empty.
    if (!name->CheckRequired("Company Name", 1, 1) || !city->CheckRequired("City", 1, 1) ||
        !provinceCombo->CheckRequired("Province", 1, 1))
        return false;
    // The sizes are the input lengths plus one for the terminator: 25 characters need 26, the
    // city's 20 need 21. Coming back to this page and leaving it again overwrites the earlier
    // values, the city still without its province.
    store(name, m_header->companyName, 26);
    store(address, m_header->address, 26);
    store(city, m_header->city, 21);
    store(postalCode, m_header->postalCode, sizeof m_header->postalCode);
    store(phone, m_header->phone, sizeof m_header->phone);
    store(contact, m_header->contactName, 26);
    store(businessNumber, m_header->businessNumber, sizeof m_header->businessNumber);
    m_province = provinceCombo->GetValueInt();
    return m_province >= 1 && m_province <= kProvinceCount;
}

// The page keeps only a pointer to the number; the text itself belongs to the wizard.
CWizCompanyID::CWizCompanyID(std::string folder, std::string* number, QWidget* parent)
    : QWizardPage(parent), m_folder(std::move(folder)), m_number(number) {
    setTitle("Create Company");
    auto* form = new QFormLayout(this);
    clientNumber = new CQOR_Input(this);
    clientNumber->setObjectName("Client Number");
    clientNumber->SetFormat('B', 2, 0);
    clientNumber->SetBoundText(m_number);
    form->addRow("Client Number", clientNumber);
}

// QWizard calls this when the page is reached with Next, so the input shows the suggested number
// at first and the accepted one after going back.
void CWizCompanyID::initializePage() {
    clientNumber->ShowBoundValue();
}

bool CWizCompanyID::validatePage() {
    if (!clientNumber->CheckRequired("Client ID", 1, 1))
        return false;
    std::string typed = clientNumber->GetValueStr();
    // Blanks around the number go before the check, which accepts digits only: " 7 " becomes "7".
    // A text of blanks ends up empty and is turned down by the check.
    typed.erase(0, typed.find_first_not_of(' '));
    typed.erase(typed.find_last_not_of(' ') + 1);
    const std::string problem = clientList_checkNewNumber(m_folder, typed);
    if (!problem.empty()) {
        msg_box(problem, "Client ID");
        // Returning false keeps the wizard on this page, and the number kept so far is unchanged.
        return false;
    }
    *m_number = typed;
    return true;
}

CWizPassword::CWizPassword(std::string* kept, QWidget* parent) : QWizardPage(parent), m_password(kept) {
    setTitle("Create Company");
    auto* form = new QFormLayout(this);
    password = new CQOR_Input(this);
    password->setObjectName("Password");
    password->SetFormat('@', 12, 0);
    password->SetPassword(1);
    confirm = new CQOR_Input(this);
    confirm->setObjectName("Confirm");
    confirm->SetFormat('@', 12, 0);
    confirm->SetPassword(1);
    form->addRow("Password", password);
    form->addRow("Confirm", confirm);
}

// Two empty entries are equal too, so the page can be left without a password.
bool CWizPassword::validatePage() {
    // Letter case counts here: the two entries are to be the same typing.
    if (password->GetValueStr() != confirm->GetValueStr()) {
        msg_box("Passwords do not match", "Password");
        return false;
    }
    *m_password = password->GetValueStr().substr(0, 63);
    return true;
}

CNewCompanyWizard::CNewCompanyWizard(const std::string& folder, QWidget* parent)
    : QWizard(parent), m_folder(folder) {
    setWindowTitle("Create Company");
    setOption(QWizard::NoBackButtonOnStartPage, false);
    setOption(QWizard::HaveHelpButton, false);
    welcome = new CWizWelcome(this);
    company = new CWizCompany(&m_header, this);
    addPage(welcome);
    addPage(company);
    // The number is asked for only when the folder already has clients; otherwise m_number keeps
    // its initial "01". Pages appear in the order they are added, with the password last.
    if (!clientList_scan(folder).empty()) {
        m_number = clientList_suggestNumber(folder);
        companyId = new CWizCompanyID(folder, &m_number, this);
        addPage(companyId);
    }
    passwordPage = new CWizPassword(&m_password, this);
    addPage(passwordPage);
}

// Appends the province to the city in the header itself, "Regina" becoming "Regina, SK", so a
// second call would append it again. The result is cut to the size of the city field.
bool CNewCompanyWizard::createClient() {
    std::string city = m_header.city;
    city += ", ";
    city += company->provinceCode();
    text_copyBounded(m_header.city, city.c_str(), sizeof m_header.city);
    // Whatever was typed is hashed, even a text that looks like a stored hash.
    text_copyBounded(m_header.password, payname_newPassword(m_password.c_str()).c_str(),
                     sizeof m_header.password);
    char client[8];
    // The wizard keeps the number as typed, so "7" is padded to "07" here, the same form
    // clientList_checkNewNumber looked for.
    std::snprintf(client, sizeof client, "%02d", std::atoi(m_number.c_str()));
    text_copyBounded(m_header.client, client, sizeof m_header.client);
    MKN_SETUP(m_folder.c_str(), client);
    return client_create(m_header, company->province()) == 1;
}

bool newcompany_run(QWidget* parent, const std::string& folder) {
    CNewCompanyWizard wizard(folder, parent);
    // Cancelling leaves before createClient, and the entries are dropped with the wizard.
    if (wizard.exec() != QDialog::Accepted)
        return false;
    return wizard.createClient();
}
