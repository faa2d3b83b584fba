#pragma once
// The "Call" dialog: places a call from the user's extension to a customer's number through
// the telephone system.

#include "asteriskmanagerclient.h"

#include <QDialog>

#include <string>

class CQOR_Input;
class QPushButton;

class CCallDlg : public QDialog {
    Q_OBJECT
public:
    CCallDlg(AsteriskManagerClient& client, const std::string& number, const std::string& name, QWidget* parent);

    CQOR_Input* extensionInput() const { return m_extension; }
    CQOR_Input* numberInput() const { return m_number; }
    QPushButton* callButton() const { return m_call; }

    void OnCall();
    void accept() override {} // Enter does not call

private:
    AsteriskManagerClient& m_client;
    std::string m_name;
    CQOR_Input* m_extension;
    CQOR_Input* m_number;
    QPushButton* m_call;
};

// Both exports' dialog: "System not configured ..." when the client found no configuration.
void phone_runCall(AsteriskManagerClient& client, const char* configFile, const char* number, const char* name);
