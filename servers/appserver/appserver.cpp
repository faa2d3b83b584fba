/*
 * Serves line-based conversations over TCP or a local socket, with one accepting thread and a
 * fixed pool of workers. The accepting thread polls all connections that are still logging in,
 * collects their name and password lines, and passes them to the workers through a locked queue. A
 * worker checks the password and runs the exchange that the account name selects: conversion,
 * information, index search, client copy or general commands. Refusals recorded by workers come
 * back as waits that the accepting thread imposes. listen() must succeed before run(); stop() then
 * wakes every poll through one pipe, and run() joins the workers and closes what is left.
 */
#include "appserver.h"
#include "ctsql.h"

#include "deliverytext.h"
#include "filetext.h"
#include "isam.h"
#include "mailer.h"
#include "modulesearch.h"
#include "pclpdf.h"
#include "process.h"
#include "rawprinter.h"
#include "searchdefinition.h"
#include "text.h"
#include "textcase.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Written by stop() from a signal handler, read by the serving loop: the one way to end it.
int g_stopPipe[2] = {-1, -1};
// Set before the byte goes into the stop pipe, so a thread woken by the pipe already sees it set.
volatile std::sig_atomic_t g_stopping = 0;

// Besides the lines programs send, this bounds the unfinished output line held for a script and
// the key length accepted from an index file.
constexpr std::size_t kMaxLine = 4096;
constexpr int kMaxSearchAnswers = 600;
// What a log line keeps of a text a program sent.
constexpr std::size_t kLoggedText = 64;
// Refused log-ins of one account (or from one peer) before the next ones wait, the first wait,
// its cap, and how long after the last refusal they are forgotten.
constexpr int kQuickRefusals = 5;
constexpr auto kFirstLoginDelay = std::chrono::seconds(1);
// Also the furthest ahead a log-in may be booked: loginWait() turns a try away when its turn would
// lie beyond this.
constexpr auto kLongestLoginDelay = std::chrono::seconds(16);
// Counted from the last refusal, so a new refusal within the ten minutes keeps the older ones
// alive too.
constexpr auto kRefusalMemory = std::chrono::minutes(10);
// Bounds each of the two refusal maps, the one by account as well as the one by peer.
constexpr std::size_t kRememberedAddresses = 10000;
// What a peer's refusals add to a log-in at most: guesses spread over many accounts are slowed,
// while an honest program's log-in on an account without refusals waits no longer than this.
constexpr auto kPeerLoginDelay = std::chrono::milliseconds(250);
// After a refused log-in the program's "bye" is awaited this long.
constexpr int kByeAfterRefusalSeconds = 2;
// Lines a conversation logs for refused or unknown input; the rest are counted in one line.
constexpr int kRefusedLinesLogged = 20;
// A script past its time gets this long between SIGTERM and SIGKILL.
constexpr int kScriptGraceMs = 5000;

using Clock = std::chrono::steady_clock;

// The time left as a poll timeout. A passed deadline gives 0, so poll only looks and returns. The
// cap of one day, 86,400,000 ms, keeps the cast to int from overflowing; fractions of a
// millisecond are cut off.
int millisecondsUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 24LL * 3600 * 1000));
}

// A text a program sent, as a log line shows it: its first bytes, anything unprintable escaped.
std::string shown(std::string_view text, std::size_t keep = kLoggedText) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < keep; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The backslash is escaped too, so an escape in the log cannot be confused with the same
        // characters sent as text. A newline becomes \x0A and so cannot begin a log line of its
        // own.
        if (c < 0x20 || c >= 0x7F || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    // The limit counts bytes of the input, not of the result: 64 unprintable bytes give 256
    // characters before the dots.
    if (text.size() > keep)
        out += "...";
    return out;
}

// Local time by a strftime format. localtime_r fills a struct of the caller's own, which matters
// because several threads write log lines at once.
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
    // Compared part by part, so "a..b" is an ordinary name while "a/../b" is refused.
    for (const auto& part : fs::path(name))
        if (part == "..")
            return false;
    return true;
}

// A single path component of ASCII letters, digits, underscore, hyphen and dot (in the C locale).
// Refusing a leading dot rules out "." and ".." as well as hidden files, and a slash is not among
// the allowed characters: "report.v2" passes, "a/b" does not.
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
    // canonical() resolves links and needs the folder to exist, so the comparison below is between
    // real places and not between spellings.
    fs::path root = fs::canonical(folder, ec);
    if (ec) {
        error = "the folder " + folder + " is missing";
        return {};
    }
    // Resolves the links of the part that exists and accepts a missing rest. A file that does not
    // exist therefore passes here, and callers that need one test it with regularFile().
    fs::path file = fs::weakly_canonical(root / name, ec);
    if (ec) {
        error = "the file " + name + " is not there";
        return {};
    }
    // Compares whole path components, so /data/print2 does not count as inside /data/print.
    // Reaching the end of root means that all of root is a prefix of the file's path.
    auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (r != root.end()) {
        error = "the name " + name + " is not a file of the server's folder";
        return {};
    }
    return file.string();
}

// The stored documents' mail records: sizes, the most documents one message holds, and the
// flag of a record whose path is complete.
constexpr std::size_t kAdvancedMailHeaderSize = 544, kAdvancedMailRecordSize = 168;
// The body file's record is not counted in this, so a message brings at most 13 records, 2184
// bytes.
constexpr int kAdvancedMailAttachments = 12;
constexpr int kAdvancedMailPathComplete = 16;

// A record's little-endian 32-bit number and its text field (up to the first NUL).
int fieldInt(const std::string& image, std::size_t at) {
    // Goes from the highest byte down, so the first byte ends up lowest: 10 02 00 00 in hex gives
    // 0x210, which is 528. The caller must see to it that four bytes are there. A set top bit
    // gives a negative number.
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(image[at + static_cast<std::size_t>(i)]);
    return static_cast<int32_t>(v);
}

// Without a NUL, find() returns npos and the whole field is the text, so a completely filled field
// loses nothing.
std::string fieldText(const std::string& image, std::size_t at, std::size_t size) {
    std::string text = image.substr(at, size);
    return text.substr(0, text.find('\0'));
}

// Only the text is lowered, so the ending must be passed in lower case.
bool endsWithNoCase(const std::string& text, const std::string& end) {
    if (text.size() < end.size())
        return false;
    for (std::size_t i = 0; i < end.size(); ++i)
        if (text_lowerAscii(text[text.size() - end.size() + i]) != end[i])
            return false;
    return true;
}

