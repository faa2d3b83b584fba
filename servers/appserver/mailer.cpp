/*
 * Reads the mail command a print request carries, checks address lists, and turns a message into
 * MIME text that it hands to an outside mail service. mail_parseCommand splits the line into words
 * without a shell, while mail_send composes the whole text first and then picks one route: SMTP
 * through libcurl when smtpUrl is set, otherwise a sendmail child fed through a pipe. Both routes
 * block the caller for a time bounded by mailSeconds and report failure as false plus a reason.
 * Nothing is kept between calls.
 */
#include "mailer.h"

#include "ansitext.h"
#include "datetext.h"
#include "process.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const kMailProgram = "/usr/bin/qormail";

// Words of the command line: a word in single quotes is taken as it stands (no escapes).
bool words(const std::string& line, std::vector<std::string>& out) {
    // Blanks and tabs separate words. An unquoted word runs to the next blank, so a quote in its
    // middle is an ordinary character; a quoted one may hold blanks or be empty, so '' still
    // counts as a word.
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        std::string word;
        if (line[i] == '\'') {
            std::size_t end = line.find('\'', i + 1);
            // An opening quote without its partner fails the whole line; words already pushed to
            // out stay there, so the caller must not use them.
            if (end == std::string::npos)
                return false;
            word = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                word += line[i++];
        }
        out.push_back(word);
    }
    return true;
}

bool plainAddress(const std::string& a) {
    std::size_t at = a.find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= a.size() || a.find('@', at + 1) != std::string::npos)
        return false;
    for (unsigned char c : a)
        if (c <= ' ' || c >= 0x7F || std::strchr("\"'<>()[]\\,;:", c))
            return false;
    return a.find('.', at) != std::string::npos;
}

// Packs three bytes into 24 bits and writes them as four 6-bit digits, with '=' standing for the
// missing bytes at the end: "M" gives "TQ==", "Ma" gives "TWE=". A line ends after 76 characters,
// that is 57 input bytes; a shorter last line gets its CR LF too, and empty input gives no line at
// all.
std::string base64Lines(const std::string& bytes) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int column = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 2]);
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? table[v & 63] : '=';
        column += 4;
        if (column >= 76) {
            out += "\r\n";
            column = 0;
        }
    }
    if (column)
        out += "\r\n";
    return out;
}

// An encoded word may not contain line ends, so the breaks base64Lines puts in are taken out
// again.
std::string base64Text(const std::string& bytes) {
    std::string joined;
    for (char c : base64Lines(bytes))
        if (c != '\r' && c != '\n')
            joined += c;
    return joined;
}

// A header's text that a header may carry as it stands: printable ASCII, not too long a line.
bool plainHeaderText(const std::string& text, std::size_t longest) {
    if (text.size() > longest)
        return false;
    for (unsigned char c : text)
        if (c < 0x20 || c >= 0x7F)
            return false;
    return true;
}

