/*
 * Asks for the address, subject, attachment name and format of an e-mail and hands the answers
 * back in the caller's buffers. The folder and client set beforehand are kept in shared state and
 * tell _email_getaddress which address book to read. The dialog offers the sorted book, and onOk
 * accepts only when its checks pass; after that the answers are copied out.
 */
#include "emaildlg.h"

#include "exportframe.h"
#include "qorcommon.h"

#include "ansitext.h"
#include "emailrules.h"
#include "msgseam.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// Both texts start zero-filled, so an empty first character means that value has not been set.
struct EmailState {
    char path[128] = {};
    char client[16] = {};
};

// Owned by the e-mail family: the setters' folder and client, kept until set again.
EmailState& state() {
    static EmailState s;
    return s;
}

// Returns false only when the file cannot be opened; an empty book still counts as read.
bool readBook(const std::string& file, std::vector<std::string>* addresses) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    bool second = false;
    while (std::getline(in, line)) {
        // The file is opened in binary mode, so the carriage return of a CR LF ending has to be
        // removed here, or it would count towards the length.
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        if (line.size() > 1023)
            line.resize(1023);
        if (second && line.size() >= 3)
            addresses->push_back(line);
        // Toggles on short and blank lines too, as they are part of the pairing. The lines "A",
        // "first", "B", "xy" give just "first": "xy" is a second line but has under 3 characters.
        second = !second;
    }
    return true;
}

std::string cut(const std::string& text, std::size_t length) {
    return text.size() > length ? text.substr(0, length) : text;
}

// The size includes the terminator: longer text is shortened and the result still ends in a zero.
// A null buffer means the caller does not want this value.
void copyOut(char* buffer, std::size_t size, const std::string& text) {
    if (buffer)
        std::snprintf(buffer, size, "%s", text.c_str());
}

} // namespace

// The general book is read only when the client's own cannot be opened, so an empty client book
// hides it. With neither file the list is empty.
std::vector<std::string> email_readAddressBook(const std::string& path, const std::string& client) {
    std::vector<std::string> addresses;
    if (!readBook(path + "/email." + client, &addresses))
        readBook(path + "/email.qor", &addresses);
    return addresses;
}

