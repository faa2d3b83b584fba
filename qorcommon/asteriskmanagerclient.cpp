/*
 * Talks to an Asterisk manager over its HTTP interface to log in, list calls, query an extension
 * and place calls, and keeps the user's own extension and last dialled number in a preference
 * file. ReadSettings comes first, since it fills the account, host and preference path that the
 * rest uses. Login follows, and its session cookie lives in the one transfer handle shared by
 * later requests. Every command passes through Request, which leaves the reply split into lines
 * for the caller to parse. The free functions at the end tidy phone numbers and detect remote
 * sessions.
 */
#include "asteriskmanagerclient.h"

#include "prefs.h"
#include "session.h"
#include "sessionenvironment.h"
#include "textcase.h"

#include <QDir>
#include <QSettings>

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// The library may deliver one reply in several pieces, so each is appended. Returning less than
// the size received would make it abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

bool fileReadable(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

std::string lower(std::string text) {
    for (char& c : text)
        c = text_lowerAscii(c);
    return text;
}

// Zero, negative or non-numeric settings give the fallback. This matters because libcurl reads a
// zero total timeout as no limit.
long timeoutSetting(const char* key, long fallback) {
    const long value = QSettings("TessalyData", "Payroll").value(key, static_cast<int>(fallback)).toInt();
    return value > 0 ? value : fallback;
}

} // namespace