// A header text: plain ASCII as it is, anything else as encoded words of at most 75
// characters each, folded onto lines of their own, never splitting a character.
std::string headerText(const std::string& ansi) {
    if (plainHeaderText(ansi, 900))
        return ansi;
    std::string utf8 = ui_fromAnsi(ansi).toStdString();
    std::string out;
    for (std::size_t at = 0; at < utf8.size();) {
        // 45 bytes become 60 base 64 characters, and the 12 of "=?UTF-8?B?" and "?=" make 72,
        // under the limit of 75.
        std::size_t end = std::min(utf8.size(), at + 45);
        // A byte of the form 10xxxxxx continues a character, so the cut moves back to that
        // character's first byte: with a two-byte character at 44 and 45, the piece ends at 44 and
        // the next begins there. Stopping at at + 1 keeps each piece non-empty, so the loop always
        // advances.
        while (end < utf8.size() && end > at + 1 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end;
        out += (out.empty() ? "" : "\r\n ") + std::string("=?UTF-8?B?") +
               base64Text(utf8.substr(at, end - at)) + "?=";
        at = end;
    }
    return out;
}

// A header parameter: name="value" when the value is plain, else the value in UTF-8,
// percent-encoded, as name*=UTF-8''value; a quote or a control character never ends it.
std::string headerParameter(const std::string& name, const std::string& ansi) {
    // A quote or backslash would need escaping inside name="value", so such a value takes the
    // percent form even when it is plain ASCII. For example, "é.pdf" as a filename becomes
    // filename*=UTF-8''%C3%A9.pdf.
    bool plain = plainHeaderText(ansi, 200) && ansi.find_first_of("\"\\") == std::string::npos;
    if (plain)
        return name + "=\"" + ansi + "\"";
    std::string out = name + "*=UTF-8''";
    for (unsigned char c : ui_fromAnsi(ansi).toStdString()) {
        if (std::isalnum(c) || std::strchr("!#$&+-.^_`|~", c)) {
            out += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

// Expects a non-blocking descriptor: a full pipe then shows as EAGAIN, and poll waits for room
// only as long as the deadline leaves. On a blocking one, write itself could wait past the
// deadline. False means that the text was not written whole.
bool writeAll(int fd, const std::string& text, std::chrono::steady_clock::time_point deadline) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        ssize_t n = write(fd, text.data() + sent, text.size() - sent);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{fd, POLLOUT, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) == 0)
                return false;
            continue;
        }
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Runs the configured program with the message on its standard input; "-t" makes it take the
// recipients from the message's headers, and "-i" keeps a line with a single dot from ending the
// message.
bool viaSendmail(const AppServerSettings& settings, const std::string& text, std::string& error) {
    int pipeFds[2];
    // O_CLOEXEC keeps the write end out of the child; if the child held a copy, it would never see
    // the end of its input. Only the write end is made non-blocking, so the child reads normally.
    if (pipe2(pipeFds, O_CLOEXEC) != 0 || fcntl(pipeFds[1], F_SETFL, O_NONBLOCK) != 0) {
        error = std::strerror(errno);
        return false;
    }
    SpawnOptions options;
    options.standardInput = pipeFds[0];
    std::vector<std::string> environment = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"};
    options.environment = &environment;
    options.ownProcessGroup = true;
    SpawnResult started = proc_spawn(settings.sendmail, {settings.sendmail, "-t", "-i"}, options);
    // The parent gives up its read end whether or not the start worked; with the child then the
    // only reader, a write after its exit fails instead of filling the pipe.
    close(pipeFds[0]);
    if (started.pid < 0) {
        close(pipeFds[1]);
        error = "cannot start " + settings.sendmail + ": " + std::strerror(started.error);
        return false;
    }
    // One deadline covers both writing and waiting: with mailSeconds at 60 and 20 seconds spent on
    // writing, the child has 40 left to finish.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(settings.mailSeconds);
    bool sent = writeAll(pipeFds[1], text, deadline);
    // Must come before the wait: the program reads to the end of its input, which arrives only
    // when this end closes.
    close(pipeFds[1]);
    int status = 0;
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A message that was not written whole gets no waiting time, since the child cannot finish it
    // properly. The max keeps an already passed deadline from becoming a negative time.
    bool ended = proc_waitWithin(
        started.pid, sent ? static_cast<int>(std::max<long long>(0, left.count())) : 0, &status, 2000);
    if (!sent || !ended) {
        error = settings.sendmail + " did not take the message within " +
                std::to_string(settings.mailSeconds) + " seconds";
        return false;
    }
    // Only a normal exit with status 0 counts as accepted; a child ended by a signal has no exit
    // status and is reported as -1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = settings.sendmail + " did not take the message (status " +
                std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
        return false;
    }
    return true;
}

// Where the upload stands in the composed text. It borrows the text, which must outlive the
// transfer.
struct Upload {
    const std::string* text;
    std::size_t at = 0;
};

// libcurl calls this repeatedly for the next piece, at most size * count bytes; once everything is
// handed over n is 0, which tells it the upload is complete.
std::size_t readUpload(char* buffer, std::size_t size, std::size_t count, void* data) {
    Upload* up = static_cast<Upload*>(data);
    std::size_t n = std::min(size * count, up->text->size() - up->at);
    std::memcpy(buffer, up->text->data() + up->at, n);
    up->at += n;
    return n;
}

// The envelope sender and recipients come from the message's from and to, not from the headers in
// the text. The recipient list and the Upload are used during curl_easy_perform, so they are
// released only after it returns.
bool viaSmtp(const AppServerSettings& settings, const MailMessage& message, const std::string& text,
             std::string& error) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = "cannot start the mail transfer";
        return false;
    }
    curl_slist* recipients = nullptr;
    for (const std::string& to : message.to)
        recipients = curl_slist_append(recipients, ("<" + to + ">").c_str());
    Upload up{&text};
    std::string from = "<" + message.from + ">";
    curl_easy_setopt(curl, CURLOPT_URL, settings.smtpUrl.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &up);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // Keeps libcurl from using signals for its timeouts, which matters in a process with more than
    // one thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // The whole transfer: a server that never confirms a step cannot hold the conversation.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(settings.mailSeconds));
    if (!settings.smtpUser.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, settings.smtpUser.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, settings.smtpPassword.c_str());
        // A password never crosses the network in the clear.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    }
    CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) {
        error = std::string("the SMTP server did not take the message: ") + curl_easy_strerror(rc);
        return false;
    }
    return true;
}

} // namespace

