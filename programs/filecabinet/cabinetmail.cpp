/*
 * Builds a message's texts and fixed-size binary records and delivers them by one of two routes.
 * The server route writes the body to a private file, logs in, then alternates sends and replies:
 * command, sizes, header, records. The other route hands the message to the local queue when the
 * session has one, or else runs xdg-email and waits for it. Both routes report success as a bool.
 */
#include "cabinetmail.h"

#include "emailrules.h"
#include "hostconnection.h"
#include "localqueue.h"
#include "msgseam.h"
#include "privatefile.h"
#include "process.h"
#include "session.h"
#include "sessionenvironment.h"
#include "viewercontrol.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // Stepping past the inserted text keeps it from being searched again, so a replacement that
    // contains the searched text cannot loop forever.
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
}

// Works in one pass over the source, so the '&' of an entity just written is not escaped a second
// time.
std::string htmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

void putText(std::string& image, size_t at, size_t size, const std::string& text) {
    // Copies at most size - 1 bytes into an image that starts zero-filled, so the field stays
    // zero-terminated; longer text is cut. The caller must keep at + size within the image.
    std::memcpy(image.data() + at, text.data(), std::min(text.size(), size - 1));
}

void putInt(std::string& image, size_t at, int32_t value) {
    // Writes four bytes in the machine's own byte order; memcpy needs no alignment at the offset.
    std::memcpy(image.data() + at, &value, 4);
}

// Each step waits for its answer before the next is sent, and an empty or failed read counts as
// failure.
bool sendLineAndRead(CHostConnection& host, const std::string& text, char* reply) {
    return host.SendText(text) && host.ReadLine(reply, 0) > 0;
}

bool errorReply(const char* reply) {
    return std::strncmp(reply, "Error:", 6) == 0;
}

// Used both to write the body file and to name it in the body record, so the two agree.
std::string bodyFileName() {
    return "emailtmp." + std::to_string(g_session.userId);
}

} // namespace

const char* cabinet_kindText(char kind) {
    return kind == 'T' ? "T4 Slip" : "Payment Slip";
}

std::string cabinet_bodyText(const std::string& setting, char kind, const std::string& employeeName) {
    std::string body = setting;
    if (body.empty()) {
        char text[256];
        // The doubled percent signs print as single ones, leaving a %employeeName% mark that is
        // replaced below just as in a stored body.
        std::snprintf(text, sizeof text, "<br>Dear %%employeeName%%<br>Please see attached %s<br><br>\n",
                      cabinet_kindText(kind));
        body = text;
    }
    // Only the name is escaped; the body around it is already HTML and must keep its tags.
    replaceAll(body, "%employeeName%", htmlEscaped(employeeName));
    replaceAll(body, "<br>\n", "<br>");
    return body;
}

std::string cabinet_bodyFile(const std::string& body) {
    return "<html><body>\n" + body + "</body></html>\n";
}

bool cabinet_addressValid(const std::string& address) {
    return !address.empty() && email_textAllowed(address.c_str(), EmailAddressField) &&
           std::count(address.begin(), address.end(), '@') == 1;
}

std::string cabinet_mailHeader(const CabinetMail& mail, bool hasBody) {
    std::string image(kMailHeaderSize, '\0');
    std::string subject = mail.subject;
    std::replace(subject.begin(), subject.end(), '\'', '`');
    putText(image, 0, 81, subject);
    putText(image, 81, 81, mail.sender);
    putText(image, 162, 81, mail.recipient);
    putInt(image, 408, hasBody ? 1 : 0);
    // Counts the attachments alone; the body's record is announced by the flag at 408 instead.
    putInt(image, 416, static_cast<int32_t>(mail.attachments.size()));
    return image;
}

std::string cabinet_mailRecord(int flags, const std::string& path) {
    std::string image(kMailRecordSize, '\0');
    putInt(image, 0, flags);
    // After the four flag bytes 164 remain, so a path holds up to 163 bytes and its terminating
    // zero.
    putText(image, 4, kMailRecordSize - 4, path);
    return image;
}

std::string cabinet_serverPath(const std::string& path) {
    std::string out = path;
    std::replace(out.begin(), out.end(), '\\', '/');
    std::string windowsBase = g_session.winBasePath;
    std::replace(windowsBase.begin(), windowsBase.end(), '\\', '/');
    // Trailing slashes go so that exactly one can be added for the comparison: "C:\QOR\" becomes
    // "C:/QOR".
    while (!windowsBase.empty() && windowsBase.back() == '/')
        windowsBase.pop_back();
    // Including the slash keeps "C:/QOR2/a.pdf" from matching the base "C:/QOR", while
    // "C:/QOR/a.pdf" becomes "<<QOR>>/a.pdf".
    if (!windowsBase.empty() && out.compare(0, windowsBase.size() + 1, windowsBase + "/") == 0)
        out = "<<QOR>>/" + out.substr(windowsBase.size() + 1);
    // Runs for each path, so one that arrived with the mark already in it is resolved too.
    replaceAll(out, "<<QOR>>", g_session.unixBasePath);
    return out;
}

