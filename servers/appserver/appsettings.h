#pragma once
// The settings of the application server stand-in: one file of "key=value" lines ('#' starts
// a comment) that only its owner may read, because it holds the accounts' password hashes.
//
//   port=6543                 the TCP port on 127.0.0.1 (else the control file's serverport)
//   address=127.0.0.1         the address it listens on
//   socket=/run/qor/server    a Unix socket instead of TCP
//   controlfile=/srv/qor.ctl  serverport, the module folders (inv, ar, ap, gl, pay), basepath
//   printfolder=/srv/tmpdata  where the print files the programs name lie
//   imagefolder=/srv/layouts  the JPEGs of images a print file refers to
//   scriptfolder=/srv/scripts the only scripts runscript and postsimple start
//   backupfolder=/srv/backup  where client copies to a backup folder or path go
//   sendmail=/usr/sbin/sendmail, smtp=smtp://host:port, smtpuser=, smtppassword=, mailfrom=
//   account.<user>=<hash>     an account, its password as appserver_hashPassword gives it
//   convertaccount=convert, infoaccount=info, reportsaccount=reports, copyaccount=
//   search.ar=<hash>          the reports account's password of the customer search (search.ap
//                             vendors, search.inv items); its own account's keeps the index search
//   info.<key>=<value>        further lines of the information reply
//   log=/var/log/qor-appserver.log
//   logkilobytes=65536        the log's size bound: past it the log is renamed to "<log>.1"
//                             (replacing the one before) and begun anew
//   workers=64                conversations served side by side; more wait, past eight times
//                             as many they are told the server is busy at once
//   firstlineseconds=10       from the connection to the user name
//   idleseconds=60            for each later whole line, from the moment it is asked for
//   sendseconds=30            for each answer to reach the program
//   scriptseconds=600         a script's run (then SIGTERM, and SIGKILL 5 seconds later)
//   mailseconds=120           handing a message to sendmail or the SMTP server
//   conversionmemory=256      megabytes a conversion may hold (rows, images, pages)
//   pagelimit=2000            pages a converted print file may have
//   sqlseconds=30, sqlrows=100000, sqlreplymb=64
//                             what one runCTSQL statement may take: its running time, its
//                             rows and the size of its reply

#include "ctsql.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

struct AppServerSettings {
    std::string address = "127.0.0.1";
    int port = 6543;
    std::string socketPath;
    std::string printFolder;
    std::string imageFolder;
    std::string scriptFolder;
    std::string backupFolder;
    std::string basePath;
    std::map<std::string, std::string> moduleFolders; // "gl", "ar", "ap", "inv", "pay"
    std::string sendmail = "/usr/sbin/sendmail";
    std::string smtpUrl, smtpUser, smtpPassword;
    std::string mailFrom;
    std::map<std::string, std::string> accounts; // user -> password hash
    std::map<std::string, std::string> searchPasswords; // "ar", "ap", "inv" -> password hash
    std::string convertAccount = "convert";
    std::string infoAccount = "info";
    std::string reportsAccount = "reports";
    std::string copyAccount;
    std::string serverVersion = "2.110";
    std::vector<std::pair<std::string, std::string>> infoLines;
    std::string logFile;
    int logKilobytes = 65536;
    int workers = 64;
    int firstLineSeconds = 10;
    int idleSeconds = 60;
    int sendSeconds = 30;
    int scriptSeconds = 600;
    int mailSeconds = 120;
    long conversionMemoryMb = 256;
    int pageLimit = 2000;
    CtSqlLimits sqlLimits;
    // The iterations of the hash a refused unknown user costs: those most accounts use.
    int dummyIterations = 200000;
};

// False with the reason when the file cannot be read, is readable or writable by anyone but
// its owner, or holds a line it does not understand (an account's hash that is not one of
// appserver_hashPassword's, a number out of its range).
bool appserver_loadSettings(const std::string& path, AppServerSettings& settings, std::string& error);

// "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in base 64) with a fresh salt.
std::string appserver_hashPassword(const std::string& password, int iterations = 200000);
// True when the password gives the hash; false for anything that is not such a hash.
bool appserver_checkPassword(const std::string& password, const std::string& hash);
// The log-in check: a user without an account costs the same hash against a salt of no
// account, so that a refusal tells nothing of which user names exist.
bool appserver_checkLogin(const AppServerSettings& settings, const std::string& user,
                          const std::string& password);

// The module whose search password the reports account logged in with ("ar", "ap", "inv");
// empty for none.
std::string appserver_searchModule(const AppServerSettings& settings, const std::string& password);

// The parts of a stored hash; false when the text is not a well-formed one.
struct AppPasswordHash {
    int iterations = 0;
    std::string salt;
    std::string hash;
};
constexpr int kMaxHashIterations = 5000000;
bool appserver_parseHash(const std::string& text, AppPasswordHash& parsed);
