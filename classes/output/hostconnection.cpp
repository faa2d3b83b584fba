/*
 * Holds line-by-line conversations with the application server over TCP: printing, conversion,
 * SQL, searches, server information, scripts and client copies. A request first checks its texts
 * for line breaks, then connects, logs in and answers the server's lines in a fixed order. Service
 * accounts and the time-out come from host_settings, the server address and port from g_session. A
 * connection holds one socket at a time. RequestSearchIndex, RunScript, PostSimple and ClientCopy
 * leave the conversation open on success, so the caller has to end it; the other requests close it
 * themselves.
 */
#include "hostconnection.h"

#include "deliverytext.h"
#include "msgseam.h"
#include "numtext.h"
#include "sessionenvironment.h"

#include <QSettings>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Owned by host_settings: read once, replaced by tests.
struct SettingsState {
    // True once the settings are read or set. Nothing turns it back, so a change in the stored
    // settings shows only at the next program start.
    bool read = false;
    HostSettings settings;
};

SettingsState& settingsState() {
    static SettingsState s;
    return s;
}

HostSettings readSettings() {
    HostSettings s;
    QSettings reg("TessalyData", "Payroll");
    reg.beginGroup("Server");
    // A value that is no number reads as 0, and 0 or less keeps the default: with a time-out of 0
    // a read would give up at once.
    int timeout = reg.value("TimeoutSeconds", s.timeoutSeconds).toInt();
    if (timeout > 0)
        s.timeoutSeconds = timeout;
    // User names fall back on the defaults in HostSettings. Passwords have no fallback: one that
    // is not stored stays empty, which is what accountConfigured tests for.
    s.convertUser = reg.value("ConvertUser", QString::fromStdString(s.convertUser)).toString().toStdString();
    s.convertPassword = reg.value("ConvertPassword").toString().toStdString();
    s.infoUser = reg.value("InfoUser", QString::fromStdString(s.infoUser)).toString().toStdString();
    s.infoPassword = reg.value("InfoPassword").toString().toStdString();
    s.reportsUser = reg.value("ReportsUser", QString::fromStdString(s.reportsUser)).toString().toStdString();
    s.reportsPassword = reg.value("ReportsPassword").toString().toStdString();
    s.searchPasswordAR = reg.value("SearchPasswordAR").toString().toStdString();
    s.searchPasswordAP = reg.value("SearchPasswordAP").toString().toStdString();
    s.searchPasswordINV = reg.value("SearchPasswordINV").toString().toStdString();
    s.copyUser = reg.value("CopyUser").toString().toStdString();
    s.copyPassword = reg.value("CopyPassword").toString().toStdString();
    return s;
}

int timeoutMs() {
    return host_settings().timeoutSeconds * 1000;
}

// Call it before the next read or connect on the same connection, since both clear the timed-out
// mark. A send that fails after a good read is therefore reported as a lost connection and not as
// a time-out.
void showLost(const CHostConnection& host) {
    if (host.timedOut()) {
        char text[128];
        std::snprintf(text, sizeof text, "The server did not answer within %d seconds",
                      host_settings().timeoutSeconds);
        msg_box(text);
    } else {
        msg_box("Lost connection to the server");
    }
}

// A read of the request that came back empty-handed ends the request.
bool readOk(CHostConnection& host, char* buffer, int limit) {
    // ReadLine gives 1 for an empty line, so 0 or less means a closed peer or a failed read and
    // not a blank reply.
    if (host.ReadLine(buffer, limit) > 0)
        return true;
    showLost(host);
    return false;
}

// The line feed is added here, so the text itself must hold none: one inside it would reach the
// server as two answers and shift the rest of the conversation. The requests check their texts for
// this before they connect.
bool sendLine(CHostConnection& host, const std::string& text) {
    if (host.SendText(text + "\n"))
        return true;
    msg_box("Lost connection to the server");
    return false;
}