// The program's path must be followed by a blank or the end of the line, so a longer name such as
// "/usr/bin/qormailer" is not taken for it.
bool mail_isCommand(const std::string& line) {
    return line.rfind(kMailProgram, 0) == 0 &&
           (line.size() == std::strlen(kMailProgram) || line[std::strlen(kMailProgram)] == ' ');
}

// Word 0 is the program, so a command has four or five words in all. A line that is no mail
// command or has an open quote leaves command untouched; after that it is reset, and on false its
// contents mean nothing.
bool mail_parseCommand(const std::string& line, MailCommand& command) {
    std::vector<std::string> w;
    if (!mail_isCommand(line) || !words(line, w))
        return false;
    command = {};
    // Tested before the general form, because four words may also be subject, address and
    // attachment; a last word of MULTI therefore never names an attachment.
    if (w.size() == 4 && w[3] == "MULTI") {
        command = {w[1], w[2], "", "MULTI"};
        return true;
    }
    if (w.size() == 4 || w.size() == 5) {
        command = {w[1], w[2], w[3], w.size() == 5 ? w[4] : ""};
        return command.format.empty() || command.format == "PDF";
    }
    return false;
}

bool mail_splitAddresses(const std::string& list, std::vector<std::string>& addresses) {
    addresses.clear();
    std::string current;
    auto take = [&]() {
        std::size_t a = current.find_first_not_of(' ');
        std::size_t b = current.find_last_not_of(' ');
        std::string one = a == std::string::npos ? "" : current.substr(a, b - a + 1);
        current.clear();
        if (one.empty())
            return true;
        if (!plainAddress(one))
            return false;
        addresses.push_back(one);
        return true;
    };
    for (char c : list) {
        if (c == ',' || c == ';') {
            if (!take())
                return false;
        } else {
            current += c;
        }
    }
    // The last address has no separator after it, so it is taken here.
    return take() && !addresses.empty();
}

// Builds the headers, then the body as the first part, then one part per attachment, and closes
// with the boundary followed by "--". Only the subject and the attachment names are encoded for
// headers; the addresses and content types go in as given and must already fit a header.
std::string mail_compose(const MailMessage& m) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // A mail header's names are English whatever the user's locale.
    const std::string date = date_formatC("%a, %d %b %Y %H:%M:%S %z", local);
    std::string to;
    for (const std::string& a : m.to)
        to += (to.empty() ? "" : ", ") + a;
    const std::string boundary = "=_qor_attachment_boundary";
    std::string out;
    out += "From: " + m.from + "\r\n";
    out += "To: " + to + "\r\n";
    if (!m.replyTo.empty())
        out += "Reply-To: " + m.replyTo + "\r\n";
    out += "Subject: " + headerText(m.subject) + "\r\n";
    out += std::string("Date: ") + date + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n";
    out += "Content-Type: " + m.bodyType + "; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
    // The body's lines end in CR LF as every line of the message does.
    std::string body;
    // Dropping each CR and adding one before each LF gives the same result for "a\nb" and
    // "a\r\nb": a single CR LF, never a doubled CR.
    for (char c : ui_fromAnsi(m.body).toStdString()) {
        if (c == '\r')
            continue;
        if (c == '\n')
            body += '\r';
        body += c;
    }
    out += body + "\r\n";
    for (const MailAttachment& a : m.attachments) {
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + a.type + "; " + headerParameter("name", a.name) + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; " + headerParameter("filename", a.name) + "\r\n\r\n";
        out += base64Lines(a.bytes);
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

bool mail_send(const AppServerSettings& settings, const MailMessage& message, std::string& error) {
    std::string text = mail_compose(message);
    if (!settings.smtpUrl.empty())
        return viaSmtp(settings, message, text, error);
    return viaSendmail(settings, text, error);
}