// lstat does not follow a link in the last component, so a link is not a regular file here. Paths
// from insideFolder() already have their links resolved, so a name that is a link to a file within
// the folder still works.
bool regularFile(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The words of a script's argument line: blanks separate them, double quotes hold blanks in.
std::vector<std::string> argumentWords(const std::string& line) {
    // The line a "b c" "" gives three words: a, then b c, then an empty one. Quotes may open in
    // the middle of a word, there is no escape for a quote character, and an unclosed quote runs
    // to the end of the line.
    std::vector<std::string> out;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            // Marks a word as begun even if nothing stands between the quotes; without it an empty
            // argument would vanish and the later ones would move up.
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

// One connection from the password check to its end, used by a single worker thread. It borrows
// the descriptor and the Pending record; the worker closes and wipes them afterwards. Once lost_
// is set, sending and reading return false at once, so the exchanges simply run out without
// special handling for a broken connection.
class Conversation {
public:
    // The log-in lines are in (the accepting thread read them and waited out any refusals).
    Conversation(AppServer& server, AppServer::Pending& pending)
        : server_(server), settings_(server.settings()), fd_(pending.fd), peer_(pending.peer),
          address_(pending.address), pending_(pending), buffer_(pending.rest) {}

    ~Conversation() {
        if (unlogged_ > 0)
            log(std::to_string(unlogged_) + " more refused or unknown lines not logged");
    }

    void serve() {
        const std::string user = pending_.user;
        // A reference, so that the overwriting below reaches the bytes in the Pending record and
        // not a copy.
        std::string& password = pending_.password;
        // A carriage return inside a line is no part of a name or password the programs send.
        const char* unchecked = pending_.carriageReturn ? "a carriage return inside its lines"
                                : pending_.tooMany      ? "too many tries at once"
                                                        : nullptr;
        // With a reason in unchecked the password is not looked at, and the log-in is refused even
        // if it would have been right.
        bool accepted = !unchecked && appserver_checkLogin(settings_, user, password);
        // The reports account's module-search passwords open those searches only.
        std::string searchModule;
        // Tried only after the ordinary check failed. A non-empty searchModule is what later sends
        // this account to moduleSearch() instead of searchIndex().
        if (!accepted && !unchecked && user == settings_.reportsAccount) {
            searchModule = appserver_searchModule(settings_, password);
            accepted = !searchModule.empty();
        }
        // Not needed any more, so it is overwritten before the conversation goes on, which may
        // take a long time.
        password.assign(password.size(), '\0');
        if (!accepted) {
            // Tries refused without a check count as well, so sending too many at once raises the
            // account's count further.
            server_.loginRefused(user, address_);
            log("log-in refused for " + shown(user) + (unchecked ? std::string(": ") + unchecked : ""));
            send("Auth Failed\n");
            awaitBye(kByeAfterRefusalSeconds);
            return;
        }
        server_.loginAccepted(user);
        user_ = user;
        log("logged in as " + shown(user));
        send("Welcome " + user + "\n");
        // The account name alone picks the exchange, and the first match wins if settings give two
        // roles the same name. An account without a special role gets the command loop.
        if (user == settings_.convertAccount)
            convert();
        else if (user == settings_.infoAccount)
            info();
        else if (user == settings_.reportsAccount && !searchModule.empty())
            moduleSearch(searchModule);
        else if (user == settings_.reportsAccount)
            searchIndex();
        else if (!settings_.copyAccount.empty() && user == settings_.copyAccount)
            clientCopy();
        else
            commands();
    }

private:
    void log(const std::string& line) { server_.log("[" + peer_ + "] " + line); }
    // Refused or unknown input: a program that sends megabytes of it fills no disk.
    void logRefused(const std::string& line) {
        // The first 20 are written; later ones are only counted, and the destructor logs their
        // number.
        if (refusedLogged_ < kRefusedLinesLogged) {
            ++refusedLogged_;
            log(line);
        } else {
            ++unlogged_;
        }
    }

    // The whole text within the send time; false when the program does not take it (it
    // closed, or stopped reading) or the server is stopping. The conversation is lost then.
    bool send(std::string_view text) {
        if (lost_)
            return false;
        // One deadline for the whole text, so a program that takes a few bytes now and then cannot
        // stretch it.
        Clock::time_point deadline = Clock::now() + std::chrono::seconds(settings_.sendSeconds);
        std::size_t sent = 0;
        while (sent < text.size()) {
            // The socket is non-blocking, so a full buffer gives EAGAIN and the wait happens in
            // poll. MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE,
            // which would by default end the whole process.
            ssize_t n = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd fds[2] = {{fd_, POLLOUT, 0}, {g_stopPipe[0], POLLIN, 0}};
                int ready = poll(fds, 2, millisecondsUntil(deadline));
                if (ready < 0 && errno == EINTR)
                    continue;
                // Only ready == 0 is the program's slowness and gets a log line; a stop or a poll
                // failure ends the conversation silently.
                if (ready <= 0 || g_stopping || (fds[1].revents & POLLIN)) {
                    if (ready == 0)
                        log("the program took no answer within " + std::to_string(settings_.sendSeconds) +
                            " seconds");
                    lost_ = true;
                    return false;
                }
                // The socket is writable or has an error; the next ::send finds out which.
                continue;
            }
            if (n <= 0) {
                lost_ = true;
                return false;
            }
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    // One line from the program, its carriage returns dropped. False when the program closed
    // the connection, the whole line did not come within its time (counted from the moment it
    // is asked for: the idle time unless seconds are given), or the server is stopping.
    bool readLine(std::string& line, int seconds = 0) {
        line.clear();
        if (lost_)
            return false;
        // Kept in the object because receive() names the number of seconds in its log line.
        lineSeconds_ = seconds > 0 ? seconds : settings_.idleSeconds;
        Clock::time_point deadline = Clock::now() + std::chrono::seconds(lineSeconds_);
        while (true) {
            std::size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                // A newline beyond the limit still ends the line: the line is cut to 4096 bytes,
                // but everything up to the newline is removed, so its tail does not turn into the
                // next line.
                line = buffer_.substr(0, std::min(end, kMaxLine));
                buffer_.erase(0, end + 1);
                std::erase(line, '\r');
                return true;
            }
            // Done after the search for a newline. While a long line is coming in, the buffer
            // holds at most 4096 bytes plus one chunk of 1024, however much is sent.
            if (buffer_.size() > kMaxLine)
                buffer_.erase(kMaxLine); // a line that long keeps only its start
            if (!receive(deadline))
                return false;
        }
    }

    // Exactly size bytes from the program (a record it sends by its length), within the time
    // of a line.
    bool readBytes(std::size_t size, std::string& bytes) {
        bytes.clear();
        if (lost_)
            return false;
        Clock::time_point deadline = Clock::now() + std::chrono::seconds(settings_.idleSeconds);
        // What came beyond size stays in the buffer for the next read. Size 0, a message without
        // body and attachments, succeeds without waiting. The sizes asked for come from this
        // server's own constants and a checked count, so the buffer stays small.
        while (buffer_.size() < size)
            if (!receive(deadline))
                return false;
        bytes = buffer_.substr(0, size);
        buffer_.erase(0, size);
        return true;
    }

    // What the program sent next into the buffer; false when it closed, nothing came in time
    // or the server is stopping (the conversation is lost then).
    bool receive(Clock::time_point deadline) {
        while (true) {
            // A hang-up or socket error is reported by poll without being asked for, and recv then
            // tells what happened.
            pollfd fds[2] = {{fd_, POLLIN, 0}, {g_stopPipe[0], POLLIN, 0}};
            int ready = poll(fds, 2, millisecondsUntil(deadline));
            if (ready < 0 && errno == EINTR)
                continue;
            // A stop wins over data that arrived at the same moment.
            if (ready <= 0 || g_stopping || (fds[1].revents & POLLIN)) {
                if (ready == 0)
                    log("no whole line within " + std::to_string(lineSeconds_) + " seconds");
                lost_ = true;
                return false;
            }
            char chunk[1024];
            ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
            // Nothing to read after all: back to poll with the same deadline, so such wake-ups do
            // not lengthen the wait.
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (n <= 0) {
                lost_ = true;
                return false;
            }
            buffer_.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
    }

    // The programs end every conversation with "bye"; the connection closes after it.
    void awaitBye(int seconds = 0) {
        // Lines other than "bye" are read and ignored. Waiting for the program's last word matters
        // with TCP: closing while input lies unread can reset the connection and lose the end of
        // the answer.
        std::string line;
        while (readLine(line, seconds))
            if (line == "bye")
                return;
    }

    // The mail address, print and stored-document commands come back to the prompt, while
    // runscript, runCTSQL and postsimple end the conversation. A lost connection needs no test
    // after a command, because sending the next prompt fails.
    void commands() {
        std::string command;
        while (send(kCommandPrompt) && readLine(command)) {
            if (command == "bye")
                return;
            if (command == "setreturnemail") {
                std::string address;
                if (!send("Return address:\n") || !readLine(address))
                    return;
                // Exactly one address is accepted. It holds for the rest of this conversation and
                // becomes the reply address of its later mails; a refused one leaves the earlier
                // address in place.
                std::vector<std::string> one;
                if (mail_splitAddresses(address, one) && one.size() == 1) {
                    returnAddress_ = one[0];
                    // Sent without a newline; the prompt of the next round follows directly.
                    send("ok");
                } else {
                    logRefused("return address refused: " + shown(address));
                    send("no");
                }
            } else if (command == "printfile" || command == "printpdf") {
                print(command == "printpdf");
            } else if (command == "advancedEmail") {
                advancedEmail();
            } else if (command == "runscript") {
                runScript();
                return;
            } else if (command == "runCTSQL") {
                runCtSql();
                return;
            } else if (command == "postsimple") {
                postSimple();
                return;
            } else {
                logRefused("unknown command " + shown(command));
                send("Unknown Command\n");
            }
        }
    }

    // The common end of a request, for the log and the program alike. The log gets the text
    // escaped and cut to 512 bytes, the program gets it unchanged. Successes are always logged,
    // failures count toward the limit of logRefused().
    bool finish(bool ok, const std::string& what) {
        if (ok)
            log(shown(what, 512));
        else
            logRefused("failed: " + shown(what, 512));
        send(ok ? "OK " + what + "\n" : "Error: " + what + "\n");
        return ok;
    }

    // The PDF is written in a folder of the server's own made new beside the print file, where
    // nobody can have put a link, and renamed into place once whole.
    bool convertFile(const std::string& path, std::string& detail) {
        std::string pdf = path + ".PDF";
        std::string folder = fs::path(path).parent_path().string();
        std::string workFolder = folder + "/.qorpdf.XXXXXX";
        // mkdtemp replaces the six X in place and makes the folder for this user alone. As it lies
        // beside the print file, the later rename stays within one file system and swaps the PDF
        // in at once.
        if (!mkdtemp(workFolder.data())) {
            detail = "cannot write " + pdf;
            log("cannot make a work folder in " + folder + ": " + std::strerror(errno));
            return false;
        }
        std::string part = workFolder + "/" + fs::path(pdf).filename().string();
        PclConversion result;
        PclLimits limits;
        // Megabytes to bytes, 256 becoming 268,435,456; the cast comes before the shift so that it
        // does not overflow an int.
        limits.memoryBytes = static_cast<std::size_t>(settings_.conversionMemoryMb) << 20;
        limits.pages = settings_.pageLimit;
        std::string images = settings_.imageFolder.empty() ? folder : settings_.imageFolder;
        bool converted = false;
        {
            // One conversion at a time for the whole server. The braces release the lock before
            // the renaming and logging.
            std::lock_guard<std::mutex> one(server_.conversionLock());
            converted = pcl_convertToPdf(path, part, images, result, limits);
        }
        // Replaces a PDF of an earlier conversion; until this moment readers see the old one
        // whole.
        bool placed = converted && std::rename(part.c_str(), pdf.c_str()) == 0;
        // After a successful rename there is nothing left to remove. After a failure the partial
        // file has to go first, as rmdir takes only an empty folder.
        std::remove(part.c_str());
        rmdir(workFolder.c_str());
        if (!converted) {
            log("conversion of " + path + " stopped: " + result.error);
            detail = result.error;
            return false;
        }
        if (!placed) {
            detail = "cannot write " + pdf;
            return false;
        }
        std::string skipped;
        int total = 0;
        // Skipped escapes and missing images do not make a conversion fail; they appear only in
        // the log, such as " E1 x2 E2 x3" with a total of 5.
        for (const auto& [name, count] : result.skipped) {
            skipped += " " + name + " x" + std::to_string(count);
            total += count;
        }
        log("converted " + path + ": " + std::to_string(result.pages) + " pages, " + std::to_string(total) +
            " escapes skipped" + (skipped.empty() ? "" : ":" + skipped));
        for (const std::string& image : result.missingImages)
            log("image not found: " + shown(image));
        detail = std::to_string(result.pages) + " pages";
        return true;
    }

    void convert() {
        std::string name, module, error;
        // Both lines are read before anything is judged, so a refusal comes at the point of the
        // exchange where the program expects its answer.
        if (!send("File:\n") || !readLine(name) || !send("Module:\n") || !readLine(module))
            return;
        std::string path = insideFolder(settings_.printFolder, name, error);
        if (path.empty() || !regularFile(path)) {
            finish(false, path.empty() ? error : "the print file " + name + " is not there");
        } else {
            std::string detail;
            bool ok = convertFile(path, detail);
            // The name the PDF was written under, which a name through a link does not tell.
            std::error_code ec;
            // path is already a real path, so the print folder must be resolved too before the
            // relative name is taken. A PDF in a subfolder comes out as "sub/name.PDF".
            const fs::path written = fs::path(path + ".PDF").lexically_relative(fs::canonical(settings_.printFolder, ec));
            finish(ok, ok ? detail + " in " + written.string() : detail);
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
        // The printer line may hold a mail command instead. That is decided before the test for a
        // printer name, which allows no more than letters, digits, underscore, hyphen and dot.
        if (mail_isCommand(printer)) {
            mail(path, printer, pdfDocument);
            return;
        }
        if (!plainName(printer)) {
            finish(false, "the printer " + printer + " is not a printer name");
            return;
        }
        // 1 is the only result taken as success.
        bool ok = printer_sendRawFile(path.c_str(), printer.c_str()) == 1;
        finish(ok, (ok ? "printed " : "could not print ") + name + " on " + printer);
    }

    // Mails one print file as a single attachment. The steps run from parsing to sending, and each
    // failure ends with one finish() line, so the program gets exactly one answer per mail.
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
        // Empty unless setreturnemail was used in this conversation. The sender stays the
        // configured one in either case.
        message.replyTo = returnAddress_;
        message.subject = command.subject;
        // Without a name for the attachment the subject serves as one.
        std::string attachment = command.attachment.empty() ? command.subject : command.attachment;
        std::string file = path;
        std::string type;
        // The file is taken to be a PDF already and goes out unconverted; only the format "PDF"
        // converts a print file first, and formats not named here are mailed as plain text.
        if (pdfDocument || command.format == "MULTI") {
            type = "application/pdf";
        } else if (command.format == "PDF") {
            std::string detail;
            if (!convertFile(path, detail)) {
                finish(false, detail);
                return;
            }
            // The converted file stays beside the print file after the mail has gone.
            file = path + ".PDF";
            type = "application/pdf";
        } else {
            type = "text/plain";
        }
        MailAttachment one;
        one.type = type;
        std::string extension = one.type == "application/pdf" ? ".pdf" : ".txt";
        one.name = delivery_fileNamePart(attachment);
        // The length test comes first because size() - 4 would wrap for a shorter name. "bill"
        // becomes "bill.pdf", while "bill.pdf" stays as it is.
        if (one.name.size() < 4 || one.name.compare(one.name.size() - 4, 4, extension) != 0)
            one.name += extension;
        if (!file_readAll(file.c_str(), one.bytes)) {
            finish(false, "cannot read " + file);
            return;
        }
        message.body = "Attached: " + one.name;
        // one is moved from here on, so the body line is built before this and the answer below
        // reads the name out of the message.
        message.attachments.push_back(std::move(one));
        std::string error;
        bool ok = mail_send(settings_, message, error);
        finish(ok, ok ? "mailed " + message.attachments[0].name + " to " + command.address : error);
    }

    // The stored documents' mail: the module line, then the header's length and the header,
    // the records' length and the records (the body file's, then one per attachment), each
    // read by its length. The body file is a name of the print folder; a document must lie
    // inside the print folder or a module's folder.
    void advancedEmail() {
        std::string module, length, header, records, error;
        if (!send("Module:\n") || !readLine(module) || !send("Header length:\n") || !readLine(length))
            return;
        // Compared as text, so only the exact digits pass and no number from the program is ever
        // used as a length to read.
        if (length != std::to_string(kAdvancedMailHeaderSize)) {
            finish(false, "the header is " + std::to_string(kAdvancedMailHeaderSize) + " bytes, not " + shown(length));
            return;
        }
        if (!send("Header:\n") || !readBytes(kAdvancedMailHeaderSize, header) || !send("Record length:\n") ||
            !readLine(length))
            return;
        if (length != std::to_string(kAdvancedMailRecordSize)) {
            finish(false, "a record is " + std::to_string(kAdvancedMailRecordSize) + " bytes, not " + shown(length));
            return;
        }
        // The header's number at 408 tells whether the first record is the body file, the one at
        // 416 how many attachments follow it.
        const bool hasBody = fieldInt(header, 408) != 0;
        const int count = fieldInt(header, 416);
        // Must come before the size is worked out: a negative count would turn into an enormous
        // unsigned length.
        if (count < 0 || count > kAdvancedMailAttachments) {
            finish(false, "a message holds 0 to " + std::to_string(kAdvancedMailAttachments) + " attachments, not " +
                              std::to_string(count));
            return;
        }
        // Two attachments and a body make 3 records, 504 bytes.
        const std::size_t size = static_cast<std::size_t>(count + (hasBody ? 1 : 0)) * kAdvancedMailRecordSize;
        if (!send("Records:\n") || !readBytes(size, records))
            return;
        MailMessage message;
        const std::string subject = fieldText(header, 0, 81);
        const std::string sender = fieldText(header, 81, 81);
        const std::string recipient = fieldText(header, 162, 81);
        std::vector<std::string> replyTo;
        if (!mail_splitAddresses(recipient, message.to)) {
            finish(false, "the address " + shown(recipient) + " is not an e-mail address");
            return;
        }
        // An empty sender field is allowed and falls back to the conversation's return address; a
        // filled one must be exactly one address. It is used for replies only, the message's
        // sender being the configured one.
        if (!sender.empty() && (!mail_splitAddresses(sender, replyTo) || replyTo.size() != 1)) {
            finish(false, "the sender " + shown(sender) + " is not an e-mail address");
            return;
        }
        if (settings_.mailFrom.empty()) {
            finish(false, "no sender address is configured");
            return;
        }
        message.from = settings_.mailFrom;
        message.replyTo = replyTo.empty() ? returnAddress_ : replyTo[0];
        message.subject = subject;
        // All files are read before the mail is sent, so one that is refused or missing stops the
        // whole message rather than sending part of it.
        for (int n = 0; n < count + (hasBody ? 1 : 0); ++n) {
            const std::string record = records.substr(static_cast<std::size_t>(n) * kAdvancedMailRecordSize,
                                                      kAdvancedMailRecordSize);
            const int flags = fieldInt(record, 0);
            const std::string name = fieldText(record, 4, kAdvancedMailRecordSize - 4);
            // The record's own flag picks the check: a complete path may lie in the print folder
            // or a module's folder, a plain name is looked up in the print folder only.
            const std::string path = (flags & kAdvancedMailPathComplete) ? documentPath(name, error)
                                                                         : insideFolder(settings_.printFolder, name, error);
            std::string bytes;
            if (path.empty() || !regularFile(path) || !file_readAll(path.c_str(), bytes)) {
                finish(false, path.empty() ? error : "the file " + shown(name) + " is not there");
                return;
            }
            // The first record becomes the HTML text of the mail and is left out of the
            // attachments.
            if (hasBody && n == 0) {
                message.body = bytes;
                message.bodyType = "text/html";
                continue;
            }
            MailAttachment one;
            one.name = fs::path(path).filename().string();
            one.type = endsWithNoCase(one.name, ".pdf") ? "application/pdf" : "application/octet-stream";
            one.bytes = std::move(bytes);
            message.attachments.push_back(std::move(one));
        }
        log("advancedEmail " + shown(module) + ": " + std::to_string(message.attachments.size()) + " attachments");
        bool ok = mail_send(settings_, message, error);
        finish(ok, ok ? "mailed " + std::to_string(message.attachments.size()) + " attachments to " + recipient
                      : error);
    }

    // A complete path the programs sent for a document: inside the print folder or a module's
    // folder, its real place still there; empty (with the reason) when not.
    std::string documentPath(const std::string& path, std::string& error) {
        std::error_code ec;
        // An empty or relative path becomes an empty one, which matches no folder below and so
        // ends in the same refusal as a path outside them.
        const fs::path file = path.empty() || path[0] != '/' ? fs::path() : fs::weakly_canonical(path, ec);
        std::vector<std::string> roots = {settings_.printFolder};
        for (const auto& [module, folder] : settings_.moduleFolders)
            roots.push_back(folder);
        for (const std::string& root : roots) {
            const fs::path base = root.empty() || file.empty() ? fs::path() : fs::canonical(root, ec);
            // A folder that is not configured or does not exist is passed over; the others can
            // still match.
            if (base.empty() || ec)
                continue;
            auto [r, f] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
            // The second half asks for at least one component below the folder, so the folder
            // itself is not accepted as a document.
            if (r == base.end() && f != file.end())
                return file.string();
        }
        error = "the file " + shown(path) + " is not a file of the server's folders";
        return {};
    }

    // The program of the script folder by its plain name; empty when it is not one.
    std::string scriptPath(const std::string& name) {
        // Shared by runscript and postsimple. The name has to be one plain component, resolve to a
        // place inside the script folder, and be a regular file this process may execute. The
        // reason for a refusal is not passed on; callers answer with a text of their own.
        std::string error;
        std::string path = plainName(name) ? insideFolder(settings_.scriptFolder, name, error) : std::string();
        if (path.empty() || !regularFile(path) || access(path.c_str(), X_OK) != 0)
            return {};
        return path;
    }

    // The searches' statement in a spool file under the base path's tmpData, run over the data
    // files of the client's modules; a file anywhere else is refused.
    void runCtSql() {
        std::string client, relative, error;
        if (!send("Client:\n") || !readLine(client) || !send("File:\n") || !readLine(relative))
            return;
        const std::string prefix = "tmpData/";
        // rfind with position 0 only looks at the beginning, so it is a test for the prefix.
        // "tmpData/q1" gives "q1"; without the prefix the name stays empty, and plainName()
        // refuses it.
        const std::string name = relative.rfind(prefix, 0) == 0 ? relative.substr(prefix.size()) : std::string();
        std::string path = plainName(name) && !settings_.basePath.empty()
                               ? insideFolder(settings_.basePath + "/tmpData", name, error)
                               : std::string();
        std::string statement;
        // A statement over 65536 bytes is refused in the same words as a missing file.
        if (path.empty() || !regularFile(path) || !file_readAll(path.c_str(), statement) || statement.size() > 65536) {
            log("runCTSQL refused: " + shown(relative));
            send("Error: " + relative + " is not a statement of this server\nEND\n");
            awaitBye();
            return;
        }
        // Line ends a program leaves after the statement are not part of it.
        while (!statement.empty() && (statement.back() == '\n' || statement.back() == '\r'))
            statement.pop_back();
        CtSqlResult result = ctsql_run(statement, settings_.moduleFolders, client, settings_.sqlLimits);
        // The first line of a result is not counted as a row, which relies on a good result
        // holding at least one line.
        log("runCTSQL " + shown(statement, 512) +
            (result.ok ? ": " + std::to_string(result.lines.size() - 1) + " rows" : ": " + result.error));
        if (!result.ok) {
            send("Error: " + result.error + "\nEND\n");
            awaitBye();
            return;
        }
        // Joined into one text, so the whole answer shares a single send deadline. The last line
        // tells the outcome: "OK" here, "END" after an error.
        std::string reply;
        for (const std::string& line : result.lines)
            reply += line + "\n";
        if (send(reply + "OK\n"))
            awaitBye();
    }

    void runScript() {
        std::string name, arguments;
        if (!send("Script:\n") || !readLine(name) || !send("Arguments:\n") || !readLine(arguments))
            return;
        std::string path = scriptPath(name);
        if (path.empty()) {
            log("runscript refused: " + shown(name));
            send("QORSTATUS=ERROR Error: " + name + " is not a script of this server\n");
            awaitBye();
            return;
        }
        // The name can be logged as it is, since scriptPath() accepted it as a plain name; the
        // arguments can hold anything and go through shown().
        log("runscript " + name + " " + shown(arguments, 512));
        runProgram(name, path, argumentWords(arguments), "QORSTATUS=ERROR Error: ");
    }

    // A simple request: four lines, the second naming the program of the script folder that the
    // other three are handed to as its arguments.
    void postSimple() {
        // With the lines "a", "job", "b", "c" the program job runs with the arguments a, b and c.
        // Each line is one argument, blanks included, whereas runscript splits its line into
        // words.
        std::string lines[4];
        for (int i = 0; i < 4; ++i)
            if (!send("Line " + std::to_string(i + 1) + ":\n") || !readLine(lines[i]))
                return;
        std::string path = scriptPath(lines[1]);
        if (path.empty()) {
            log("postsimple refused: " + shown(lines[1]));
            send("Error: " + lines[1] + " is not a program of this server\n");
            awaitBye();
            return;
        }
        log("postsimple " + lines[1] + " " + shown(lines[0] + " " + lines[2] + " " + lines[3], 512));
        runProgram(lines[1], path, {lines[0], lines[2], lines[3]}, "Error: ");
    }

    // Runs the program with its arguments, passing its output lines on, then "OK" or a line of
    // the failure prefix.
    void runProgram(const std::string& name, const std::string& path, std::vector<std::string> words,
                    const std::string& failure) {
        // The pipe that carries the script's output back to this thread, read end first.
        int out[2];
        // The script reads an end of file at once instead of waiting for input or sharing the
        // server's own.
        int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
        // Close-on-exec matters because other workers start programs too: a write end inherited by
        // one of them would keep this pipe open after this script has ended.
        if (pipe2(out, O_CLOEXEC) != 0) {
            if (nothing >= 0)
                close(nothing);
            finish(false, "cannot start " + name);
            return;
        }
        // By convention the first argument is the program itself; the words from the client follow
        // it.
        std::vector<std::string> args = {path};
        for (std::string& word : words)
            args.push_back(std::move(word));
        std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "QORSERVERUSER=" + user_,
                                                "QORSCRIPTFOLDER=" + settings_.scriptFolder};
        SpawnOptions options;
        options.environment = &environment;
        // Output and error messages share one pipe, so the program receives both as a single
        // stream of lines.
        options.standardInput = nothing;
        options.standardOutput = out[1];
        options.standardError = out[1];
        // What the script starts ends with it when it runs past its time.
        options.ownProcessGroup = true;
        SpawnResult started = proc_spawn(path, args, options);
        // The server's copy of the write end must be closed, or reading would not reach an end
        // when the script finishes.
        close(out[1]);
        if (nothing >= 0)
            close(nothing);
        if (started.pid < 0) {
            close(out[0]);
            send(failure + "cannot start " + name + "\n");
            log(std::string("cannot start ") + path + ": " + std::strerror(started.error));
            awaitBye();
            return;
        }
        // The limit is for the whole run, however much the script writes in the meantime.
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(settings_.scriptSeconds);
        std::string pending;
        bool overdue = false;
        while (true) {
            pollfd fds[2] = {{out[0], POLLIN, 0}, {g_stopPipe[0], POLLIN, 0}};
            int ready = poll(fds, 2, millisecondsUntil(deadline));
            if (ready < 0 && errno == EINTR)
                continue;
            // Left without marking the script overdue; after a stop, g_stopping takes away its
            // remaining time below.
            if (ready < 0 || (fds[1].revents & POLLIN))
                break;
            if (ready == 0) {
                overdue = true;
                break;
            }
            // A hang-up may come with output still in the pipe. read() delivers that first and
            // returns 0 only when the pipe is empty.
            if (fds[0].revents & (POLLIN | POLLHUP)) {
                char chunk[1024];
                ssize_t n = read(out[0], chunk, sizeof chunk);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                pending.append(chunk, static_cast<std::size_t>(n));
                std::size_t end;
                // Complete lines go out as soon as they arrive, so the program can follow the
                // script; an unfinished one waits in pending for its newline.
                while ((end = pending.find('\n')) != std::string::npos) {
                    send(pending.substr(0, end + 1));
                    pending.erase(0, end + 1);
                }
                // Output without a newline is passed on in pieces with one added, which keeps
                // pending from growing without bound.
                if (pending.size() > kMaxLine) {
                    send(pending + "\n");
                    pending.clear();
                }
                if (lost_)
                    break; // the program is gone: the script ends with its conversation
            }
        }
        close(out[0]);
        // The last line may lack its newline; it gets one so that the closing status stands on a
        // line of its own.
        if (!pending.empty())
            send(pending + "\n");
        // The script may have closed its output and gone on: it still gets only its time.
        int status = 0;
        // No time is left when the script is overdue, the program is gone or the server stops.
        // Otherwise the script keeps what remains of its own limit.
        int left = overdue || lost_ || g_stopping ? 0 : millisecondsUntil(deadline);
        // A script that did not end by itself counts as overdue only if time was the reason, not a
        // lost connection or a stop.
        if (!proc_waitWithin(started.pid, left, &status, kScriptGraceMs) && !lost_ && !g_stopping)
            overdue = true;
        // As shells report it: a script ended by signal 9 gives 137.
        int code =
            WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        if (overdue) {
            log("script " + name + " ran past its " + std::to_string(settings_.scriptSeconds) +
                " seconds and was ended");
            send(failure + name + " ran past its time limit of " +
                 std::to_string(settings_.scriptSeconds) + " seconds and was ended\n");
            awaitBye();
            return;
        }
        log("script " + name + " ended with status " + std::to_string(code));
        if (code == 0)
            send("OK\n");
        else
            send(failure + name + " ended with status " + std::to_string(code) + "\n");
        awaitBye();
    }

    // Answers at once with key and value lines and a closing END; nothing is asked of the program
    // but its "bye".
    void info() {
        std::string text = "# " + std::string("QOR application server") + "\n";
        text += "Lumden Version:3\n";
        text += "Server Version=" + settings_.serverVersion + "\n";
        // Folders that are not configured are left out rather than sent with an empty value.
        if (!settings_.basePath.empty())
            text += "basepath=" + settings_.basePath + "\n";
        if (!settings_.scriptFolder.empty())
            text += "scriptpath=" + settings_.scriptFolder + "\n";
        // Two digits each for month, day and year: 7 March 2024 is 030724.
        text += "Server Date=" + now("%m%d%y") + "\n";
        text += "Server Time=" + now("%H:%M:%S") + "\n";
        for (const auto& [key, value] : settings_.infoLines)
            text += key + "=" + value + "\n";
        text += "END\n";
        send(text);
        awaitBye();
    }

    void searchIndex() {
        std::string module, index, key, count, error;
        // One prompt covers four lines, which the program sends one after the other: module,
        // index, key and count.
        if (!send("Search:\n") || !readLine(module) || !readLine(index) || !readLine(key) || !readLine(count))
            return;
        auto folder = settings_.moduleFolders.find(module);
        // The module must be a configured one and the index a plain name inside its folder; both
        // failures leave the path empty and share the refusal below.
        std::string path = folder == settings_.moduleFolders.end() || !plainName(index)
                               ? std::string()
                               : insideFolder(folder->second, index, error);
        if (path.empty() || !regularFile(path)) {
            log("search index refused: " + shown(module) + " " + shown(index));
            send("Error: the index " + index + " of " + module + " is not there\nEND[QOR]\n");
            awaitBye();
            return;
        }
        // A value made only of the field flags (0x01, 0x02, 0x10) says how to search; any other
        // is a count of keys along the prefix.
        const int value = std::atoi(count.c_str());
        // "18" is 0x12, flags alone: a prefix search in upper case. "20" is 0x14, which has
        // another bit set, and so asks for 20 keys. "0" counts as flags too and means a pattern
        // search. The numbers 1 to 3 and 16 to 19 can therefore not be used as counts.
        const bool flagged = !count.empty() && count.find_first_not_of("0123456789") == std::string::npos &&
                             (value & ~0x13) == 0;
        const bool prefixWalk = !flagged || (value & 0x02);
        const bool upperCase = flagged && (value & 0x10);
        int limit = flagged ? kMaxSearchAnswers : value;
        // Zero, negative and too large counts all become 600.
        if (limit <= 0 || limit > kMaxSearchAnswers)
            limit = kMaxSearchAnswers;
        auto upper = [](std::string text) {
            for (char& c : text)
                c = text_upperAscii(c);
            return text;
        };
        // The keys are compared in the same case further down; both sides have to be treated alike
        // for a match.
        const std::string wanted = upperCase ? upper(key) : key;
        std::string answer;
        // Every search uses the same file number and starts and closes the index library for
        // itself, so two at once would get in each other's way. moduleSearch() takes the same
        // lock.
        std::unique_lock<std::mutex> kit(server_.kitLock());
        int started = INTISAM(12, 12, 4);
        constexpr int kIndexNumber = 1;
        long length = 0;
        // Whichever branch is taken, a file that was opened is closed again before the library is.
        if (OPNFIL(kIndexNumber, path.c_str(), ISAM_SHARED) != 0) {
            answer = "Error: the index " + index + " cannot be opened\n";
        } else if (length = GETFIL(kIndexNumber, 0); length <= 0 || length > static_cast<long>(kMaxLine)) {
            // No key of the suite is that long: the file's word is not taken for an allocation.
            log("search index " + path + " claims a key length of " + std::to_string(length));
            answer = "Error: the index " + index + " cannot be read\n";
            CLSFIL(kIndexNumber, 0);
        } else {
            // The search key is filled with blanks to the full key length, as "AB" becomes "AB   "
            // for a length of 5; a longer text is cut to fit.
            std::string target(static_cast<std::size_t>(std::max(length, 1L)), ' ');
            std::copy_n(wanted.begin(), std::min(wanted.size(), target.size()), target.begin());
            std::string found(target.size(), '\0');
            int n = 0;
            // A pattern can match anywhere in the order of keys, so that search has to look at all
            // of them from the first on.
            const bool fromStart = key.empty() || !prefixWalk;
            // Address 0 marks the end of the index. n counts answers and not keys read, so the
            // limit applies to matches, and a key skipped by continue still moves on to the next
            // one.
            for (long address = fromStart ? FRSKEY(kIndexNumber, found.data())
                                          : GTEKEY(kIndexNumber, target.data(), found.data());
                 address != 0 && n < limit; address = NXTKEY(kIndexNumber, found.data())) {
                std::string shown = found.substr(0, static_cast<std::size_t>(length));
                shown = std::string(shown.c_str());
                const std::string compared = upperCase ? upper(shown) : shown;
                if (prefixWalk) {
                    // Keys come in order, so the first one without the prefix ends the walk: for
                    // "AB", ABBEY and ABLE are taken and ACE stops it.
                    if (compared.compare(0, wanted.size(), wanted) != 0)
                        break;
                } else if (!wanted.empty() && text_findPattern(wanted.c_str(), compared.c_str(), 1) == 0) {
                    continue;
                }
                // The filling blanks go only after the comparison, so a search text that ends in a
                // blank can still match.
                while (!shown.empty() && shown.back() == ' ')
                    shown.pop_back();
                answer += std::to_string(address) + "\t" + shown + "\n";
                ++n;
            }
            CLSFIL(kIndexNumber, 0);
        }
        // Closed only when INTISAM reported success for this search.
        if (started == 0)
            CLISAM();
        // Released before the answer is sent, so a program slow to read does not keep the other
        // searches waiting.
        kit.unlock();
        send(answer + "END[QOR]\n");
        log("search index " + module + " " + index);
        awaitBye();
    }

    // The search dialog's exchange: the client, for items the hide-zero value, then one text per
    // search field of the client's definition; the answer is the count and the addresses, or
    // "ERROR".
    void moduleSearch(const std::string& module) {
        // The module comes from the password used at log-in, not from the program; any module
        // other than "ar" and "ap" searches items.
        const int kind = module == "ar" ? GenericSearchCustomers : module == "ap" ? GenericSearchVendors
                                                                                 : GenericSearchItems;
        ModuleSearchRequest request;
        request.kind = kind;
        std::string hideZero;
        if (!send("Client:\n") || !readLine(request.client))
            return;
        if (kind == GenericSearchItems && (!send("Hide zero:\n") || !readLine(hideZero)))
            return;
        request.hideZero = hideZero == "1" ? 1 : 0;
        auto folder = settings_.moduleFolders.find(module);
        // An unknown client or module is not refused yet. The exchange goes on with empty values
        // to its usual end, and the program gets "ERROR" where it expects the count.
        const bool known = folder != settings_.moduleFolders.end() && clientNumber(request.client);
        if (known)
            request.folder = folder->second;
        const int count = modulesearch_textCount(kind, request.folder, known ? request.client : "");
        if (!send("Search:\n"))
            return;
        // The number of texts follows from the client's definition, so both sides must agree on it
        // without its being sent.
        for (int i = 0; i < count; ++i) {
            std::string text;
            if (!readLine(text))
                return;
            request.texts.push_back(text);
        }
        std::vector<long> addresses;
        bool found = false;
        // The braces end the lock before the answer is sent, as in searchIndex().
        if (known) {
            std::unique_lock<std::mutex> kit(server_.kitLock());
            const int started = INTISAM(12, 12, 4);
            found = modulesearch_run(request, addresses);
            if (started == 0)
                CLISAM();
        }
        if (!found) {
            log("module search of " + module + " client " + shown(request.client) + ": a file cannot be opened");
            send("ERROR\n");
        } else {
            std::string answer = std::to_string(addresses.size()) + "\n";
            for (long address : addresses)
                answer += std::to_string(address) + "\n";
            send(answer);
            log("module search of " + module + " client " + request.client + ": " +
                std::to_string(addresses.size()) + " found");
        }
        awaitBye();
    }

    void clientCopy() {
        std::string module, client, backup, style, path, error;
        if (!send("Module:\n") || !readLine(module) || !send("Client:\n") || !readLine(client) ||
            !send("Backup client:\n") || !readLine(backup) || !send("Style:\n") || !readLine(style))
            return;
        // The path is asked for in style "C" alone; in the other styles the target follows from
        // the settings.
        if (style == "C" && (!send("Path:\n") || !readLine(path)))
            return;
        // Success and failure both report inside, and "END" follows in either case, so the program
        // reads until that line.
        copyClient(module, client, backup, style, path);
        send("END\n");
        awaitBye();
    }

    // Exactly two digits: "07" passes, "7" does not. The text becomes the ending of file names, so
    // this also keeps dots and slashes out of them.
    static bool clientNumber(const std::string& text) {
        return text.size() == 2 && std::isdigit(static_cast<unsigned char>(text[0])) &&
               std::isdigit(static_cast<unsigned char>(text[1]));
    }

    // Copies the files of one client, those ending in a dot and its number, and stops at the first
    // failure. Style "L" copies within the data folder under the backup number, "B" into the
    // module's folder under the backup folder with the number unchanged, "C" into a given path
    // there under the backup number.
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
            // In this style source and copy share a folder, so the same number would mean
            // replacing each file by itself.
            if (backup == client) {
                finishCopy("Error: the backup client is the client itself");
                return;
            }
            target = folder->second;
        } else if (style == "B") {
            // The backup folder must exist, but the module's folder in it need not; it is created
            // further down.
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
            // Both paths have their links resolved before the comparison. The backup folder itself
            // is allowed as the target.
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
        // In style "L" the copies appear in the folder being walked. They end in another number,
        // so they are not picked up again.
        for (const auto& entry : fs::directory_iterator(folder->second, ec)) {
            // is_regular_file follows links, hence the separate test that leaves links out.
            if (!entry.is_regular_file(ec) || entry.is_symlink(ec))
                continue;
            std::string name = entry.path().filename().string();
            std::string suffix = "." + client;
            // At least one character must stand before the ending, so a file named just ".07" is
            // not taken.
            if (name.size() <= suffix.size() ||
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            // With client 07 and backup 12, "cust.07" becomes "cust.12".
            std::string copyName = name.substr(0, name.size() - suffix.size()) + "." + extension;
            // Files copied before the failing one stay in place.
            if (!copyFile(entry.path().string(), target.string(), copyName)) {
                finishCopy("Error: cannot copy " + name);
                return;
            }
            ++copied;
            // A line per file keeps the program informed during a long copy.
            send("Copied " + name + "\n");
        }
        // A data folder that cannot be opened gives an empty walk, so the error shows only here.
        if (ec) {
            finishCopy("Error: cannot read the data folder of " + module);
            return;
        }
        log("client copy " + module + " " + client + " to " + backup + " (" + style +
            "): " + std::to_string(copied) + " files");
        send("Copied " + std::to_string(copied) + " files\n");
    }

    // A copy made new under a name of its own in the folder (never through a link someone put
    // there), given the mode a data file has, and renamed into place once whole.
    bool copyFile(const std::string& source, const std::string& folder, const std::string& name) {
        int in = open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (in < 0)
            return false;
        // Hidden and in the target folder itself, so the rename at the end stays within one file
        // system.
        std::string part = folder + "/." + name + ".XXXXXX";
        int out = mkostemp(part.data(), O_CLOEXEC);
        if (out < 0) {
            close(in);
            return false;
        }
        // mkostemp makes the file readable by its owner only. With a mask of 022 this gives it
        // 0644, as an ordinarily created file would have.
        bool ok = fchmod(out, 0666 & ~server_.umask()) == 0;
        char chunk[65536];
        while (ok) {
            ssize_t n = read(in, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // 0 is the end of the file, a negative result a read error.
                ok = n == 0;
                break;
            }
            // write may take less than it is given, so the rest of the chunk is offered again.
            for (ssize_t done = 0; ok && done < n;) {
                ssize_t w = write(out, chunk + done, static_cast<std::size_t>(n - done));
                if (w < 0 && errno == EINTR)
                    continue;
                // A write that takes nothing counts as a failure, so the loop cannot go round
                // forever.
                ok = w > 0;
                done += w > 0 ? w : 0;
            }
        }
        // Before the rename, so that after a crash the final name does not stand for contents that
        // had not reached the disk.
        ok = ok && fsync(out) == 0;
        close(in);
        // close stands first so that it runs even after an earlier failure, and its own error
        // counts as well.
        ok = close(out) == 0 && ok;
        // Replaces an older copy of the same name in one step.
        ok = ok && std::rename(part.c_str(), (folder + "/" + name).c_str()) == 0;
        if (!ok)
            unlink(part.c_str());
        return ok;
    }

    // Unlike finish(), adds no word of its own: the caller's line already begins with "Error:",
    // and clientCopy() sends the closing line.
    void finishCopy(const std::string& line) {
        log("client copy: " + line);
        send(line + "\n");
    }

    AppServer& server_;
    const AppServerSettings& settings_;
    // Borrowed: AppServer::work() closes it after the conversation.
    int fd_;
    std::string peer_;
    std::string address_;
    AppServer::Pending& pending_;
    int lineSeconds_ = 0;
    int refusedLogged_ = 0;
    long long unlogged_ = 0;
    // Once true it stays true; no code here sets it back.
    bool lost_ = false;
    // Bytes received and not yet used, beginning with what followed the password line. Lines and
    // counted records are both taken from it, so a program may send ahead.
    std::string buffer_;
    std::string user_;
    std::string returnAddress_;
};

} // namespace

// The mask is 0 between the two calls for the whole process, so the object should be made before
// threads that create files are running.
AppServer::AppServer(const AppServerSettings& settings) : settings_(settings) {
    // Read once here: the mask is the process's and asking for it changes it for a moment.
    umask_ = ::umask(0);
    ::umask(umask_);
}

AppServer::~AppServer() {
    if (listener_ >= 0)
        close(listener_);
    // listener_ keeps its number after the close, so the socket's file is removed only if a
    // listener had been made.
    if (!settings_.socketPath.empty() && listener_ >= 0)
        unlink(settings_.socketPath.c_str());
    if (log_ && log_ != stderr)
        std::fclose(log_);
}

// Limited to setting a flag and calling write, both allowed in a signal handler.
void AppServer::stop() {
    g_stopping = 1;
    // Before listen() there is no pipe yet and only the flag is set.
    if (g_stopPipe[1] >= 0) {
        char byte = 1;
        // The byte is never read, so the pipe stays readable and wakes the accepting thread and
        // every worker that polls it. The pipe is non-blocking, so repeated stops cannot hold up
        // the handler.
        ssize_t ignored = write(g_stopPipe[1], &byte, 1);
        (void)ignored;
    }
}

void AppServer::log(const std::string& line) {
    // Workers and the accepting thread share the file and its byte count; the lock also keeps
    // lines whole.
    std::lock_guard<std::mutex> one(logLock_);
    if (!log_)
        return;
    const std::string text = now("%Y-%m-%d %H:%M:%S") + " " + line + "\n";
    // Checked before writing, so the line that would pass the limit opens the new file. With 100
    // kilobytes the limit is 102,400 bytes. Output to stderr is not rotated.
    if (log_ != stderr && logBytes_ + static_cast<long long>(text.size()) > 1024LL * settings_.logKilobytes)
        rotateLog();
    // rotateLog() leaves no log when the new file cannot be opened; lines are then dropped and the
    // server goes on.
    if (!log_)
        return;
    std::fwrite(text.data(), 1, text.size(), log_);
    // Flushed line by line, so that the log is complete up to the last line even if the process
    // dies.
    std::fflush(log_);
    logBytes_ += static_cast<long long>(text.size());
}

// Once: the log before is kept as "<log>.1" (replacing the one before it), so the log holds
// at most twice its bound on the disk.
void AppServer::rotateLog() {
    // Runs with logLock_ held by log(), so it must not log anything itself.
    std::fclose(log_);
    log_ = nullptr;
    logBytes_ = 0;
    const std::string before = settings_.logFile + ".1";
    std::rename(settings_.logFile.c_str(), before.c_str());
    int fd = open(settings_.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    log_ = fd >= 0 ? fdopen(fd, "a") : nullptr;
    if (!log_ && fd >= 0)
        close(fd);
}

// Opens the log first, then the stop pipe, then the listening socket, so that later steps can log.
// Returns false with a reason at the first failure; run() relies on all three being there.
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
        struct stat st {};
        // The log is appended to, so what it already holds counts toward its limit.
        logBytes_ = fstat(fd, &st) == 0 ? static_cast<long long>(st.st_size) : 0;
    }
    // The pipe belongs to the process and is made only once. Non-blocking matters for stop(),
    // close-on-exec keeps it out of started scripts.
    if (g_stopPipe[0] < 0 && pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = "cannot make the stop pipe";
        return false;
    }
    if (!settings_.socketPath.empty()) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The terminating NUL needs a byte too, so a name as long as the field does not fit.
        if (settings_.socketPath.size() >= sizeof address.sun_path) {
            error = "the socket name is too long";
            return false;
        }
        std::strcpy(address.sun_path, settings_.socketPath.c_str());
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // A socket file left by an earlier run would make bind fail although nobody listens on it
        // any more.
        unlink(settings_.socketPath.c_str());
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, SOMAXCONN) != 0) {
            error = "cannot listen on " + settings_.socketPath + ": " + std::strerror(errno);
            return false;
        }
        log("listening on " + settings_.socketPath);
        return true;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(settings_.port));
    // Takes numbers only; host names are not looked up.
    if (inet_pton(AF_INET, settings_.address.c_str(), &address.sin_addr) != 1) {
        error = "the address " + settings_.address + " is not a dotted IPv4 address";
        return false;
    }
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    if (listener_ >= 0)
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, SOMAXCONN) != 0) {
        error = "cannot listen on " + settings_.address + ":" + std::to_string(settings_.port) + ": " +
                std::strerror(errno);
        return false;
    }
    // With port 0 the system picks one, so the actual port is read back for port_ and the log.
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    log("listening on " + settings_.address + ":" + std::to_string(port_));
    return true;
}

