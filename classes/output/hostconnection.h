#pragma once
// The line conversation with the suite's application server: connect, log in, exchange lines,
// say "bye". Lines sent end with "\n"; lines received end with "\n" and their carriage returns
// are dropped. The server's user and password prompts carry no line feed and are read by length.
//
// Every wait (the connect and each whole line received) is bounded by the time-out of
// HostSettings; a conversation that runs into it, or whose peer closes, counts as lost.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <netinet/in.h>

// Installation settings of the connection, read once from the registry stand-in (group
// "Server"). The conversion account logs in to have a print file turned into a PDF.
struct HostSettings {
    int timeoutSeconds = 30;
    std::string convertUser = "convert";
    std::string convertPassword;
    // The server's information account and its search-index account; no password is built in.
    std::string infoUser = "info";
    std::string infoPassword;
    std::string reportsUser = "reports";
    std::string reportsPassword;
    // The reports account's passwords of the customer, vendor and item searches; none is built in.
    std::string searchPasswordAR;
    std::string searchPasswordAP;
    std::string searchPasswordINV;
    // The client-copy account of the close-outs' automatic backups; none is built in.
    std::string copyUser;
    std::string copyPassword;
};
const HostSettings& host_settings();
void host_setSettings(const HostSettings& settings);

// One dispatch target the server announces.
struct DispatchEntry {
    char Id[21];
    int32_t System;
    char Type[31];
    char Title[41];
    char Command[128];
};

// What the server's information account tells; texts are cut to their width less one.
struct ServerInfo {
    char ServerVersion[10];
    char BasePath[128];
    char ScriptPath[128];
    char UpdateUser[31];
    char UpdatePass[31];
    int32_t DefaultUserId;
    char ServerTime[10];
    char ServerDate[10];
    int32_t ProductVersion; // 1 until a "Lumden Version:" line arrives
    double ConfigVersion;   // 2.0 until a "config.qor Version" line arrives
    int32_t DispatchCount;
    DispatchEntry Dispatch[8];
};

// The result lines of a server-side SQL request, owned by the caller; requests append to it.
using ServerSqlRows = std::vector<std::string>;

class CHostConnection {
public:
    static constexpr int kLineSize = 1024;

    CHostConnection();
    virtual ~CHostConnection();
    CHostConnection(const CHostConnection&) = delete;
    CHostConnection& operator=(const CHostConnection&) = delete;

    // 0: connects to the server and port of the session's control file (0 connected, 1 failed
    // after a message). 1: sends "bye\n" and closes; result 0.
    int OpenSession(int close);
    // Connects to a dotted IPv4 address (no name lookup): 0 connected, 1 failed after
    // "Could not create socket", "Error %d connecting to the server, please retry" or the
    // time-out message.
    int Connect(const char* address, int port);
    // Sends the whole text; false when the connection failed on the way.
    bool SendText(std::string_view text);
    // One line into buffer (limit bytes, 0 meaning kLineSize): a carriage return is dropped
    // without counting, a line feed ends the line unstored, and reading stops once limit - 1
    // bytes are stored (the rest stays for the next read). Always terminated. 0 when the peer
    // closed before the first byte, -1 on an error or time-out, else 1 plus the bytes consumed.
    int ReadLine(char* buffer, int limit);
    // Banner, user prompt (10 bytes), password prompt (11 bytes), reply. 0 accepted; non-zero
    // refused: the reply holds "Auth Failed" (it stays in lineBuffer()), the reply is empty,
    // or the conversation was lost on the way.
    enum LoginResult { LoginAccepted = 0, LoginRefused = 1, LoginNoReply = 2, LoginLost = 3 };
    int Login(const char* user, const char* password);

    // Hands the statement to the server through a spool file and appends its result lines (the
    // heading first) to rows: the count of rows after the call, or -1 when the spool cannot be
    // written, the connection fails or the log-in is refused (its reply shown).
    int RunServerSql(ServerSqlRows& rows, const char* statement);
    // Logs in as the search-index account and asks for up to maxCount entries of a module's
    // index: 0 with the connection open at the first reply line (the caller reads to
    // "END[QOR]" and closes), -1 with it closed.
    int RequestSearchIndex(const char* module, const char* indexFile, const char* key, int maxCount);
    // The customer, vendor or item search of a module ("ar", "ap", "inv"), logged in as the
    // reports account with the module's search password: the client, for items the hide-zero
    // value (hideZero -1 for the others), the texts one a line; then the count and the record
    // addresses, of which the first `keep` are kept. The count of addresses received (0 or more),
    // ModuleSearchFailed when the connection fails or the log-in is refused (its reply shown) or
    // a text holds a line break, ModuleSearchError when the server answers "ERROR". Closed after.
    enum { ModuleSearchFailed = -1, ModuleSearchError = -2 };
    int RequestModuleSearch(const char* module, const char* client, int hideZero,
                            const std::vector<std::string>& texts, std::vector<long>& addresses, int keep);
    // Logs in as the information account and reads its reply into serverInfo(): 0 after a
    // reply, -1 when the connection fails or the log-in is refused.
    int RequestServerInfo();
    const ServerInfo& serverInfo() const { return info_; }

    // The close-outs' requests. Each connects and logs in (a refusal shows the server's reply,
    // says "bye" and gives -1; so does a conversation lost on the way), speaks its lines, each
    // after reading one line of the server's, and gives 0 with the connection open: the caller
    // reads the reply lines and ends with OpenSession(1). A value holding a line break is
    // refused before anything is sent.
    // "runscript": the script's name and its argument line, logged in as the given user.
    int RunScript(const char* user, const char* password, const char* name, const char* arguments);
    // "postsimple" and its four lines.
    int PostSimple(const char* user, const char* password, const char* a, const char* b, const char* c,
                   const char* d);
    // The client copy, logged in as the copy account: the module code, the client, the backup
    // client and the style letter, and for style 'C' the backup path.
    int ClientCopy(const char* moduleCode, const char* client, const char* backupClient, const char* backupPath,
                   char style);

    bool isConnected() const { return socket_ >= 0; }
    // The last line read: the server's reply after a refused log-in.
    const char* lineBuffer() const { return line_; }
    // The last read ran into the time-out (rather than the peer closing or failing).
    bool timedOut() const { return timedOut_; }

private:
    void closeSocket();

    int socket_ = -1;
    sockaddr_in address_{};
    char line_[kLineSize] = {};
    bool timedOut_ = false;
    ServerInfo info_{};
};

// The requests of the report output engine. Each connects, logs in, speaks its lines and
// closes with "bye". 1 when the server took the request; 0 when it failed, after a message:
// the connect messages, the server's reply to a refused log-in, "Lost connection to the server"
// or the time-out message, or the refusal of a text holding a line break.
struct HostPrintRequest {
    std::string fileName;      // the print file's name as the server knows it
    std::string printer;       // a printer queue name, or the server's mail command line
    std::string moduleKey;     // "gl", "ar", "ap", "pay", "inv"; empty sends "inv"
    std::string returnAddress; // sent with "setreturnemail" when not empty
    bool pdfDocument = false;  // "printpdf" instead of "printfile"
};
int host_printRequest(CHostConnection& host, const std::string& user, const std::string& password,
                      const HostPrintRequest& request);
// Has the server write "<file>.PDF" beside the print file, logged in with the conversion account.
int host_convertRequest(CHostConnection& host, const std::string& fileName, const std::string& moduleKey);

// The one connection of the report output engine in this program, made at first use.
CHostConnection& host_reportConnection();
