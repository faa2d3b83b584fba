/*
 * Asks for an extension and a phone number and has the telephone system place the call. Each
 * export keeps its own static client, sets its session state and passes it to the shared runner,
 * which reads the settings before it opens the dialog. The Call button logs in, originates the
 * call and, only after success, stores the extension and number for the next time.
 */
#include "calldlg.h"

#include "exportframe.h"
#include "input.h"
#include "msgseam.h"
#include "qorcommon.h"
#include "resources.h"
#include "sessionenvironment.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

// The given number wins; when it is empty the client's last number is offered. The client is held
// by reference and must outlive the dialog. Number and name are cut to 80 characters.
CCallDlg::CCallDlg(AsteriskManagerClient& client, const std::string& number, const std::string& name,
                   QWidget* parent)
    : QDialog(parent), m_client(client), m_name(name.substr(0, 80)) {
    setWindowTitle("Call");
    setFont(QFont("MS Sans Serif", 8));
    auto* grid = new QGridLayout(this);
    m_extension = new CQOR_Input(this);
    m_extension->setObjectName("5039");
    m_extension->SetFormat('@', 20, 0);
    m_number = new CQOR_Input(this);
    m_number->setObjectName("5036");
    m_number->SetFormat('@', 80, 0);
    m_call = new QPushButton("Call", this);
    m_call->setObjectName("5038");
    m_call->setIcon(res_loadIcon("contact.ico", 16));
    auto* close = new QPushButton("Close", this);
    grid->addWidget(new QLabel("Extension", this), 0, 0);
    grid->addWidget(m_extension, 0, 1);
    grid->addWidget(new QLabel("Phone Number", this), 1, 0);
    grid->addWidget(m_number, 1, 1);
    grid->addWidget(m_call, 2, 0);
    grid->addWidget(close, 2, 1);
    connect(m_call, &QPushButton::clicked, this, [this] { OnCall(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    m_extension->SetValue(client.extension);
    m_number->SetValue(phone_cleanNumber(number.empty() ? client.lastNumber : number.substr(0, 80)));
    m_number->setFocus();
}

// A failed log-in leaves the button disabled for the rest of this dialog, while a refused call
// enables it again so that the extension can be corrected.
void CCallDlg::OnCall() {
    if (!m_extension->CheckRequired("Extension", 1, 1) || !m_number->CheckRequired("Phone Number", 1, 1))
        return;
    m_call->setEnabled(false);
    m_call->setText("Calling...");
    const std::string extension = m_extension->GetValueStr();
    const std::string number = m_number->GetValueStr();
    if (!m_client.Login()) {
        msg_box(m_client.errorText);
        m_call->setText("Disabled");
        return;
    }
    if (!m_client.Originate(extension, number, m_name)) {
        msg_box("Invalid Extension");
        m_call->setEnabled(true);
        m_call->setText("Call");
        return;
    }
    m_client.StoreExtension(extension);
    m_client.StoreLastNumber(number);
    // Closes through done() because accept() is overridden to do nothing, which keeps Enter from
    // closing the dialog.
    done(QDialog::Accepted);
}

// Settings come first because the dialog takes its extension and last number from the client. Null
// number and name count as empty.
void phone_runCall(AsteriskManagerClient& client, const char* configFile, const char* number, const char* name) {
    if (!client.ReadSettings(configFile)) {
        msg_box("System not configured for phone integration - Contact Tessaly Data");
        return;
    }
    if (!common_haveApplication())
        return;
    CCallDlg dialog(client, number ? number : "", name ? name : "", QApplication::activeWindow());
    dialog.exec();
}

extern "C" {

void _qorPhone_call(const char* number, const char* name) {
    common_sessionSetUp(SetUpControlFile);
    // The Call dialog's client: one for the library, as the telephone system's session is.
    static AsteriskManagerClient client;
    // Set before phone_runCall, since reading the settings and storing the preferences follow the
    // session state.
    client.sessionState = g_session.sessionState;
    phone_runCall(client, nullptr, number, name);
}

void _qorPhone_callNoEnv(const char* configFile, const char* number, const char* name) {
    static AsteriskManagerClient client;
    client.sessionState = phone_remoteSession() ? 1 : 0;
    phone_runCall(client, configFile, number, name);
}

} // extern "C"