// Connect and log in; on a refusal the reply is shown and the conversation closed.
bool openAndLogin(CHostConnection& host, const std::string& user, const std::string& password) {
    // No message is needed here, as Connect has already shown one for each of its failures.
    if (host.OpenSession(0) != 0)
        return false;
    switch (host.Login(user.c_str(), password.c_str())) {
    case CHostConnection::LoginAccepted:
        return true;
    case CHostConnection::LoginRefused:
        msg_box(host.lineBuffer());
        break;
    case CHostConnection::LoginNoReply:
        msg_box("The server refused the log-in");
        break;
    default:
        showLost(host);
        break;
    }
    // A failed log-in leaves the socket open, so it is closed here; callers that get false have
    // nothing to clean up.
    host.OpenSession(1);
    return false;
}

} // namespace

// The reference stays good until program exit, but what it shows changes when host_setSettings
// runs.
const HostSettings& host_settings() {
    SettingsState& s = settingsState();
    if (!s.read) {
        s.settings = readSettings();
        s.read = true;
    }
    return s.settings;
}

// Marking the settings as read matters: otherwise the next host_settings would replace them with
// the stored ones.
void host_setSettings(const HostSettings& settings) {
    settingsState().settings = settings;
    settingsState().read = true;
}

CHostConnection::CHostConnection() = default;

CHostConnection::~CHostConnection() {
    closeSocket();
}

// The value -1 stands for "no socket" and makes a second call harmless, so Connect, OpenSession
// and the destructor can call this in any state.
void CHostConnection::closeSocket() {
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
}

// A nonzero argument ends the conversation, zero starts one. The farewell is a courtesy: its
// result is ignored and the socket is closed either way, so ending also works on a broken or
// already closed connection and gives 0.
int CHostConnection::OpenSession(int close) {
    if (close) {
        if (socket_ >= 0)
            SendText("bye\n");
        closeSocket();
        return 0;
    }
    return Connect(g_session.server.c_str(), g_session.serverPort);
}

// Gives 0 when connected and 1 after showing a message. The member socket_ is set only at the very
// end, so a failed attempt leaves the connection closed and later reads and sends fail at once. A
// conversation still open is dropped first, without a farewell.
int CHostConnection::Connect(const char* address, int port) {
    closeSocket();
    timedOut_ = false;
    address_ = sockaddr_in{};
    address_.sin_family = AF_INET;
    address_.sin_port = htons(static_cast<uint16_t>(port));
    // Close-on-exec keeps the socket out of programs started by this process, which could
    // otherwise hold the connection open after it is closed here.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        msg_box("Could not create socket");
        return 1;
    }
    char text[160];
    // Takes only a numeric IPv4 address such as 127.0.0.1. Host names are not looked up, and they,
    // like a null or empty address, end in this error.
    if (inet_pton(AF_INET, address ? address : "", &address_.sin_addr) != 1) {
        ::close(fd);
        std::snprintf(text, sizeof text, "Error %d connecting to the server, please retry", EADDRNOTAVAIL);
        msg_box(text);
        return 1;
    }
    // Connect without blocking so that an unanswering address runs into the time-out.
    int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int error = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int ready = ::poll(&p, 1, timeoutMs());
            if (ready == 0) {
                ::close(fd);
                std::snprintf(text, sizeof text, "The server did not answer within %d seconds",
                              host_settings().timeoutSeconds);
                msg_box(text);
                return 1;
            }
            // A writable socket says only that the attempt is over. SO_ERROR tells how: 0 for
            // connected, otherwise the reason, such as ECONNREFUSED, whose number goes into the
            // message below.
            socklen_t length = sizeof error;
            if (ready < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
        }
    }
    if (error != 0) {
        ::close(fd);
        std::snprintf(text, sizeof text, "Error %d connecting to the server, please retry", error);
        msg_box(text);
        return 1;
    }
    // Back to blocking mode, which SendText relies on: with a full send buffer it has to wait,
    // while on a non-blocking socket the send would fail and look like a lost connection.
    fcntl(fd, F_SETFL, flags);
    socket_ = fd;
    return 0;
}