namespace {

// Every loopback address is one peer, and so is the local socket: anyone on this machine can
// bind any 127.x.y.z.
std::string peerOf(const std::string& address) {
    return address == "local" || address.rfind("127.", 0) == 0 ? "loopback" : address;
}

// The pace of an account's log-ins after count refusals.
std::chrono::milliseconds stepAfter(int count) {
    // Four refusals cost nothing, 5 give 1 second, 7 give 4, and from 9 on it is the cap of 16.
    // The shift is limited to 8 so that a large count cannot overflow it.
    const int beyond = count - kQuickRefusals;
    if (beyond < 0)
        return {};
    return std::min<std::chrono::milliseconds>(kFirstLoginDelay * (1 << std::min(beyond, 8)), kLongestLoginDelay);
}

} // namespace

// Sets the wait for one log-in, or returns false when the account has too many tries booked
// already. A true answer reserves a turn, so it is called once per log-in, by the accepting
// thread; the lock is for the workers, which record refusals meanwhile.
bool AppServer::loginWait(const std::string& account, const std::string& address, std::chrono::milliseconds& wait) {
    std::lock_guard<std::mutex> one(refusalLock_);
    const Clock::time_point now = Clock::now();
    // Looks a key up without creating it and drops an entry whose time is over, so that it counts
    // as never refused.
    auto recent = [now](std::map<std::string, Refusals>& refusals, const std::string& key) -> Refusals* {
        auto found = refusals.find(key);
        if (found == refusals.end())
            return nullptr;
        if (now - found->second.last > kRefusalMemory) {
            refusals.erase(found);
            return nullptr;
        }
        return &found->second;
    };
    wait = {};
    // A fixed amount that does not grow with the count. It is combined with the account's wait by
    // taking the longer, not the sum.
    if (Refusals* peer = recent(peerRefusals_, peerOf(address)); peer && peer->count >= kQuickRefusals)
        wait = kPeerLoginDelay;
    if (Refusals* refused = recent(accountRefusals_, account)) {
        const std::chrono::milliseconds step = stepAfter(refused->count);
        if (step.count() > 0) {
            // Each try a step after the one before it, however many come at once.
            const Clock::time_point turn = std::max(now, refused->turn) + step;
            if (turn - now > kLongestLoginDelay) {
                // The wait is 0 and the booked turn stays as it was: the try goes straight to a
                // worker, which refuses it without a check, and does not delay later ones.
                wait = {};
                return false;
            }
            refused->turn = turn;
            // Rounded up, so the wait does not end just before the turn.
            wait = std::max(wait, std::chrono::ceil<std::chrono::milliseconds>(turn - now));
        }
    }
    return true;
}

