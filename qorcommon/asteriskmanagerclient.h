#pragma once
// The office telephone system through its manager interface over HTTP (the "rawman" page): log
// in, place a call from the user's extension, list the active channels and ask an extension's
// state. One libcurl handle per client keeps the manager's session cookie from the log-in to the
// requests after it; replies are kept in memory.

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct AsteriskSettings {
    std::string user;     // AST_USER
    std::string password; // AST_PASS; never logged or shown
    std::string host;     // AST_HOST; "https://host" asks for TLS
    std::string port = "8088";
    std::string context = "outbound-allroutes";
};

struct AsteriskChannel {
    std::string channel, bridgedChannel, callerNumber, callerName, uniqueId;
    long seconds = 0;
    const AsteriskChannel* bridged = nullptr;
};

class AsteriskManagerClient {
public:
    AsteriskManagerClient();
    ~AsteriskManagerClient();
    AsteriskManagerClient(const AsteriskManagerClient&) = delete;
    AsteriskManagerClient& operator=(const AsteriskManagerClient&) = delete;

    // Defaults, then the configuration file (empty: invphone.cnf.<client>, else invphone.cnf, of
    // the inventory folder), then the extension and the last number of the preferences. False
    // when no configuration file was found (the telephone system is not configured).
    bool ReadSettings(const char* file);
    bool Login();
    bool ShowChannels();
    // The Status value, -1 on failure.
    int ExtensionState(const char* extension);
    bool Originate(const std::string& extension, const std::string& number, const std::string& name);
    // The channel of the extension: "SIP/<ext>-" or "PJSIP/<ext>-" at its start.
    const AsteriskChannel* FindChannel(const std::string& extension) const;
    std::string BridgedCallerNumber(const AsteriskChannel* entry) const;
    // The caller's number of an active call on the user's extension; empty when none (or not
    // configured).
    std::string ActiveCallerNumber();
    // The same once the settings are read and the client is logged in.
    std::string CallerOnExtension();

    // The extension's preference tag and the preference file, as the session state says.
    void StoreExtension(const std::string& extension);
    void StoreLastNumber(const std::string& number);

    int configured = 0;
    std::string extension;
    std::string lastNumber;
    AsteriskSettings settings;
    std::string errorText;
    std::string prefsPath;
    std::string extensionTag;
    int sessionState = 0;
    std::vector<std::string> replyLines;
    std::vector<AsteriskChannel> channels;

private:
    bool Request(const std::vector<std::pair<std::string, std::string>>& query);
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};

// A number as the Call dialog dials it: capital letters removed, blanks trimmed at both ends,
// "(" removed, ")", " " and "." turned into "-".
std::string phone_cleanNumber(const std::string& number);
// A caller's number as the name search offers it: its digits, a leading 1 dropped from one longer
// than 7 digits, the area code dropped from one of 10.
std::string phone_callerDigits(const std::string& number);
// Whether the program runs in a remote session (SSH_CONNECTION or XRDP_SESSION set, or a DISPLAY
// of another host).
bool phone_remoteSession();
