/*
 * A password prompt whose OK button goes through OnOK instead of straight to accept, so a wrong
 * password can keep it open. The typed text reaches m_typed just before accept, which is why
 * callers read typed() after an accepted exec. Without a stored line nothing is compared and even
 * an empty entry is accepted.
 */
#include "clientpassworddlg.h"

#include "ansitext.h"
#include "payname.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CClientPasswordDlg::CClientPasswordDlg(std::optional<std::string> stored, QWidget* parent)
    : QDialog(parent), m_stored(std::move(stored)) {
    setObjectName("ClientPassword");
    setWindowTitle("Password");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Enter password:", this));
    edit = new QLineEdit(this);
    edit->setObjectName("password");
    edit->setEchoMode(QLineEdit::Password);
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CClientPasswordDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

CClientPasswordDlg::~CClientPasswordDlg() {
    std::fill(m_typed.begin(), m_typed.end(), '\0');
}

void CClientPasswordDlg::OnOK() {
    // The check receives the ANSI bytes from ui_toAnsi, and the same bytes are what typed() later
    // hands out.
    const std::string typed = ui_toAnsi(edit->text());
    if (m_stored && !payname_checkPassword(typed.c_str(), m_stored->c_str())) {
        QApplication::beep();
        edit->clear();
        edit->setFocus();
        return;
    }
    m_typed = typed;
    accept();
}
