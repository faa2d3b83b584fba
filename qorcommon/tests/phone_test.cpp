// The telephone system's client and the Call dialog against a loopback stand-in of its manager
// interface.
#include "asteriskmanagerclient.h"
#include "calldlg.h"
#include "fakemanager.h"
#include "input.h"
#include "prefs.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSettings>

#include <chrono>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Gives each test its own inv folder for the telephone configuration and prefs folder for what the
// dialog remembers. The session's client number 01 and user name clerk decide the file names:
// inv/invphone.cnf.01 and prefs/clerk.pref.
class Phone : public ::testing::Test {
protected:
    void SetUp() override {
        previous = fs::current_path();
        fs::current_path(folder.path());
        fs::create_directories(folder.path() / "inv");
        fs::create_directories(folder.path() / "prefs");
        // Sends the user's native settings into the temporary folder. Without it the values set by
        // these tests would land in the real settings of whoever runs them and carry over to later
        // runs. It has to come before a QSettings object is made, since existing ones keep their
        // path.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder.file("settings")));
        g_session = SessionEnvironment{};
        g_session.invPath = folder.file("inv");
        g_session.invClient = "01";
        g_session.windowsUser = "clerk";
    }
    void TearDown() override {
        fs::current_path(previous);
        // The session is a global, so it is emptied here to keep this fixture's paths and names
        // out of later tests.
        g_session = SessionEnvironment{};
    }
    void configure(const std::string& extra) {
        folder.write("inv/invphone.cnf.01", "<AST_HOST>127.0.0.1</AST_HOST>\n<AST_USER>desk</AST_USER>\n"
                                            "<AST_PASS>s3cret</AST_PASS>\n" + extra);
    }
    std::string pref(const char* file, const char* tag) { return prefs_readTagFile(file, tag); }

    TempFolder folder;
    fs::path previous;
    FakeManager manager;
    ScriptedMessages messages;
};

// In these cases everything before the first digit is dropped, and so are spaces at the end.
// Inside the number a space, a dot or a bracket each becomes one dash. In "(613) 555.1212" the
// closing bracket and the space after it give the two dashes of "613--555-1212".
TEST_F(Phone, NumbersAsDialledAndCallersAsSearched) {
    struct Case {
        const char* typed;
        const char* dialled;
    };
    for (const Case& c : {Case{"(613) 555.1212", "613--555-1212"}, Case{"  ABC 555-1212 ext  ", "555-1212-ext"},
                          Case{"", ""}})
        EXPECT_EQ(phone_cleanNumber(c.typed), c.dialled) << c.typed;
    // All four spellings come down to the last seven digits, so a leading 1, an area code or
    // punctuation makes no difference when a caller is searched: 16135551212 gives 5551212.
    EXPECT_EQ(phone_callerDigits("16135551212"), "5551212");
    EXPECT_EQ(phone_callerDigits("(613) 555-1212"), "5551212");
    EXPECT_EQ(phone_callerDigits("15551212"), "5551212");
    EXPECT_EQ(phone_callerDigits("5551212"), "5551212");
}

TEST_F(Phone, DefaultsAndAMissingConfiguration) {
    AsteriskManagerClient client;
    EXPECT_FALSE(client.ReadSettings(nullptr));
    phone_runCall(client, nullptr, "555", "Smith");
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "System not configured for phone integration - Contact Tessaly Data");
    // Only the file without the .01 ending exists, though the session's client is 01, so
    // ReadSettings has to fall back on it. It names a host and nothing else, which lets the
    // default port and context and the account from the settings come through.
    folder.write("inv/invphone.cnf", "<AST_HOST>pbx</AST_HOST>\n");
    QSettings("TessalyData", "Payroll").setValue("Phone/ManagerUser", "install");
    ASSERT_TRUE(client.ReadSettings(nullptr)) << "the folder's file without a client";
    EXPECT_EQ(client.settings.port, "8088");
    EXPECT_EQ(client.settings.context, "outbound-allroutes");
    EXPECT_EQ(client.settings.user, "install") << "the installation's manager account";
}

