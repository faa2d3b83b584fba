#include "prefs.h"

#include "session.h"
#include "sessionenvironment.h"
#include "text.h"

#include <QProcess>
#include <QSettings>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owned here: the shared results of the tag reader and of the mail-program look-up.
std::string g_tagValue;
std::string g_mailProgram;

// One line without its line feed and without carriage returns; false at the end of the file
// before any character. Every carriage return goes, so values that span lines read back as
// they were written.
bool readLine(FILE* file, std::string& line) {
    line.clear();
    int c = getc(file);
    if (c == EOF)
        return false;
    for (; c != EOF && c != '\n'; c = getc(file))
        if (c != '\r')
            line.push_back(static_cast<char>(c));
    return true;
}

// The tag of a line that opens an entry: the text between its leading '<' and the first '>'.
bool lineTag(const std::string& line, std::string& tag, std::string& rest) {
    if (line.empty() || line[0] != '<')
        return false;
    std::size_t close = line.find('>');
    if (close == std::string::npos)
        return false;
    tag = line.substr(1, close - 1);
    rest = line.substr(close + 1);
    return true;
}

// A value that ends in a line feed puts its closing tag at the start of a line of its own:
// that line belongs to the entry, unlike a '<' that opens the next one.
bool startsWithClosing(const std::string& line, const std::string& closing) {
    return line.compare(0, closing.size(), closing) == 0;
}

// 1-based position of the closing tag in the text, 0 when it is not there.
int findClosing(const std::string& closing, const std::string& text) {
    return text_findPattern(closing.c_str(), text.c_str(), 1);
}

std::string preferenceFile() {
    if (g_session.windowsUser.empty())
        session_getWindowsUser();
    return "prefs/" + session_userFolderName(g_session.windowsUser) + ".pref";
}

std::string tagValue(const char* path, const char* tag) {
    FILE* file = path ? fopen(path, "rb") : nullptr;
    if (file == nullptr)
        return std::string();
    const std::string wanted = tag ? tag : "";
    const std::string closing = "</" + wanted + ">";
    std::string line, lineTagText, rest, value;
    bool found = false, closed = false;
    while (!closed && readLine(file, line)) {
        if (!found) {
            if (lineTag(line, lineTagText, rest) && lineTagText == wanted) {
                found = true;
                value = rest;
                if (int at = findClosing(closing, value)) {
                    value.resize(static_cast<std::size_t>(at - 1));
                    closed = true;
                }
            }
            continue;
        }
        if (!line.empty() && line[0] == '<' && !startsWithClosing(line, closing))
            break;
        std::size_t start = value.size() + 2;
        value += "\r\n" + line;
        if (int at = findClosing(closing, line)) {
            value.resize(start + static_cast<std::size_t>(at - 1));
            closed = true;
        }
    }
    fclose(file);
    return closed ? value : std::string();
}

mode_t newFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The desktop's handler of mailto links, as the name of its desktop entry.
std::string desktopMailHandler() {
    QProcess query;
    query.setProcessChannelMode(QProcess::SeparateChannels);
    query.start("xdg-mime", {"query", "default", "x-scheme-handler/mailto"});
    if (!query.waitForStarted(2000))
        return std::string();
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return std::string();
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return std::string();
    return query.readAllStandardOutput().trimmed().toStdString();
}

std::string classifyMailCommand(std::string command) {
    text_toLower(command.data());
    auto has = [&](const char* word) { return text_findPattern(word, command.c_str(), 1) != 0; };
    if (has("thunderbird"))
        return "Thunderbird";
    if (has("windows mail") || has("windows live"))
        return "Windows Mail";
    if (has("outlook"))
        return "Outlook";
    if (has("google") || has("gmail"))
        return "GMail";
    return "Desktop Program";
}

std::string mailProgramName() {
    if (!g_session.remoteQueue.empty())
        return tagValue((g_session.remoteQueue + "/client.info").c_str(), "EmailProgramName");
    if (g_session.sessionState & 0x2)
        return std::string();
    QSettings settings("TessalyData", "Payroll");
    std::string configured = settings.value("Clients/Mail").toString().toStdString();
    if (!configured.empty())
        return configured;
    std::string handler = desktopMailHandler();
    if (handler.empty())
        return std::string();
    return classifyMailCommand(handler);
}

} // namespace

const char* prefs_readTagFile(const char* path, const char* tag) {
    g_tagValue = tagValue(path, tag);
    return g_tagValue.c_str();
}

void prefs_writeTagFile(const char* path, const char* tag, const char* value) {
    if (path == nullptr || path[0] == '\0')
        return;
    const std::string wanted = tag ? tag : "";
    const std::string closing = "</" + wanted + ">";
    struct stat old {};
    bool exists = stat(path, &old) == 0;
    FILE* in = nullptr;
    if (exists && (in = fopen(path, "rb")) == nullptr)
        return;

    std::string work = std::string(path) + ".XXXXXX";
    int fd = mkstemp(work.data());
    if (fd < 0) {
        if (in)
            fclose(in);
        return;
    }
    fchmod(fd, exists ? (old.st_mode & 07777) : newFileMode());
    FILE* out = fdopen(fd, "wb");
    if (out == nullptr) {
        close(fd);
        unlink(work.c_str());
        if (in)
            fclose(in);
        return;
    }

    std::string line, lineTagText, rest;
    bool leaving = false;
    while (in && readLine(in, line)) {
        if (!line.empty() && line[0] == '<' && !(leaving && startsWithClosing(line, closing))) {
            leaving = false;
            if (lineTag(line, lineTagText, rest) && lineTagText == wanted) {
                leaving = findClosing(closing, rest) == 0;
                continue;
            }
        } else if (leaving) {
            leaving = findClosing(closing, line) == 0;
            continue;
        }
        fprintf(out, "%s\n", line.c_str());
    }
    bool readFailed = in && ferror(in);
    if (in)
        fclose(in);
    fprintf(out, "<%s>%s</%s>\n", wanted.c_str(), value ? value : "", wanted.c_str());
    bool written = !readFailed && fflush(out) == 0 && !ferror(out) && fsync(fileno(out)) == 0;
    written = fclose(out) == 0 && written;
    if (!written || rename(work.c_str(), path) != 0)
        unlink(work.c_str());
}

const char* prefs_getValue(const char* tag) {
    return prefs_readTagFile(preferenceFile().c_str(), tag);
}

void prefs_setValue(const char* tag, const char* value) {
    std::error_code error;
    std::filesystem::create_directories("prefs", error);
    prefs_writeTagFile(preferenceFile().c_str(), tag, value);
}

const char* session_mailProgramName() {
    g_mailProgram = mailProgramName();
    // The name's buffer holds 260 characters.
    if (g_mailProgram.size() > 259)
        g_mailProgram.resize(259);
    return g_mailProgram.c_str();
}