// Lives as long as the client once created, because a new handle would lose the cookie. curl stays
// null if the library cannot start, which Request checks.
struct AsteriskManagerClient::Handle {
    CURL* curl = nullptr;
    Handle() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        curl = curl_easy_init();
        if (curl)
            // The cookie engine on, with no file: the log-in's session cookie reaches the requests after it.
            curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    }
    ~Handle() {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

AsteriskManagerClient::AsteriskManagerClient() = default;
// Defaulted here and not in the header because destroying the owned Handle needs its full
// definition.
AsteriskManagerClient::~AsteriskManagerClient() = default;

// Tries the given file, then the client-specific one in the session folder, then the common one.
// With none readable it returns false, yet still loads the extension and last number, so those
// work without a configured manager.
bool AsteriskManagerClient::ReadSettings(const char* file) {
    settings = AsteriskSettings{};
    configured = 0;
    std::string path = file ? file : "";
    if (path.empty() || !fileReadable(path)) {
        const std::string folder = g_session.invPath;
        path = folder + "/invphone.cnf." + g_session.invClient;
        if (!fileReadable(path))
            path = folder + "/invphone.cnf";
        if (!fileReadable(path))
            path.clear();
    }
    if (!path.empty()) {
        configured = 1;
        // An absent or empty tag leaves the default from AsteriskSettings in place; values are cut
        // to 30 characters.
        auto tag = [&](const char* name, std::string& into) {
            const std::string value = prefs_readTagFile(path.c_str(), name);
            if (!value.empty())
                into = value.substr(0, 30);
        };
        tag("AST_USER", settings.user);
        tag("AST_PASS", settings.password);
        tag("AST_HOST", settings.host);
        tag("AST_PORT", settings.port);
        tag("AST_CONTEXT", settings.context);
        // No account in the file: the installation's manager account.
        QSettings installation("TessalyData", "Payroll");
        if (settings.user.empty())
            settings.user = installation.value("Phone/ManagerUser").toString().toStdString();
        if (settings.password.empty())
            settings.password = installation.value("Phone/ManagerPassword").toString().toStdString();
    }
    // The user name becomes part of prefsPath below, so it has to be looked up before the path is
    // built.
    if (g_session.windowsUser.empty())
        session_getWindowsUser();
    // Bit 0x1 selects the separate remote extension tag. Only together with 0x2 does the path also
    // carry the client, so state 1 shares the plain user file while state 3 has its own.
    const bool remote = sessionState & 0x1;
    if (remote && (sessionState & 0x2))
        prefsPath = "prefs/" + g_session.windowsUser + "." + g_session.invClient + ".pref";
    else
        prefsPath = "prefs/" + g_session.windowsUser + ".pref";
    extensionTag = remote ? "PHONE_EXT_REMOTE" : "PHONE_EXT";
    extension = std::string(prefs_readTagFile(prefsPath.c_str(), extensionTag.c_str())).substr(0, 20);
    lastNumber = prefs_readTagFile(prefsPath.c_str(), "PHONE_LASTNUM");
    return configured != 0;
}

void AsteriskManagerClient::StoreExtension(const std::string& ext) {
    QDir().mkpath("prefs");
    // Compared with the file rather than the extension member, which ReadSettings cuts to 20
    // characters. An unchanged value causes no write.
    if (ext != std::string(prefs_readTagFile(prefsPath.c_str(), extensionTag.c_str())))
        prefs_writeTagFile(prefsPath.c_str(), extensionTag.c_str(), ext.c_str());
    extension = ext;
}

void AsteriskManagerClient::StoreLastNumber(const std::string& number) {
    QDir().mkpath("prefs");
    prefs_writeTagFile(prefsPath.c_str(), "PHONE_LASTNUM", number.c_str());
    lastNumber = number;
}

// Returns true only when the first reply line starts with "Response: Success". Each call replaces
// replyLines and errorText, so results must be read before the next request.
bool AsteriskManagerClient::Request(const std::vector<std::pair<std::string, std::string>>& query) {
    replyLines.clear();
    errorText.clear();
    // The transfer library is opened at the first request, not when a window makes a client.
    if (!m_handle)
        m_handle = std::make_unique<Handle>();
    CURL* curl = m_handle->curl;
    if (!curl) {
        errorText = "Could not create Session";
        return false;
    }
    std::string text;
    for (const auto& [name, value] : query) {
        // Escaping keeps a space, & or < inside a value from breaking the query. Names are
        // appended as they are, so they must be plain literals.
        char* escaped = curl_easy_escape(curl, value.c_str(), static_cast<int>(value.size()));
        text += (text.empty() ? "" : "&") + name + "=" + (escaped ? escaped : "");
        curl_free(escaped);
    }
    std::string host = settings.host;
    std::string scheme = "http";
    if (lower(host).rfind("https://", 0) == 0) {
        scheme = "https";
        host = host.substr(8);
    } else if (lower(host).rfind("http://", 0) == 0) {
        host = host.substr(7);
    }
    const std::string url = scheme + "://" + host + ":" + settings.port + "/rawman?" + text;
    std::string reply;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    // Keeps libcurl from using signals for its timeouts, which could disturb other threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeoutSetting("Phone/ConnectTimeoutSeconds", 3));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSetting("Phone/TimeoutSeconds", 10));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    const CURLcode result = curl_easy_perform(curl);
    // The reply as lines; a failed transfer is an empty reply, that is a refusal.
    if (result == CURLE_OK) {
        size_t start = 0;
        while (start < reply.size()) {
            // A last line without a newline still counts. The carriage return is dropped so that a
            // blank separator line is truly empty, as ShowChannels expects.
            size_t end = reply.find('\n', start);
            if (end == std::string::npos)
                end = reply.size();
            std::string line = reply.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            replyLines.push_back(line);
            start = end + 1;
        }
    }
    if (!replyLines.empty() && replyLines[0].rfind("Response: Success", 0) == 0)
        return true;
    // On a refusal the second line holds the reason; after a failed transfer there is none, so the
    // text stays empty.
    errorText = replyLines.size() > 1 ? replyLines[1] : "";
    return false;
}

bool AsteriskManagerClient::Login() {
    return Request({{"action", "login"}, {"username", settings.user}, {"secret", settings.password}});
}

bool AsteriskManagerClient::ShowChannels() {
    channels.clear();
    if (!Request({{"action", "CoreShowChannels"}}))
        return false;
    AsteriskChannel* current = nullptr;
    for (const std::string& line : replyLines) {
        // A blank line ends an event; fields are then ignored until the next Channel line starts a
        // new entry.
        if (line.empty()) {
            current = nullptr;
            continue;
        }
        const size_t colon = line.find(": ");
        if (colon == std::string::npos)
            continue;
        const std::string key = line.substr(0, colon), value = line.substr(colon + 2).substr(0, 80);
        if (key == "Channel") {
            channels.push_back({});
            current = &channels.back();
            current->channel = value;
            continue;
        }
        if (!current)
            continue;
        if (key == "BridgedChannel")
            current->bridgedChannel = value;
        else if (key == "CallerIDnum")
            current->callerNumber = value;
        else if (key == "CallerIDName")
            current->callerName = value;
        else if (key == "UniqueID")
            current->uniqueId = value;
        else if (key == "Seconds")
            current->seconds = std::atol(value.c_str());
    }
    // Linked only after the list is complete, since growing it could move the entries and leave
    // bridged dangling. The pointers hold until the next ShowChannels clears the list.
    for (AsteriskChannel& c : channels) {
        if (c.bridgedChannel.empty())
            continue;
        for (const AsteriskChannel& other : channels)
            if (other.channel.rfind(c.bridgedChannel, 0) == 0)
                c.bridged = &other;
    }
    return true;
}

// Returns the number after the "Status" key, in any letter case, or -1 if the request fails or no
// such line comes.
int AsteriskManagerClient::ExtensionState(const char* ext) {
    if (!Request({{"action", "extensionstate"}, {"exten", ext ? ext : ""}}))
        return -1;
    for (const std::string& line : replyLines) {
        const size_t colon = line.find(':');
        if (colon != std::string::npos && lower(line.substr(0, colon)) == "status")
            return std::atoi(line.c_str() + colon + 1);
    }
    return -1;
}

// Asterisk rings the user's own extension first, then connects it to the number through the
// configured context.
bool AsteriskManagerClient::Originate(const std::string& ext, const std::string& number, const std::string& name) {
    return Request({{"action", "originate"},
                    {"channel", "pjsip/" + ext},
                    {"exten", number},
                    {"priority", "1"},
                    {"context", settings.context},
                    {"callerid", "Call:" + name + "<" + number + ">"}});
}

const AsteriskChannel* AsteriskManagerClient::FindChannel(const std::string& ext) const {
    if (ext.empty())
        return nullptr;
    // The extension whole: 12's channel is not 123's.
    for (const AsteriskChannel& c : channels)
        if (c.channel.rfind("SIP/" + ext + "-", 0) == 0 || c.channel.rfind("PJSIP/" + ext + "-", 0) == 0)
            return &c;
    return nullptr;
}

std::string AsteriskManagerClient::BridgedCallerNumber(const AsteriskChannel* entry) const {
    return entry && entry->bridged ? entry->bridged->callerNumber : "";
}

// Does the whole sequence from settings to lookup. With a client already logged in,
// CallerOnExtension alone is enough.
std::string AsteriskManagerClient::ActiveCallerNumber() {
    if (!ReadSettings(nullptr) || !Login())
        return "";
    return CallerOnExtension();
}

std::string AsteriskManagerClient::CallerOnExtension() {
    // A state of zero or below means idle or unknown, so the channel list is not even requested.
    if (ExtensionState(extension.c_str()) <= 0 || !ShowChannels())
        return "";
    return BridgedCallerNumber(FindChannel(extension));
}

// Capital letters go first, so the spaces they leave at the ends are trimmed too. "HOME
// (555)123.4567" becomes "555-123-4567".
std::string phone_cleanNumber(const std::string& number) {
    std::string kept;
    for (char c : number)
        if (!(c >= 'A' && c <= 'Z'))
            kept += c;
    const size_t first = kept.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    kept = kept.substr(first, kept.find_last_not_of(' ') - first + 1);
    std::string out;
    for (char c : kept) {
        if (c == '(')
            continue;
        out += (c == ')' || c == ' ' || c == '.') ? '-' : c;
    }
    return out;
}

std::string phone_callerDigits(const std::string& number) {
    std::string digits;
    for (char c : number)
        if (c >= '0' && c <= '9')
            digits += c;
    // The leading 1 must go before the length test: "+1 555 123 4567" has 11 digits, then 10, and
    // ends as "1234567". A seven-digit number starting with 1 is kept whole.
    if (digits.size() > 7 && digits[0] == '1')
        digits.erase(0, 1);
    if (digits.size() == 10)
        digits.erase(0, 3);
    return digits;
}

bool phone_remoteSession() {
    // Checked before DISPLAY because a forwarded SSH display often names localhost and would look
    // local below.
    if (std::getenv("SSH_CONNECTION") || std::getenv("XRDP_SESSION"))
        return true;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    // The part before the colon is the display's host: ":0" gives none and counts as local,
    // "ws12:0" counts as remote.
    const std::string host = std::string(display).substr(0, std::string(display).find(':'));
    return !host.empty() && host != "unix" && host != "localhost" && host != "127.0.0.1";
}
