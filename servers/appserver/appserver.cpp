#include "appserver.h"

#include "deliverytext.h"
#include "filetext.h"
#include "isam.h"
#include "mailer.h"
#include "pclpdf.h"
#include "process.h"
#include "rawprinter.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Written by stop() from a signal handler, read by the serving loop: the one way to end it.
int g_stopPipe[2] = {-1, -1};
volatile std::sig_atomic_t g_stopping = 0;

constexpr std::size_t kMaxLine = 4096;
constexpr int kMaxSearchAnswers = 600;

std::string now(const char* format) {
    char text[64];
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// A name the programs send for a file of a folder: relative, no "..", not empty.
bool relativeName(const std::string& name) {
    if (name.empty() || name[0] == '/')
        return false;
    for (const auto& part : fs::path(name))
        if (part == "..")
            return false;
    return true;
}

bool plainName(const std::string& name) {
    if (name.empty() || name[0] == '.')
        return false;
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.'))
            return false;
    return true;
}

// The file inside folder, its real place still inside the folder; empty when not.
std::string insideFolder(const std::string& folder, const std::string& name, std::string& error) {
    if (folder.empty()) {
        error = "no folder is configured for this request";
        return {};
    }
    if (!relativeName(name)) {
        error = "the name " + name + " is not a file of the server's folder";
        return {};
    }
    std::error_code ec;
    fs::path root = fs::canonical(folder, ec);
    if (ec) {
        error = "the folder " + folder + " is missing";
        return {};
    }
    fs::path file = fs::weakly_canonical(root / name, ec);
    if (ec) {
        error = "the file " + name + " is not there";
        return {};
    }
    auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (r != root.end()) {
        error = "the name " + name + " is not a file of the server's folder";
        return {};
    }
    return file.string();
}

bool regularFile(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The words of a script's argument line: blanks separate them, double quotes hold blanks in.
std::vector<std::string> argumentWords(const std::string& line) {
    std::vector<std::string> out;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord)
                out.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        out.push_back(word);
    return out;
}

class Conversation {
public:
    Conversation(AppServer& server, int fd, std::string peer)
        : server_(server), settings_(server.settings()), fd_(fd), peer_(std::move(peer)) {}

    void serve() {
        std::string user, password;
        if (!send("QOR application server ready\n") || !send(kUserPrompt) || !readLine(user) ||
            !send(kPasswordPrompt) || !readLine(password))
            return;
        auto account = settings_.accounts.find(user);
        bool accepted =
            account != settings_.accounts.end() && appserver_checkPassword(password, account->second);
        password.assign(password.size(), '\0');
        if (!accepted) {
            log("log-in refused for " + user);
            send("Auth Failed\n");
            awaitBye();
            return;
        }
        user_ = user;
        log("logged in as " + user);
        send("Welcome " + user + "\n");
        if (user == settings_.convertAccount)
            convert();
        else if (user == settings_.infoAccount)
            info();
        else if (user == settings_.reportsAccount)
            searchIndex();
        else if (!settings_.copyAccount.empty() && user == settings_.copyAccount)
            clientCopy();
        else
            commands();
    }

private:
    void log(const std::string& line) { server_.log("[" + peer_ + "] " + line); }

    bool send(std::string_view text) {
        std::size_t sent = 0;
        while (sent < text.size()) {
            ssize_t n = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    // One line from the program, its carriage returns dropped. False when the program closed
    // the connection, it stayed silent past the idle time, or the server is stopping.
    bool readLine(std::string& line) {
        line.clear();
        while (true) {
            std::size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                line = buffer_.substr(0, std::min(end, kMaxLine));
                buffer_.erase(0, end + 1);
                std::erase(line, '\r');
                return true;
            }
            if (buffer_.size() > kMaxLine)
                buffer_.erase(kMaxLine); // a line that long keeps only its start
            pollfd fds[2] = {{fd_, POLLIN, 0}, {g_stopPipe[0], POLLIN, 0}};
            int ready = poll(fds, 2, settings_.idleSeconds * 1000);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0 || g_stopping || (fds[1].revents & POLLIN))
                return false;
            char chunk[1024];
            ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // The programs end every conversation with "bye"; the connection closes after it.
    void awaitBye() {
        std::string line;
        while (readLine(line))
            if (line == "bye")
                return;
    }

    void commands() {
        std::string command;
        while (send(kCommandPrompt) && readLine(command)) {
            if (command == "bye")
                return;
            if (command == "setreturnemail") {
                std::string address;
                if (!send("Return address:\n") || !readLine(address))
                    return;
                std::vector<std::string> one;
                if (mail_splitAddresses(address, one) && one.size() == 1) {
                    returnAddress_ = one[0];
                    send("ok");
                } else {
                    log("return address refused: " + address);
                    send("no");
                }
            } else if (command == "printfile" || command == "printpdf") {
                print(command == "printpdf");
            } else if (command == "runscript") {
                runScript();
                return;
            } else {
                log("unknown command " + command);
                send("Unknown Command\n");
            }
        }
    }

    bool finish(bool ok, const std::string& what) {
        log((ok ? "" : "failed: ") + what);
        send(ok ? "OK " + what + "\n" : "Error: " + what + "\n");
        return ok;
    }

    bool convertFile(const std::string& path, std::string& detail) {
        std::string pdf = path + ".PDF";
        std::string part = pdf + ".tmp";
        PclConversion result;
        std::string images =
            settings_.imageFolder.empty() ? fs::path(path).parent_path().string() : settings_.imageFolder;
        if (!pcl_convertToPdf(path, part, images, result)) {
            std::remove(part.c_str());
            detail = result.error;
            return false;
        }
        if (std::rename(part.c_str(), pdf.c_str()) != 0) {
            std::remove(part.c_str());
            detail = "cannot write " + pdf;
            return false;
        }
        std::string skipped;
        int total = 0;
        for (const auto& [name, count] : result.skipped) {
            skipped += " " + name + " x" + std::to_string(count);
            total += count;
        }
        log("converted " + path + ": " + std::to_string(result.pages) + " pages, " + std::to_string(total) +
            " escapes skipped" + (skipped.empty() ? "" : ":" + skipped));
        for (const std::string& image : result.missingImages)
            log("image not found: " + image);
        detail = std::to_string(result.pages) + " pages";
        return true;
    }

    void convert() {
        std::string name, module, error;
        if (!send("File:\n") || !readLine(name) || !send("Module:\n") || !readLine(module))
            return;
        std::string path = insideFolder(settings_.printFolder, name, error);
        if (path.empty() || !regularFile(path)) {
            finish(false, path.empty() ? error : "the print file " + name + " is not there");
        } else {
            std::string detail;
            bool ok = convertFile(path, detail);
            finish(ok, ok ? detail + " in " + name + ".PDF" : detail);
        }
        awaitBye();
    }

    void print(bool pdfDocument) {
        std::string name, printer, module, error;
        if (!send("File:\n") || !readLine(name) || !send("Printer:\n") || !readLine(printer) ||
            !send("Module:\n") || !readLine(module))
            return;
        std::string path = insideFolder(settings_.printFolder, name, error);
        if (path.empty() || !regularFile(path)) {
            finish(false, path.empty() ? error : "the print file " + name + " is not there");
            return;
        }
        if (mail_isCommand(printer)) {
            mail(path, printer, pdfDocument);
            return;
        }
        if (!plainName(printer)) {
            finish(false, "the printer " + printer + " is not a printer name");
            return;
        }
        bool ok = printer_sendRawFile(path.c_str(), printer.c_str()) == 1;
        finish(ok, (ok ? "printed " : "could not print ") + name + " on " + printer);
    }

    void mail(const std::string& path, const std::string& line, bool pdfDocument) {
        MailCommand command;
        MailMessage message;
        if (!mail_parseCommand(line, command)) {
            finish(false, "the mail command cannot be read");
            return;
        }
        if (!mail_splitAddresses(command.address, message.to)) {
            finish(false, "the address " + command.address + " is not an e-mail address");
            return;
        }
        if (settings_.mailFrom.empty()) {
            finish(false, "no sender address is configured");
            return;
        }
        message.from = settings_.mailFrom;
        message.replyTo = returnAddress_;
        message.subject = command.subject;
        std::string attachment = command.attachment.empty() ? command.subject : command.attachment;
        std::string file = path;
        if (pdfDocument || command.format == "MULTI") {
            message.attachmentType = "application/pdf";
        } else if (command.format == "PDF") {
            std::string detail;
            if (!convertFile(path, detail)) {
                finish(false, detail);
                return;
            }
            file = path + ".PDF";
            message.attachmentType = "application/pdf";
        } else {
            message.attachmentType = "text/plain";
        }
        std::string extension = message.attachmentType == "application/pdf" ? ".pdf" : ".txt";
        message.attachmentName = delivery_fileNamePart(attachment);
        if (message.attachmentName.size() < 4 ||
            message.attachmentName.compare(message.attachmentName.size() - 4, 4, extension) != 0)
            message.attachmentName += extension;
        if (!file_readAll(file.c_str(), message.attachment)) {
            finish(false, "cannot read " + file);
            return;
        }
        message.body = "Attached: " + message.attachmentName;
        std::string error;
        bool ok = mail_send(settings_, message, error);
        finish(ok, ok ? "mailed " + message.attachmentName + " to " + command.address : error);
    }

    void runScript() {
        std::string name, arguments, error;
        if (!send("Script:\n") || !readLine(name) || !send("Arguments:\n") || !readLine(arguments))
            return;
        std::string path =
            plainName(name) ? insideFolder(settings_.scriptFolder, name, error) : std::string();
        if (path.empty() || !regularFile(path) || access(path.c_str(), X_OK) != 0) {
            log("runscript refused: " + name);
            send("QORSTATUS=ERROR Error: " + name + " is not a script of this server\n");
            awaitBye();
            return;
        }
        log("runscript " + name + " " + arguments);
        int out[2];
        int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (pipe2(out, O_CLOEXEC) != 0) {
            if (nothing >= 0)
                close(nothing);
            finish(false, "cannot start " + name);
            return;
        }
        std::vector<std::string> args = {path};
        for (std::string& word : argumentWords(arguments))
            args.push_back(std::move(word));
        std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "QORSERVERUSER=" + user_,
                                                "QORSCRIPTFOLDER=" + settings_.scriptFolder};
        SpawnOptions options;
        options.environment = &environment;
        options.standardInput = nothing;
        options.standardOutput = out[1];
        options.standardError = out[1];
        SpawnResult started = proc_spawn(path, args, options);
        close(out[1]);
        if (nothing >= 0)
            close(nothing);
        if (started.pid < 0) {
            close(out[0]);
            send("QORSTATUS=ERROR Error: cannot start " + name + "\n");
            log(std::string("cannot start ") + path + ": " + std::strerror(started.error));
            awaitBye();
            return;
        }
        std::string pending;
        bool stopped = false;
        while (true) {
            pollfd fds[2] = {{out[0], POLLIN, 0}, {g_stopPipe[0], POLLIN, 0}};
            int ready = poll(fds, 2, -1);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0)
                break;
            if ((fds[1].revents & POLLIN) && !stopped) {
                stopped = true;
                kill(started.pid, SIGTERM);
            }
            if (fds[0].revents & (POLLIN | POLLHUP)) {
                char chunk[1024];
                ssize_t n = read(out[0], chunk, sizeof chunk);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                pending.append(chunk, static_cast<std::size_t>(n));
                std::size_t end;
                while ((end = pending.find('\n')) != std::string::npos) {
                    send(pending.substr(0, end + 1));
                    pending.erase(0, end + 1);
                }
            }
        }
        close(out[0]);
        if (!pending.empty())
            send(pending + "\n");
        int status = 0;
        while (waitpid(started.pid, &status, 0) < 0 && errno == EINTR) {
        }
        int code =
            WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        log("script " + name + " ended with status " + std::to_string(code));
        if (code == 0)
            send("OK\n");
        else
            send("QORSTATUS=ERROR Error: " + name + " ended with status " + std::to_string(code) + "\n");
        awaitBye();
    }

    void info() {
        std::string text = "# " + std::string("QOR application server") + "\n";
        text += "Lumden Version:3\n";
        text += "Server Version=" + settings_.serverVersion + "\n";
        if (!settings_.basePath.empty())
            text += "basepath=" + settings_.basePath + "\n";
        if (!settings_.scriptFolder.empty())
            text += "scriptpath=" + settings_.scriptFolder + "\n";
        text += "Server Date=" + now("%m/%d/%Y") + "\n";
        text += "Server Time=" + now("%H:%M:%S") + "\n";
        for (const auto& [key, value] : settings_.infoLines)
            text += key + "=" + value + "\n";
        text += "END\n";
        send(text);
        awaitBye();
    }

    void searchIndex() {
        std::string module, index, key, count, error;
        if (!send("Search:\n") || !readLine(module) || !readLine(index) || !readLine(key) || !readLine(count))
            return;
        auto folder = settings_.moduleFolders.find(module);
        std::string path = folder == settings_.moduleFolders.end() || !plainName(index)
                               ? std::string()
                               : insideFolder(folder->second, index, error);
        if (path.empty() || !regularFile(path)) {
            log("search index refused: " + module + " " + index);
            send("Error: the index " + index + " of " + module + " is not there\nEND[QOR]\n");
            awaitBye();
            return;
        }
        int limit = std::atoi(count.c_str());
        if (limit <= 0 || limit > kMaxSearchAnswers)
            limit = kMaxSearchAnswers;
        std::string answer;
        int started = INTISAM(12, 12, 4);
        constexpr int kIndexNumber = 1;
        if (OPNFIL(kIndexNumber, path.c_str(), ISAM_SHARED) != 0) {
            answer = "Error: the index " + index + " cannot be opened\n";
        } else {
            long length = GETFIL(kIndexNumber, 0);
            std::string target(static_cast<std::size_t>(std::max(length, 1L)), ' ');
            std::copy_n(key.begin(), std::min(key.size(), target.size()), target.begin());
            std::string found(target.size(), '\0');
            int n = 0;
            for (long address = key.empty() ? FRSKEY(kIndexNumber, found.data())
                                            : GTEKEY(kIndexNumber, target.data(), found.data());
                 address != 0 && n < limit && found.compare(0, key.size(), key) == 0;
                 address = NXTKEY(kIndexNumber, found.data()), ++n) {
                std::string shown = found;
                while (!shown.empty() && (shown.back() == ' ' || shown.back() == '\0'))
                    shown.pop_back();
                answer += std::to_string(address) + "\t" + shown + "\n";
            }
            CLSFIL(kIndexNumber, 0);
        }
        if (started == 0)
            CLISAM();
        send(answer + "END[QOR]\n");
        log("search index " + module + " " + index);
        awaitBye();
    }

    void clientCopy() {
        std::string module, client, backup, style, path, error;
        if (!send("Module:\n") || !readLine(module) || !send("Client:\n") || !readLine(client) ||
            !send("Backup client:\n") || !readLine(backup) || !send("Style:\n") || !readLine(style))
            return;
        if (style == "C" && (!send("Path:\n") || !readLine(path)))
            return;
        copyClient(module, client, backup, style, path);
        send("END\n");
        awaitBye();
    }

    static bool clientNumber(const std::string& text) {
        return text.size() == 2 && std::isdigit(static_cast<unsigned char>(text[0])) &&
               std::isdigit(static_cast<unsigned char>(text[1]));
    }

    void copyClient(const std::string& module, const std::string& client, const std::string& backup,
                    const std::string& style, const std::string& path) {
        auto folder = settings_.moduleFolders.find(module);
        if (folder == settings_.moduleFolders.end()) {
            finishCopy("Error: the module " + module + " has no data folder here");
            return;
        }
        if (!clientNumber(client) || !clientNumber(backup)) {
            finishCopy("Error: client numbers are two digits");
            return;
        }
        std::string error;
        fs::path target;
        std::string extension = backup;
        if (style == "L") {
            if (backup == client) {
                finishCopy("Error: the backup client is the client itself");
                return;
            }
            target = folder->second;
        } else if (style == "B") {
            std::string inside = insideFolder(settings_.backupFolder, module, error);
            if (inside.empty()) {
                finishCopy("Error: " + error);
                return;
            }
            target = inside;
            extension = client;
        } else if (style == "C") {
            std::string inside;
            std::error_code ec;
            fs::path root = fs::weakly_canonical(settings_.backupFolder, ec);
            fs::path given = fs::weakly_canonical(path, ec);
            auto [r, g] = std::mismatch(root.begin(), root.end(), given.begin(), given.end());
            if (settings_.backupFolder.empty() || ec || r != root.end() || path.empty()) {
                finishCopy("Error: the path " + path + " is not inside the server's backup folder");
                return;
            }
            target = given;
        } else {
            finishCopy("Error: the backup style " + style + " is not known");
            return;
        }
        std::error_code ec;
        fs::create_directories(target, ec);
        int copied = 0;
        for (const auto& entry : fs::directory_iterator(folder->second, ec)) {
            if (!entry.is_regular_file(ec) || entry.is_symlink(ec))
                continue;
            std::string name = entry.path().filename().string();
            std::string suffix = "." + client;
            if (name.size() <= suffix.size() ||
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            std::string copyName = name.substr(0, name.size() - suffix.size()) + "." + extension;
            fs::path destination = target / copyName;
            fs::path part = target / (copyName + ".part");
            fs::copy_file(entry.path(), part, fs::copy_options::overwrite_existing, ec);
            if (!ec)
                fs::rename(part, destination, ec);
            if (ec) {
                fs::remove(part, ec);
                finishCopy("Error: cannot copy " + name);
                return;
            }
            ++copied;
            send("Copied " + name + "\n");
        }
        if (ec) {
            finishCopy("Error: cannot read the data folder of " + module);
            return;
        }
        log("client copy " + module + " " + client + " to " + backup + " (" + style +
            "): " + std::to_string(copied) + " files");
        send("Copied " + std::to_string(copied) + " files\n");
    }

    void finishCopy(const std::string& line) {
        log("client copy: " + line);
        send(line + "\n");
    }

    AppServer& server_;
    const AppServerSettings& settings_;
    int fd_;
    std::string peer_;
    std::string buffer_;
    std::string user_;
    std::string returnAddress_;
};

} // namespace

AppServer::AppServer(const AppServerSettings& settings) : settings_(settings) {}

AppServer::~AppServer() {
    if (listener_ >= 0)
        close(listener_);
    if (!settings_.socketPath.empty() && listener_ >= 0)
        unlink(settings_.socketPath.c_str());
    if (log_ && log_ != stderr)
        std::fclose(log_);
}

void AppServer::stop() {
    g_stopping = 1;
    if (g_stopPipe[1] >= 0) {
        char byte = 1;
        ssize_t ignored = write(g_stopPipe[1], &byte, 1);
        (void)ignored;
    }
}

void AppServer::log(const std::string& line) {
    if (!log_)
        return;
    std::fprintf(log_, "%s %s\n", now("%Y-%m-%d %H:%M:%S").c_str(), line.c_str());
    std::fflush(log_);
}

bool AppServer::listen(std::string& error) {
    if (settings_.logFile.empty()) {
        log_ = stderr;
    } else {
        int fd = open(settings_.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        log_ = fd >= 0 ? fdopen(fd, "a") : nullptr;
        if (!log_) {
            error = "cannot write the log " + settings_.logFile;
            return false;
        }
    }
    if (g_stopPipe[0] < 0 && pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = "cannot make the stop pipe";
        return false;
    }
    if (!settings_.socketPath.empty()) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (settings_.socketPath.size() >= sizeof address.sun_path) {
            error = "the socket name is too long";
            return false;
        }
        std::strcpy(address.sun_path, settings_.socketPath.c_str());
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        unlink(settings_.socketPath.c_str());
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0) {
            error = "cannot listen on " + settings_.socketPath + ": " + std::strerror(errno);
            return false;
        }
        log("listening on " + settings_.socketPath);
        return true;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(settings_.port));
    if (inet_pton(AF_INET, settings_.address.c_str(), &address.sin_addr) != 1) {
        error = "the address " + settings_.address + " is not a dotted IPv4 address";
        return false;
    }
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    if (listener_ >= 0)
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0) {
        error = "cannot listen on " + settings_.address + ":" + std::to_string(settings_.port) + ": " +
                std::strerror(errno);
        return false;
    }
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    log("listening on " + settings_.address + ":" + std::to_string(port_));
    return true;
}

void AppServer::run() {
    while (!g_stopping) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {g_stopPipe[0], POLLIN, 0}};
        int ready = poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (fds[1].revents & POLLIN))
            break;
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        int fd = accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::string name = "local";
        if (peer.ss_family == AF_INET) {
            auto* in = reinterpret_cast<sockaddr_in*>(&peer);
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            name = std::string(text) + ":" + std::to_string(ntohs(in->sin_port));
        }
        Conversation(*this, fd, name).serve();
        close(fd);
    }
    log("stopped");
}