// Finds or makes the entry for a key; the caller must hold refusalLock_. The reference stays valid
// when other entries are added, as a std::map does not move its elements.
AppServer::Refusals& AppServer::remember(std::map<std::string, Refusals>& refusals, const std::string& key) {
    const Clock::time_point now = Clock::now();
    // Only a new key in a full map needs room. Outdated entries go first, and if that frees
    // nothing, the one refused longest ago, so the map stays at 10,000 entries at most.
    if (refusals.size() >= kRememberedAddresses && !refusals.count(key)) {
        std::erase_if(refusals, [now](const auto& entry) { return now - entry.second.last > kRefusalMemory; });
        if (refusals.size() >= kRememberedAddresses) {
            auto oldest =
                std::min_element(refusals.begin(), refusals.end(),
                                 [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
            refusals.erase(oldest);
        }
    }
    Refusals& r = refusals[key];
    // An outdated entry begins again from nothing, its booked turn included.
    if (now - r.last > kRefusalMemory)
        r = Refusals{};
    return r;
}

void AppServer::loginRefused(const std::string& account, const std::string& address) {
    std::lock_guard<std::mutex> one(refusalLock_);
    // One refusal counts twice: against the account, wherever the tries come from, and against the
    // peer, whatever accounts it names.
    for (Refusals* r : {&remember(accountRefusals_, account), &remember(peerRefusals_, peerOf(address))}) {
        ++r->count;
        r->last = Clock::now();
    }
}

void AppServer::loginAccepted(const std::string& account) {
    std::lock_guard<std::mutex> one(refusalLock_);
    // The peer's count stays: one good log-in does not clear the wrong ones made from the same
    // place.
    accountRefusals_.erase(account);
}

// The life of one worker: take a connection from the queue, hold its whole conversation, close it,
// and begin again until run() sets ending_.
void AppServer::work() {
    while (true) {
        Pending next;
        {
            std::unique_lock<std::mutex> one(queueLock_);
            queued_.wait(one, [this] { return ending_ || !queue_.empty(); });
            // Tested before the queue, so connections still queued at a stop are not started;
            // run() closes them.
            if (ending_)
                return;
            // Moved out under the lock; the conversation itself runs without it, so others can
            // queue and take connections meanwhile.
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        // Nothing a conversation meets ends the server for the others.
        try {
            // The temporary object is gone at the end of this statement, even after an exception,
            // while next, which it refers to, still exists.
            Conversation(*this, next).serve();
        } catch (const std::exception& e) {
            log("[" + next.peer + "] conversation ended by an internal error: " + e.what());
        } catch (...) {
            log("[" + next.peer + "] conversation ended by an internal error");
        }
        // Done here as well because an exception may come before serve() has overwritten it.
        text_wipe(next.password);
        // The one place where a connection handed to a worker is closed, whichever way the
        // conversation ended.
        close(next.fd);
    }
}

namespace {

// A connection before its log-in lines are in, or waiting out its refusals: held by the
// accepting thread, so that silent or slow programs hold no worker.
struct Greeting {
    AppServer::Pending pending;
    // Passes through in this order. In Waiting the log-in lines are complete and only time has to
    // pass.
    enum { User, Password, Waiting } stage = User;
    std::string buffer;
    // The time limit for the line in the first two stages, the moment of handing over in the last.
    Clock::time_point deadline;
};

// A prompt into a fresh connection's empty buffer; false when it does not go whole.
bool sendPrompt(int fd, std::string_view text) {
    // A short prompt fits into the empty buffer of a new connection, so anything less than a whole
    // send is treated as a broken one. Waiting is not possible here, as this thread looks after
    // all the others too.
    ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return n == static_cast<ssize_t>(text.size());
}

} // namespace

void AppServer::run() {
    std::vector<std::thread> workers;
    for (int i = 0; i < settings_.workers; ++i)
        workers.emplace_back([this] { work(); });
    // Waiting connections cost a descriptor each, no worker: past this many one is refused at
    // once, so that silent ones cannot make honest log-ins wait behind them.
    const std::size_t waitingAtMost = 8 * static_cast<std::size_t>(settings_.workers);
    std::vector<Greeting> greetings;
    std::vector<pollfd> fds;
    // From here on the descriptor and the password belong to the worker's side, so the greeting
    // must be given up without closing anything.
    auto hand = [this](Pending&& pending) {
        {
            std::lock_guard<std::mutex> one(queueLock_);
            queue_.push_back(std::move(pending));
        }
        queued_.notify_one();
    };
    auto drop = [this](Greeting& g, const std::string& why) {
        if (!why.empty())
            log("[" + g.pending.peer + "] " + why);
        text_wipe(g.pending.password);
        close(g.pending.fd);
    };
    // What came in on a greeting connection, its deadlines; false once it left the greetings.
    auto advance = [&](Greeting& g, short events, Clock::time_point now) {
        // Nothing is read in this stage. What the program sends meanwhile stays in the socket for
        // the conversation to read.
        if (g.stage == Greeting::Waiting) {
            if (now < g.deadline)
                return true;
            hand(std::move(g.pending));
            return false;
        }
        if (events & (POLLIN | POLLHUP | POLLERR)) {
            char chunk[1024];
            ssize_t n = recv(g.pending.fd, chunk, sizeof chunk, MSG_DONTWAIT);
            // A program that leaves before its log-in is complete is dropped without a log line.
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
                drop(g, "");
                return false;
            }
            if (n > 0)
                g.buffer.append(chunk, static_cast<std::size_t>(n));
        }
        // A loop because name and password may arrive in one piece; both are then taken without
        // another poll.
        while (g.stage != Greeting::Waiting) {
            const std::size_t end = g.buffer.find('\n');
            if (end == std::string::npos) {
                if (g.buffer.size() > kMaxLine)
                    g.buffer.erase(kMaxLine); // a line that long keeps only its start
                break;
            }
            std::string line = g.buffer.substr(0, std::min(end, kMaxLine));
            g.buffer.erase(0, end + 1);
            // Only the one at the end is part of the line ending. One further inside sets a mark
            // that makes serve() refuse the log-in unchecked.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.find('\r') != std::string::npos)
                g.pending.carriageReturn = true;
            if (g.stage == Greeting::User) {
                g.pending.user = std::move(line);
                if (!sendPrompt(g.pending.fd, kPasswordPrompt)) {
                    drop(g, "");
                    return false;
                }
                g.stage = Greeting::Password;
                // The password gets a time of its own, counted from its prompt, instead of the
                // rest of the first line's.
                g.deadline = now + std::chrono::seconds(settings_.idleSeconds);
                continue;
            }
            g.pending.password = std::move(line);
            text_wipe(line);
            // What the program sent after its password opens the conversation's own buffer, so
            // nothing sent ahead is lost.
            g.pending.rest = std::move(g.buffer);
            std::chrono::milliseconds wait{};
            g.pending.tooMany = !loginWait(g.pending.user, g.pending.address, wait);
            g.stage = Greeting::Waiting;
            g.deadline = now + wait;
            // Without a wait it goes to the workers at once. This is also the way of a try marked
            // tooMany, whose wait is 0.
            if (wait.count() == 0) {
                hand(std::move(g.pending));
                return false;
            }
            log("[" + g.pending.peer + "] log-in of " + shown(g.pending.user) + " waits " +
                std::to_string(wait.count()) + " ms after refusals");
            return true;
        }
        // Reached while a line is still incomplete. Single bytes do not move the deadline, so a
        // program that trickles them runs out of time all the same.
        if (now >= g.deadline) {
            drop(g, "no whole line within " +
                        std::to_string(g.stage == Greeting::User ? settings_.firstLineSeconds : settings_.idleSeconds) +
                        " seconds");
            return false;
        }
        return true;
    };
    while (!g_stopping) {
        // Rebuilt in each round: the listener at 0, the stop pipe at 1, and greeting i at i + 2,
        // an order the handling below depends on.
        fds.assign({{listener_, POLLIN, 0}, {g_stopPipe[0], POLLIN, 0}});
        Clock::time_point soonest = Clock::time_point::max();
        for (const Greeting& g : greetings) {
            // A waiting connection is not watched for input, since unread data would make poll
            // return at once round after round.
            fds.push_back({g.pending.fd, static_cast<short>(g.stage == Greeting::Waiting ? 0 : POLLIN), 0});
            soonest = std::min(soonest, g.deadline);
        }
        // Sleeps until the nearest deadline, or without limit when nobody is logging in.
        int ready = poll(fds.data(), fds.size(), soonest == Clock::time_point::max() ? -1 : millisecondsUntil(soonest));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (fds[1].revents & POLLIN))
            break;
        const Clock::time_point now = Clock::now();
        // Closes the gaps in place and keeps the order: when B of A, B, C leaves, C moves to its
        // index. The comparison with i avoids moving an element onto itself. New connections are
        // added only afterwards, so the indexes still match fds.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < greetings.size(); ++i)
            if (advance(greetings[i], fds[i + 2].revents, now) && kept++ != i)
                greetings[kept - 1] = std::move(greetings[i]);
        // Cuts off emptied entries; their descriptors have been handed over or closed already.
        greetings.resize(kept);
        if (!(fds[0].revents & POLLIN))
            continue;
        // One connection is accepted per round; if more are pending, the next poll reports the
        // listener again.
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        // Non-blocking, which the conversation's sending and reading need in order to keep their
        // deadlines with poll.
        int fd =
            accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // Out of descriptors: the waiting connection stays queued until one is free.
            if (errno == EMFILE || errno == ENFILE)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        // The name with the port tells connections apart in the log. The address goes without it,
        // because refusals are counted per machine and the port changes with each connection.
        std::string name = "local", address = "local";
        if (peer.ss_family == AF_INET) {
            auto* in = reinterpret_cast<sockaddr_in*>(&peer);
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            address = text;
            name = address + ":" + std::to_string(ntohs(in->sin_port));
        }
        std::size_t waiting = greetings.size();
        {
            std::lock_guard<std::mutex> one(queueLock_);
            waiting += queue_.size();
        }
        if (waiting >= waitingAtMost) {
            const char text[] = "Error: the server is busy, please retry\n";
            // The socket is non-blocking, so a program that does not read cannot hold up the
            // accepting thread here.
            ssize_t ignored = ::send(fd, text, sizeof text - 1, MSG_NOSIGNAL);
            (void)ignored;
            close(fd);
            log("[" + name + "] refused: every worker is busy");
            continue;
        }
        Greeting g;
        g.pending.fd = fd;
        g.pending.peer = name;
        g.pending.address = address;
        // The time for the user name counts from the moment of this round, prompt included.
        g.deadline = now + std::chrono::seconds(settings_.firstLineSeconds);
        if (!sendPrompt(fd, std::string("QOR application server ready\n") + kUserPrompt)) {
            close(fd);
            continue;
        }
        greetings.push_back(std::move(g));
    }
    {
        std::lock_guard<std::mutex> one(queueLock_);
        // Set under the lock: a worker that had just found the queue empty and was about to sleep
        // would otherwise miss the wake-up and block the join below.
        ending_ = true;
    }
    queued_.notify_all();
    // Workers in a conversation are woken by the stop pipe and end it themselves, scripts
    // included, so this waits for them to finish.
    for (std::thread& worker : workers)
        worker.join();
    for (Greeting& g : greetings)
        drop(g, "");
    // Needs no lock, because the workers have ended and nobody else uses the queue.
    for (Pending& waiting : queue_) {
        text_wipe(waiting.password);
        close(waiting.fd);
    }
    queue_.clear();
    log("stopped");
}