std::string cabinet_writeBodyFile(const std::string& text) {
    const std::string folder = session_privateFolder();
    if (folder.empty())
        return {};
    const std::string path = folder + "/" + bodyFileName();
    // Mode 0600 lets only the owning user read or write the message text.
    return private_writeFile(path, text, 0600) ? path : std::string();
}

bool cabinet_sendAdvancedEmail(const CabinetMail& mail) {
    const bool hasBody = !mail.body.empty();
    // Done before connecting, so a failed write leaves no server session to close.
    if (hasBody && cabinet_writeBodyFile(cabinet_bodyFile(mail.body)).empty()) {
        msg_box("Could not write the message's body file");
        return false;
    }
    CHostConnection host;
    if (host.OpenSession(0) != 0)
        return false;
    char reply[1024] = {};
    const int login = host.Login(g_session.user.c_str(), g_session.password.c_str());
    if (login != CHostConnection::LoginAccepted) {
        if (std::strstr(host.lineBuffer(), "Auth Failed"))
            msg_box(host.lineBuffer());
        // A refused login still has an open session, which is closed here before returning.
        host.OpenSession(1);
        return false;
    }
    // The server's command prompt "qor>" ends no line.
    bool good = host.ReadLine(reply, 5) > 0 && sendLineAndRead(host, "advancedEmail\n", reply) &&
                sendLineAndRead(host, "inv\n", reply) &&
                sendLineAndRead(host, std::to_string(kMailHeaderSize) + "\n", reply);
    if (good && errorReply(reply)) {
        msg_box(reply);
        good = false;
    }
    // The server is told each size and answers before the bytes of that size follow, first for the
    // header and then for the records.
    if (good)
        good = host.SendText(cabinet_mailHeader(mail, hasBody)) && host.ReadLine(reply, 0) > 0 &&
               sendLineAndRead(host, std::to_string(kMailRecordSize) + "\n", reply);
    if (good && errorReply(reply)) {
        msg_box(reply);
        good = false;
    }
    if (good) {
        std::string records;
        // The body's record goes first and carries the bare file name, unlike the attachments,
        // which carry full server paths.
        if (hasBody)
            records += cabinet_mailRecord(kMailBodyRecord, bodyFileName());
        for (const std::string& path : mail.attachments)
            records += cabinet_mailRecord(kMailPathComplete, cabinet_serverPath(path));
        good = host.SendText(records) && host.ReadLine(reply, 0) > 0;
        if (good && errorReply(reply)) {
            msg_box(reply);
            good = false;
        }
    }
    // Closing says "bye" first.
    host.OpenSession(1);
    return good;
}

bool cabinet_ownProgramInstalled() {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    size_t start = 0;
    // The <= gives the last folder its turn: for "/a:/b", of size 5, start runs 0, 3 and then 6,
    // which ends the loop.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        // Empty PATH entries are skipped, so the current folder is not searched through them.
        if (!folder.empty() && ::access((folder + "/xdg-email").c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool cabinet_sendOwnProgram(const CabinetMail& mail) {
    // Only the queue branch depends on this file; xdg-email receives the body text as an argument.
    const std::string bodyPath = cabinet_writeBodyFile(mail.body);
    if (!g_session.remoteQueue.empty()) {
        bool good = !bodyPath.empty();
        for (const std::string& path : mail.attachments) {
            // Without a slash find_last_of returns npos, and adding 1 wraps to 0, so the whole
            // path serves as the name.
            const std::string name = path.substr(path.find_last_of('/') + 1);
            // Once one request fails, the short circuit stops further ones; those already queued
            // stay queued.
            good = good && localq_requestEmail(path.c_str(), name.c_str(), bodyPath.c_str(), mail.subject.c_str(),
                                               mail.recipient.c_str());
        }
        return good;
    }
    if (!cabinet_ownProgramInstalled()) {
        msg_box("Sending Failed");
        return false;
    }
    std::vector<std::string> args = {"xdg-email", "--utf8", "--subject", mail.subject, "--body", mail.body};
    for (const std::string& path : mail.attachments) {
        args.push_back("--attach");
        args.push_back(path);
    }
    // xdg-email takes the address after its options, so it is added last.
    args.push_back(mail.recipient);
    SpawnOptions options;
    options.searchPath = true;
    const SpawnResult r = proc_spawn("xdg-email", args, options);
    int status = 0;
    // WEXITSTATUS means something only after WIFEXITED, so a program ended by a signal also counts
    // as failed.
    if (r.pid < 0 || !proc_waitWithin(r.pid, 120000, &status) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        msg_box("Sending Failed");
        return false;
    }
    return true;
}