TEST_F(Phone, ACallCarriesTheSessionCookieAndOneEncodedNumber) {
    configure("<AST_PORT>" + std::to_string(manager.port()) + "</AST_PORT>\n");
    // The rounds differ in where the extension is remembered: PHONE_EXT for session state 0,
    // PHONE_EXT_REMOTE for 1. The last number called is kept under one tag for both.
    for (int remote : {0, 1}) {
        SCOPED_TRACE(remote);
        AsteriskManagerClient client;
        client.sessionState = remote;
        ASSERT_TRUE(client.ReadSettings(nullptr));
        CCallDlg dialog(client, "(555) 12.34 & x=1", "Smith & Co", nullptr);
        EXPECT_EQ(dialog.numberInput()->GetValueStr(), "555--12-34-&-x=1");
        dialog.extensionInput()->SetValue("201");
        const size_t before = manager.requests().size();
        dialog.OnCall();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        const std::vector<FakeManager::Request> requests = manager.requests();
        ASSERT_EQ(requests.size(), before + 2);
        const auto& login = requests[before].query;
        EXPECT_EQ(login.at("action"), "login");
        EXPECT_EQ(login.at("username"), "desk");
        EXPECT_EQ(login.at("secret"), "s3cret");
        const FakeManager::Request& call = requests[before + 1];
        EXPECT_NE(call.cookie.find("mansession_id"), std::string::npos) << "the log-in's cookie";
        EXPECT_EQ(call.query.at("action"), "originate");
        EXPECT_EQ(call.query.at("exten"), "555--12-34-&-x=1");
        // The number holds both & and =, and the caller's name an &. Left unencoded, each & would
        // start a further pair and the count would pass 6.
        EXPECT_EQ(call.query.size(), 6u) << "no value split into further pairs";
        EXPECT_EQ(call.query.at("channel"), "pjsip/201");
        EXPECT_EQ(call.query.at("context"), "outbound-allroutes");
        EXPECT_EQ(call.query.at("callerid"), "Call:Smith & Co<555--12-34-&-x=1>");
        EXPECT_EQ(pref("prefs/clerk.pref", remote ? "PHONE_EXT_REMOTE" : "PHONE_EXT"), "201");
        EXPECT_EQ(pref("prefs/clerk.pref", "PHONE_LASTNUM"), "555--12-34-&-x=1");
    }
    // An empty number opens with the last number called.
    AsteriskManagerClient client;
    // Both rounds saved 201, so the extension checked below is the same whichever of the two tags
    // this client reads.
    ASSERT_TRUE(client.ReadSettings(nullptr));
    CCallDlg dialog(client, "", "", nullptr);
    EXPECT_EQ(dialog.numberInput()->GetValueStr(), "555--12-34-&-x=1");
    EXPECT_EQ(dialog.extensionInput()->GetValueStr(), "201");
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(Phone, RefusalsAndAStall) {
    configure("<AST_PORT>" + std::to_string(manager.port()) + "</AST_PORT>\n<AST_CONTEXT>from-desk</AST_CONTEXT>\n");
    AsteriskManagerClient client;
    ASSERT_TRUE(client.ReadSettings(nullptr));
    {
        manager.refuseLogin = true;
        CCallDlg dialog(client, "5551212", "", nullptr);
        dialog.extensionInput()->SetValue("201");
        dialog.OnCall();
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_EQ(messages.texts()[0], "Message: Authentication failed");
        // A refused log-in turns the button off, since another try with the same account would
        // fail again. The refused extension in the next block leaves it on, so that another
        // extension can be entered.
        EXPECT_EQ(dialog.callButton()->text(), "Disabled");
        EXPECT_FALSE(dialog.callButton()->isEnabled());
        manager.refuseLogin = false;
    }
    {
        messages.clear();
        manager.refuseOriginate = true;
        CCallDlg dialog(client, "5551212", "", nullptr);
        dialog.extensionInput()->SetValue("201");
        dialog.OnCall();
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_EQ(messages.texts()[0], "Invalid Extension");
        EXPECT_EQ(dialog.callButton()->text(), "Call");
        EXPECT_TRUE(dialog.callButton()->isEnabled());
        // The context from the file takes the place of the default outbound-allroutes.
        EXPECT_EQ(manager.requests().back().query.at("context"), "from-desk");
        manager.refuseOriginate = false;
    }
    QSettings("TessalyData", "Payroll").setValue("Phone/TimeoutSeconds", 1);
    manager.stall = true;
    // The steady clock isn't moved by changes to the system time. The time-out is set to 1 second,
    // and the bound of 5 leaves room for a slow machine while still telling a time-out from an
    // endless wait.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.Login());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "the time-out ends it";
    manager.stall = false;
}

TEST_F(Phone, TheActiveCallOfTheExtension) {
    configure("<AST_PORT>" + std::to_string(manager.port()) + "</AST_PORT>\n");
    prefs_writeTagFile("prefs/clerk.pref", "PHONE_EXT", "12");
    // Extension 12 is on PJSIP/12-00000003, bridged to PJSIP/trunk-00000004, whose CallerIDnum is
    // the outside caller 16135551212. The first two events are a trap: 123 begins with 12, so
    // matching on the bare beginning would lead to 16135550000. An empty line ends each event.
    manager.channels = "Event: CoreShowChannel\r\nChannel: SIP/123-00000001\r\nBridgedChannel: SIP/trunk-00000002\r\n"
                       "CallerIDnum: 123\r\n\r\n"
                       "Event: CoreShowChannel\r\nChannel: SIP/trunk-00000002\r\nCallerIDnum: 16135550000\r\n\r\n"
                       "Event: CoreShowChannel\r\nChannel: PJSIP/12-00000003\r\nBridgedChannel: PJSIP/trunk-00000004\r\n"
                       "CallerIDnum: 12\r\nSeconds: 42\r\n\r\n"
                       "Event: CoreShowChannel\r\nChannel: PJSIP/trunk-00000004\r\nCallerIDnum: 16135551212\r\n"
                       "CallerIDName: Smith\r\n\r\n";
    // ReadSettings isn't called here, so ActiveCallerNumber has to fetch the configuration by
    // itself.
    AsteriskManagerClient client;
    EXPECT_EQ(client.ActiveCallerNumber(), "16135551212") << "12's channel, not 123's";
    EXPECT_EQ(client.FindChannel("12")->seconds, 42);
    EXPECT_EQ(phone_callerDigits(client.ActiveCallerNumber()), "5551212");
    EXPECT_EQ(manager.requests().back().query.at("action"), "CoreShowChannels");
    // The channel list stays as it was, so the empty answer can come only from the extension's
    // status.
    manager.extensionStatus = 0;
    EXPECT_EQ(client.ActiveCallerNumber(), "") << "an idle extension has no call";
}

} // namespace