CEmailDlg::CEmailDlg(QWidget* owner, const std::string& address, const std::string& subject,
                     const std::string& attachment, const std::vector<std::string>& book)
    : QDialog(owner) {
    setObjectName("CEmailDlg");
    setWindowTitle("Email");
    address_ = new QComboBox(this);
    address_->setObjectName("1019");
    // Must come before lineEdit(), which returns null while the combo box is not editable.
    address_->setEditable(true);
    // Typed addresses are not added to the list.
    address_->setInsertPolicy(QComboBox::NoInsert);
    address_->lineEdit()->setMaxLength(90);
    subject_ = new QLineEdit(ui_fromAnsi(cut(subject, 83)), this);
    subject_->setObjectName("1017");
    subject_->setMaxLength(83);
    attachment_ = new QLineEdit(ui_fromAnsi(cut(attachment, 20)), this);
    attachment_->setObjectName("1016");
    attachment_->setMaxLength(20);
    auto* format = new QGroupBox("Format", this);
    text_ = new QRadioButton("Text", format);
    text_->setObjectName("1014");
    pdf_ = new QRadioButton("PDF", format);
    pdf_->setObjectName("1015");
    auto* formatRow = new QHBoxLayout(format);
    formatRow->addWidget(text_);
    formatRow->addWidget(pdf_);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("5026");
    // Without this, Qt makes buttons in a dialog auto-default and Enter could press one.
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("2");
    cancel->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Email Address", this), 0, 0);
    grid->addWidget(address_, 1, 0, 1, 3);
    grid->addWidget(new QLabel("Subject", this), 2, 0);
    grid->addWidget(subject_, 3, 0, 1, 3);
    grid->addWidget(new QLabel("Optional Attachment File Name", this), 4, 0, 1, 2);
    grid->addWidget(attachment_, 5, 0, 1, 2);
    grid->addWidget(format, 4, 2, 2, 1);
    grid->addWidget(ok, 6, 1);
    grid->addWidget(cancel, 6, 2);
    connect(ok, &QPushButton::clicked, this, &CEmailDlg::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // PDF is preset, so an attachment name is required unless the user changes to Text.
    pdf_->setChecked(true);
    std::vector<std::string> sorted = book;
    std::sort(sorted.begin(), sorted.end());
    for (const std::string& a : sorted)
        address_->addItem(ui_fromAnsi(a));
    // Adding the first item makes it current, and clearing the index also empties the edit text.
    // The caller's address therefore goes in last.
    address_->setCurrentIndex(-1);
    address_->setEditText(ui_fromAnsi(cut(address, 90)));
}

// The limit is applied again after the conversion to ANSI, so the result and its terminator fit
// the 91 bytes _email_getaddress writes.
std::string CEmailDlg::address() const {
    return cut(ui_toAnsi(address_->currentText()), 90);
}
std::string CEmailDlg::subject() const {
    return cut(ui_toAnsi(subject_->text()), 83);
}
std::string CEmailDlg::attachment() const {
    return cut(ui_toAnsi(attachment_->text()), 20);
}

void CEmailDlg::keyPressEvent(QKeyEvent* event) {
    // Enter does nothing here: only OK sends.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    // Other keys keep their usual effect, so Escape still cancels.
    QDialog::keyPressEvent(event);
}

// All conditions are worked out first, then the first failed one in table order is reported and
// the dialog stays open. With an empty address and a bad subject, the user sees just "Address
// Needed".
void CEmailDlg::onOk() {
    struct Check {
        bool failed;
        const char* text;
        const char* caption;
    };
    const std::string a = address(), s = subject(), f = attachment();
    const Check checks[] = {
        {a.empty(), "Please fill in an email address", "Address Needed"},
        {!email_textAllowed(a.c_str(), EmailAddressField), "Email Address is formatted incorrectly", "Invalid"},
        {!email_textAllowed(f.c_str(), EmailAttachmentField),
         "Attachment name contains invalid characters\nPlease use Letters, Numbers and Spaces only", "Invalid"},
        {!email_textAllowed(s.c_str(), EmailSubjectField), "Subject name contains invalid characters", "Invalid"},
        {pdf_->isChecked() && f.empty(), "For PDF, attachment filename is required", "Error"},
    };
    for (const Check& c : checks)
        if (c.failed) {
            msg_box(c.text, c.caption, MsgOk);
            address_->setFocus();
            return;
        }
    // Text is reported as an empty format. "PDF" and its terminator fill the 4 bytes of the
    // caller's buffer.
    format_ = pdf_->isChecked() ? "PDF" : "";
    accept();
}

extern "C" {

int _email_setpath(const char* path) {
    return common_copySetter(state().path, sizeof state().path, path);
}

int _email_setclient(const char* client) {
    return common_copySetter(state().client, sizeof state().client, client);
}

// The first three arguments are both input and output: they prefill the dialog and receive the
// answers. Buffers that are not null need at least 91, 84, 21 and 4 bytes. Returns 1 once they are
// filled; on 0, after a cancel or without an application, they are unchanged.
int _email_getaddress(char* address, char* subject, char* attachment, char* format) {
    if (!common_haveApplication())
        return 0;
    const EmailState& s = state();
    if (!s.path[0] || !s.client[0]) {
        msg_box("_email_setpath or _email_setclient not run.. cannot continue", "", MsgOk);
        // Ends the whole process, not just this call, so both setters have to run first.
        std::exit(1);
    }
    CEmailDlg dialog(QApplication::activeWindow(), address ? address : "", subject ? subject : "",
                     attachment ? attachment : "", email_readAddressBook(s.path, s.client));
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    copyOut(address, 91, dialog.address());
    copyOut(subject, 84, dialog.subject());
    copyOut(attachment, 21, dialog.attachment());
    copyOut(format, 4, dialog.format());
    return 1;
}

} // extern "C"