bool CHostConnection::SendText(std::string_view text) {
    while (!text.empty()) {
        if (socket_ < 0)
            return false;
        // MSG_NOSIGNAL makes a send to a closed peer return an error; without it SIGPIPE would by
        // default end the program.
        ssize_t sent = ::send(socket_, text.data(), text.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        // The system may take only part of the text: if 4 of 10 bytes went out, the loop goes on
        // with the other 6.
        text.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

// Gives the characters taken plus 1, so an empty line gives 1; 0 when the peer closed before
// sending anything, -1 on failure or time-out. It stops at a line feed or once limit - 1
// characters are stored, which lets callers read a prompt that has no line feed. With limit 5,
// "abc" and a line end give 5 and "abc"; "abcd" returns without waiting for more, and a line feed
// after it is left to the next read.
int CHostConnection::ReadLine(char* buffer, int limit) {
    // With a limit of 0 or less up to kLineSize bytes are written, so the buffer must be at least
    // that large.
    const int budget = limit > 0 ? limit : kLineSize;
    int stored = 0;
    int consumed = 0;
    timedOut_ = false;
    buffer[0] = '\0';
    // The time-out is for the whole reply: a server trickling bytes cannot stretch it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs());
    while (stored < budget - 1) {
        if (socket_ < 0)
            return -1;
        pollfd p{socket_, POLLIN, 0};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        // Each wait gets only what is left until the deadline. Once less than a millisecond
        // remains, poll is skipped and the read counts as timed out.
        int ready = left.count() > 0 ? ::poll(&p, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            timedOut_ = true;
        if (ready <= 0) {
            buffer[stored] = '\0';
            return -1;
        }
        char c;
        // Taking one byte at a time leaves all that follows the line feed in the socket for the
        // next call; the class would otherwise need a buffer of its own between reads.
        ssize_t got = ::recv(socket_, &c, 1, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            buffer[stored] = '\0';
            return -1;
        }
        if (got == 0) {
            buffer[stored] = '\0';
            // A last line without a line feed still counts as a line; the call after it gives 0.
            return consumed == 0 ? 0 : consumed + 1;
        }
        if (c == '\n')
            break;
        ++consumed;
        // The carriage return is dropped from the text but counted in the result, so lines ending
        // in CR LF and LF store the same text.
        if (c == '\r')
            continue;
        buffer[stored++] = c;
    }
    buffer[stored] = '\0';
    return consumed + 1;
}

// Reads a line, then up to 10 characters, sends the user, reads up to 11 characters, sends the
// password and reads the reply. The short limits let a prompt without a line feed end the read.
// The order is fixed, and the first step that fails skips the rest and gives LoginLost. The reply
// stays in line_, where a refusal can be shown from.
int CHostConnection::Login(const char* user, const char* password) {
    line_[0] = '\0';
    bool spoken = ReadLine(line_, kLineSize) > 0 && ReadLine(line_, 11) > 0 &&
                  SendText(std::string(user ? user : "") + "\n") && ReadLine(line_, 12) > 0 &&
                  SendText(std::string(password ? password : "") + "\n") && ReadLine(line_, kLineSize) > 0;
    if (!spoken) {
        line_[0] = '\0';
        return LoginLost;
    }
    // An empty reply line is a read that worked but said nothing, so it is kept apart from a lost
    // connection. A reply without "Auth Failed" in it counts as accepted.
    if (line_[0] == '\0')
        return LoginNoReply;
    return std::strstr(line_, "Auth Failed") ? LoginRefused : LoginAccepted;
}

// Gives 1 when every step was answered, else 0 after a message. The result says the conversation
// ran to its end; the text of the server's replies is not examined.
int host_printRequest(CHostConnection& host, const std::string& user, const std::string& password,
                      const HostPrintRequest& request) {
    const std::string moduleKey = request.moduleKey.empty() ? "inv" : request.moduleKey;
    if (!delivery_singleLineFields(
            {user, password, request.fileName, request.printer, moduleKey, request.returnAddress}))
        return 0;
    if (!openAndLogin(host, user, password))
        return 0;
    char line[CHostConnection::kLineSize];
    bool ok = true;
    // The return address is a command of its own and goes before the print command in the same
    // conversation. Its last read takes at most 2 characters, so that it does not run into the
    // prompt read next.
    if (!request.returnAddress.empty()) {
        ok = readOk(host, line, 5) && sendLine(host, "setreturnemail") && readOk(host, line, 0) &&
             sendLine(host, request.returnAddress) && readOk(host, line, 3);
    }
    // Each && keeps the exchange in step: after the first failed read or send nothing more is
    // sent, and only that one failure is shown. The file name, printer and module key must go in
    // this order.
    ok = ok && readOk(host, line, 5) && sendLine(host, request.pdfDocument ? "printpdf" : "printfile") &&
         readOk(host, line, 0) && sendLine(host, request.fileName) && readOk(host, line, 0) &&
         sendLine(host, request.printer) && readOk(host, line, 0) && sendLine(host, moduleKey) &&
         readOk(host, line, 0);
    // Reached after success and failure alike, so the socket is never left open.
    host.OpenSession(1);
    return ok ? 1 : 0;
}

// Follows the same pattern as host_printRequest, but sends no command word: after the log-in of
// the convert account the server gets the file name and the module key directly. Gives 1 or 0.
int host_convertRequest(CHostConnection& host, const std::string& fileName, const std::string& moduleKey) {
    const HostSettings& account = host_settings();
    const std::string key = moduleKey.empty() ? "inv" : moduleKey;
    if (!delivery_singleLineFields({account.convertUser, account.convertPassword, fileName, key}))
        return 0;
    if (!openAndLogin(host, account.convertUser, account.convertPassword))
        return 0;
    char line[CHostConnection::kLineSize];
    bool ok = readOk(host, line, 0) && sendLine(host, fileName) && readOk(host, line, 0) &&
              sendLine(host, key) && readOk(host, line, 0);
    host.OpenSession(1);
    return ok ? 1 : 0;
}

// Its users share one socket, so their requests must follow one another: opening a second
// conversation closes the first.
CHostConnection& host_reportConnection() {
    // Owned by the report output engine: made at the first delivery, gone at program exit.
    static std::unique_ptr<CHostConnection> connection = std::make_unique<CHostConnection>();
    return *connection;
}

namespace {

// A text value into a fixed field: cut to the width less one, always terminated.
template <std::size_t N> void putText(char (&field)[N], const char* value) {
    std::snprintf(field, N, "%s", value ? value : "");
}

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The account's password is an installation setting; without it nothing is tried.
bool accountConfigured(const std::string& password, const char* setting) {
    if (!password.empty())
        return true;
    char text[200];
    std::snprintf(text, sizeof text,
                  "No password is set for this server account: set %s in the Server settings", setting);
    msg_box(text);
    return false;
}

// A service account needs its user name as well; without it nothing is tried.
bool accountNamed(const std::string& user, const char* setting) {
    if (!user.empty())
        return true;
    char text[200];
    std::snprintf(text, sizeof text, "No user is set for this server account: set %s in the Server settings",
                  setting);
    msg_box(text);
    return false;
}

// Reads one line into the buffer; false when the peer closed or the read failed.
bool readAny(CHostConnection& host, char* buffer, int limit) {
    return host.ReadLine(buffer, limit) > 0;
}

} // namespace

// Hands the statement over in a file in the shared folder and sends only the client and the file's
// name, so the statement may span several lines. Rows are added to the caller's list, and the
// result is the size of that whole list, or -1 when the request could not be started.
int CHostConnection::RunServerSql(ServerSqlRows& rows, const char* statement) {
    const std::string user = g_session.user, password = g_session.password, client = g_session.invClient;
    if (!delivery_singleLineFields({user, password, client}))
        return -1;
    // A fresh spool under a name no one else holds; the server reads it, then it goes.
    std::string path = g_session.sharedTempFolder + "/sqlQuery." + std::to_string(g_session.userId) + ".XXXXXX";
    // mkostemp writes the final name over the six X characters, so it needs a writable, terminated
    // copy of the path.
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    int fd = g_session.sharedTempFolder.empty() ? -1 : mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    path = name.data();
    // mkostemp creates the file readable by its owner alone; this lets the group read it too.
    fchmod(fd, 0640);
    std::string text = std::string(statement ? statement : "") + "\n";
    // A partly written statement must not be run, so anything less than the full length counts as
    // failure. The fsync forces the text out before the server is told the name.
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // Removes the file on every return from here on. It lives until the function ends, which is
    // after the last row is read and the conversation closed, so the file is there as long as the
    // server may need it.
    struct SpoolRemover {
        std::string path;
        ~SpoolRemover() { ::unlink(path.c_str()); }
    } remover{path};
    if (!written)
        return -1;
    // The server gets a path relative to its own folder: a file sqlQuery.7.aB3dE9 in the shared
    // folder is sent as tmpData/sqlQuery.7.aB3dE9.
    const std::string relative = "tmpData/" + path.substr(path.rfind('/') + 1);

    if (!openAndLogin(*this, user, password))
        return -1;
    char line[kLineSize];
    bool spoken = readAny(*this, line, 4) && SendText("runCTSQL\n") && readAny(*this, line, 0) &&
                  SendText(client + "\n") && readAny(*this, line, 0) && SendText(relative + "\n");
    if (spoken) {
        while (ReadLine(line, 0) > 0) {
            if (startsWith(line, "OK") || startsWith(line, "END"))
                break;
            if (std::strncmp(line, "Windows Start", 10) == 0 || std::strncmp(line, "Windows End", 10) == 0)
                continue;
            rows.push_back(line);
        }
    }
    OpenSession(1);
    return static_cast<int>(rows.size());
}

// Gives 0 with the conversation still open, so that the caller can read on from it, and must then
// end it with OpenSession(1). On -1 it is already closed. Null texts are sent as empty lines,
// which keeps the number of lines the same.
int CHostConnection::RequestSearchIndex(const char* module, const char* indexFile, const char* key,
                                        int maxCount) {
    const HostSettings& account = host_settings();
    const std::string values[] = {module ? module : "", indexFile ? indexFile : "", key ? key : ""};
    if (!delivery_singleLineFields({account.reportsUser, account.reportsPassword, values[0], values[1], values[2]}))
        return -1;
    if (!accountConfigured(account.reportsPassword, "ReportsPassword"))
        return -1;
    if (!openAndLogin(*this, account.reportsUser, account.reportsPassword))
        return -1;
    char line[kLineSize];
    bool spoken = readAny(*this, line, 0) && SendText(values[0] + "\n") && SendText(values[1] + "\n") &&
                  SendText(values[2] + "\n") && SendText(std::to_string(maxCount) + "\n");
    if (!spoken) {
        showLost(*this);
        OpenSession(1);
        return -1;
    }
    return 0;
}

// Gives the number of addresses kept, or one of the two failure codes. After ModuleSearchFailed
// the list may hold the part read before the connection broke, so look at the result before using
// it.
int CHostConnection::RequestModuleSearch(const char* module, const char* client, int hideZero,
                                         const std::vector<std::string>& texts, std::vector<long>& addresses,
                                         int keep) {
    addresses.clear();
    const HostSettings& account = host_settings();
    const std::string key = module ? module : "";
    // The setting name and the password below are picked by the same test, so a message about a
    // missing password names the right setting. Any key other than "ar" or "ap", a null one
    // included, uses the INV password.
    const char* setting = key == "ar" ? "SearchPasswordAR" : key == "ap" ? "SearchPasswordAP" : "SearchPasswordINV";
    const std::string& password = key == "ar"   ? account.searchPasswordAR
                                  : key == "ap" ? account.searchPasswordAP
                                                : account.searchPasswordINV;
    const std::string clientText = client ? client : "";
    if (!delivery_singleLineFields({account.reportsUser, password, clientText}) || !delivery_singleLineFields(texts))
        return ModuleSearchFailed;
    if (!accountConfigured(password, setting))
        return ModuleSearchFailed;
    if (!openAndLogin(*this, account.reportsUser, password))
        return ModuleSearchFailed;
    char line[kLineSize];
    bool spoken = readAny(*this, line, 21) && SendText(clientText + "\n");
    // A negative hideZero leaves out this whole step, its read as well as its answer.
    if (spoken && hideZero >= 0)
        spoken = readAny(*this, line, 0) && SendText(std::to_string(hideZero) + "\n");
    if (spoken) {
        // One read comes before all the texts, which then go out in a run; reading before each of
        // them would wait for lines that this exchange does not expect.
        spoken = readAny(*this, line, 0);
        for (std::size_t i = 0; spoken && i < texts.size(); ++i)
            spoken = SendText(texts[i] + "\n");
    }
    spoken = spoken && readAny(*this, line, 0);
    if (!spoken) {
        showLost(*this);
        OpenSession(1);
        return ModuleSearchFailed;
    }
    if (std::strncmp(line, "ERROR", 5) == 0) {
        OpenSession(1);
        return ModuleSearchError;
    }
    // The first reply line is the number of records that follow, one per line. A line that does
    // not start with a number counts as 0 and gives an empty list.
    const long count = std::strtol(line, nullptr, 10);
    for (long i = 0; i < count; ++i) {
        if (ReadLine(line, 0) <= 0) {
            // A list cut short is no answer: its missing records would read as not found.
            showLost(*this);
            OpenSession(1);
            return ModuleSearchFailed;
        }
        // Lines past the limit are still read but not stored: with a count of 5 and keep 2, five
        // lines are read and the result is 2.
        if (static_cast<int>(addresses.size()) < keep)
            addresses.push_back(std::strtol(line, nullptr, 10));
    }
    OpenSession(1);
    return static_cast<int>(addresses.size());
}

// Clears info_ before anything else, so a request that fails early leaves no values of an earlier
// one behind.
int CHostConnection::RequestServerInfo() {
    info_ = ServerInfo{};
    const HostSettings& account = host_settings();
    if (!delivery_singleLineFields({account.infoUser, account.infoPassword}))
        return -1;
    if (!accountNamed(account.infoUser, "InfoUser") || !accountConfigured(account.infoPassword, "InfoPassword"))
        return -1;
    if (!openAndLogin(*this, account.infoUser, account.infoPassword))
        return -1;
    // Values that stand when the server does not send these keys.
    info_.ProductVersion = 1;
    info_.ConfigVersion = 2.0;
    info_.DispatchCount = 0;
    // A ninth entry and the keys after it have nowhere to go.
    bool dispatchFull = false;
    char line[kLineSize];
    while (ReadLine(line, 0) > 0) {
        if (std::strstr(line, "Unknown Command") || startsWith(line, "END"))
            break;
        if (line[0] == '#')
            continue;
        // The number starts after the 15 characters of the prefix. This line is matched by its
        // beginning because it uses a colon and not the equals sign of the keys below.
        if (startsWith(line, "Lumden Version:"))
            info_.ProductVersion = static_cast<int32_t>(std::strtol(line + 15, nullptr, 10));
        // Splits at the first equals sign only, so a value may hold more of them: "a=b=c" is key
        // "a" and value "b=c". Nothing is trimmed, so a key must match exactly, spaces included.
        char* equals = std::strchr(line, '=');
        if (!equals)
            continue;
        *equals = '\0';
        const char* keyName = line;
        const char* value = equals + 1;
        if (std::strcmp(keyName, "Server Version") == 0)
            putText(info_.ServerVersion, value);
        else if (std::strcmp(keyName, "basepath") == 0)
            putText(info_.BasePath, value);
        else if (std::strcmp(keyName, "scriptpath") == 0)
            putText(info_.ScriptPath, value);
        else if (std::strcmp(keyName, "UpdateUser") == 0)
            putText(info_.UpdateUser, value);
        else if (std::strcmp(keyName, "UpdatePass") == 0)
            putText(info_.UpdatePass, value);
        else if (std::strcmp(keyName, "Server Date") == 0)
            putText(info_.ServerDate, value);
        else if (std::strcmp(keyName, "Server Time") == 0)
            putText(info_.ServerTime, value);
        else if (std::strcmp(keyName, "DefaultUserID") == 0)
            info_.DefaultUserId = static_cast<int32_t>(std::strtol(value, nullptr, 10));
        else if (std::strcmp(keyName, "config.qor Version") == 0)
            info_.ConfigVersion = num_parse(value);
        else if (std::strncmp(keyName, "dispatch", 8) == 0) {
            if (std::strcmp(keyName, "dispatchID") == 0) {
                // Each dispatchID starts a new entry, and the dispatch keys after it fill that
                // entry. The mark set here makes the keys of a ninth entry be skipped; without it
                // they would overwrite the eighth.
                if (info_.DispatchCount >= 8) {
                    dispatchFull = true;
                    continue;
                }
                DispatchEntry& e = info_.Dispatch[info_.DispatchCount++];
                e = DispatchEntry{};
                putText(e.Id, value);
                continue;
            }
            // Keys that come before the first dispatchID have no entry yet, and the index below
            // would be -1.
            if (info_.DispatchCount == 0 || dispatchFull)
                continue;
            DispatchEntry& e = info_.Dispatch[info_.DispatchCount - 1];
            if (std::strcmp(keyName, "dispatchSys") == 0)
                e.System = static_cast<int32_t>(std::strtol(value, nullptr, 10));
            else if (std::strcmp(keyName, "dispatchType") == 0)
                putText(e.Type, value);
            else if (std::strcmp(keyName, "dispatchTitle") == 0)
                putText(e.Title, value);
            else if (std::strcmp(keyName, "dispatchCmd") == 0)
                putText(e.Command, value);
        }
    }
    OpenSession(1);
    return 0;
}

namespace {

// After the log-in: for each value, one line of the server's read, then the value sent. The
// first read takes at most four characters (the command prompt carries no line feed).
bool speakLines(CHostConnection& host, const std::vector<std::string>& values, bool promptFirst) {
    char line[CHostConnection::kLineSize];
    for (size_t i = 0; i < values.size(); ++i) {
        // The read comes before each send, so the server's answer to the last value is still
        // unread on return and belongs to the caller.
        if (host.ReadLine(line, promptFirst && i == 0 ? 5 : 0) <= 0 || !host.SendText(values[i] + "\n"))
            return false;
    }
    return true;
}

// Shared by RunScript and PostSimple. On 0 the conversation is open and the caller has to end it;
// on -1 it is closed and, unless the server was never reached, a message about the log-in or the
// loss was shown.
int userRequest(CHostConnection& host, const char* user, const char* password,
                const std::vector<std::string>& values) {
    // User and password join the values only for the line-break check and are then taken from the
    // end of this list; the values sent after the log-in do not contain them.
    std::vector<std::string> fields = values;
    fields.push_back(user ? user : "");
    fields.push_back(password ? password : "");
    if (!delivery_singleLineFields(fields))
        return -1;
    if (!openAndLogin(host, fields[fields.size() - 2], fields.back()))
        return -1;
    if (!speakLines(host, values, true)) {
        showLost(host);
        host.OpenSession(1);
        return -1;
    }
    return 0;
}

} // namespace

// Logs in as the given user and sends three lines: the command, the name and the arguments. A null
// becomes an empty line, since leaving it out would move the later values up by one.
int CHostConnection::RunScript(const char* user, const char* password, const char* name, const char* arguments) {
    return userRequest(*this, user, password, {"runscript", name ? name : "", arguments ? arguments : ""});
}

// Sends five lines after the log-in, the command and the four texts, with empty lines for nulls.
int CHostConnection::PostSimple(const char* user, const char* password, const char* a, const char* b,
                                const char* c, const char* d) {
    return userRequest(*this, user, password,
                       {"postsimple", a ? a : "", b ? b : "", c ? c : "", d ? d : ""});
}

// Logs in with the copy account from the settings, not as the current user, and on success leaves
// the conversation open like RunScript. The style goes out as a line of one character; a NUL or
// line break as style is refused by the check below.
int CHostConnection::ClientCopy(const char* moduleCode, const char* client, const char* backupClient,
                                const char* backupPath, char style) {
    const HostSettings& account = host_settings();
    std::vector<std::string> values = {moduleCode ? moduleCode : "", client ? client : "",
                                       backupClient ? backupClient : "", std::string(1, style)};
    // Only style 'C' has a fifth line, the backup path. For other styles the path is ignored, even
    // when given.
    if (style == 'C')
        values.push_back(backupPath ? backupPath : "");
    std::vector<std::string> fields = values;
    fields.push_back(account.copyUser);
    fields.push_back(account.copyPassword);
    if (!delivery_singleLineFields(fields))
        return -1;
    if (!accountNamed(account.copyUser, "CopyUser") || !accountConfigured(account.copyPassword, "CopyPassword"))
        return -1;
    if (!openAndLogin(*this, account.copyUser, account.copyPassword))
        return -1;
    // Unlike in userRequest, the first read here waits for a whole line and not for a short
    // prompt.
    if (!speakLines(*this, values, false)) {
        showLost(*this);
        OpenSession(1);
        return -1;
    }
    return 0;
}
