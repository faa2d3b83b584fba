/*
 * Turns the one-time control file and the session's company files into the viewer's settings. A
 * control file is accepted only from the viewer's own user, is deleted once read, and is then
 * searched tag by tag to fill a ViewerOptions. A file name can afterwards switch on the PDF
 * options. The printer slot comes separately, from the company file of the module that QORLINENO
 * selects, so g_session must be filled before a slot is asked for.
 */
#include "viewercontrolfile.h"

#include "companyfiles.h"
#include "payname.h"
#include "session.h"
#include "sessionenvironment.h"
#include "viewercontrol.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets taken only when the file was opened and passed the checks, so the caller can tell an empty
// file from a refused one and leave the latter in place.
std::string readOwnedFile(const std::string& path, bool* taken) {
    *taken = false;
    // O_NOFOLLOW refuses a symbolic link at the path, and O_NONBLOCK keeps the open from hanging
    // on a named pipe without a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    struct stat st {};
    // The checks use the open descriptor, not the path, so they hold for the very file that is
    // read below even if the path is replaced meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        ::close(fd);
        return {};
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
        // Bounds the memory used: with full 4096-byte reads the text ends at 69632 bytes at most.
        if (text.size() > 65536)
            break;
    }
    ::close(fd);
    *taken = true;
    return text;
}

// The value of "<KEY>value</KEY>" on a line of its own; found false when the key is missing.
std::string tagValue(const std::string& text, const std::string& key, bool* found) {
    *found = false;
    const std::string open = "<" + key + ">", close = "</" + key + ">";
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        std::string line = text.substr(lineStart, lineEnd - lineStart);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The tag must start the line. For "<TITLE>Payroll Register</TITLE>" the opening tag takes
        // 7 characters and the closing one is found at 23, which leaves 16 for the value. The
        // first complete line wins.
        if (line.compare(0, open.size(), open) == 0) {
            const size_t end = line.find(close, open.size());
            if (end != std::string::npos) {
                *found = true;
                return line.substr(open.size(), end - open.size());
            }
        }
        lineStart = lineEnd + 1;
    }
    return {};
}

// A missing key, 0 and text that is not a number all count as off.
bool flag(const std::string& text, const char* key) {
    bool found = false;
    const std::string value = tagValue(text, key, &found);
    return found && std::atoi(value.c_str()) != 0;
}

// An empty folder gives a name relative to the working folder; adding the slash would point at the
// root.
std::string folderFile(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

} // namespace

ViewerOptions viewer_readControlFile(const std::string& path) {
    ViewerOptions o;
    if (path.empty())
        return o;
    bool taken = false;
    const std::string text = readOwnedFile(path, &taken);
    if (!taken)
        return o;
    ::unlink(path.c_str());
    o.autoPrint = flag(text, "AUTOPRINT");
    o.autoClose = flag(text, "AUTOCLOSE");
    o.autoSize = flag(text, "AUTOSIZE");
    o.hideWindow = flag(text, "HIDEWINDOW");
    o.pclCompress = flag(text, "PCLCOMPRESS");
    o.printPdf = flag(text, "PRINTPDF");
    o.usePdfView = flag(text, "USEPDFVIEW");
    bool found = false;
    // A missing key gives 0, which leaves the module's own slot in force.
    o.defaultPrinter = std::atoi(tagValue(text, "DFLPRINTER", &found).c_str());
    o.title = tagValue(text, "TITLE", &found);
    // A hidden window cannot be closed by hand, so hiding implies closing.
    if (o.hideWindow)
        o.autoClose = true;
    return o;
}

ViewerOptions viewer_readOwnControlFile() {
    return viewer_readControlFile(viewer_controlFileName());
}

void viewer_applyFileRule(ViewerOptions& options, const std::string& file) {
    // The match is case-sensitive and may fall anywhere in the name. It only switches options on,
    // so what the control file set stays.
    for (const char* kind : {".jpg", ".PDF", ".pdf"})
        if (file.find(kind) != std::string::npos) {
            options.usePdfView = true;
            options.printPdf = true;
        }
}

int viewer_moduleNumber() {
    const char* value = std::getenv("QORLINENO");
    const int module = value ? std::atoi(value) : 0;
    // An unset, non-numeric or out-of-range value, such as 9, gives 4.
    return module >= 1 && module <= 5 ? module : 4;
}

const char* viewer_moduleCode(int module) {
    switch (module) {
    case 1:
        return "GL";
    case 2:
        return "AR";
    case 3:
        return "AP";
    case 5:
        return "PAY";
    default:
        return "INV";
    }
}

// Every module keeps its slot on the second line of its company file. For the ledger, receivables,
// payables and inventory a file that is not found gives 0.
int viewer_moduleDefaultSlot(int module) {
    const SessionEnvironment& s = g_session;
    switch (module) {
    case 1: {
        GlCompanyRecord r;
        glname_read(folderFile(s.glPath, "glname." + s.glClient).c_str(), r);
        return r.text.found ? std::atoi(r.text.line(2).c_str()) : 0;
    }
    case 2: {
        ArCompanyRecord r;
        arname_read(folderFile(s.arPath, "arname." + s.arClient).c_str(), r);
        return r.text.found ? std::atoi(r.text.line(2).c_str()) : 0;
    }
    case 3: {
        ApCompanyRecord r;
        apname_read(folderFile(s.apPath, "apname." + s.apClient).c_str(), r);
        return r.text.found ? std::atoi(r.text.line(2).c_str()) : 0;
    }
    case 5: {
        CompanyHeader header{};
        // The reader's result is not looked at, so this zero is what comes back if it leaves the
        // field alone.
        header.line2Number = 0;
        payname_readHeader(folderFile(s.payPath, "payname." + s.payClient).c_str(), &header, s.payClient.c_str());
        return header.line2Number;
    }
    default: {
        InvCompanyRecord r;
        invname_read(folderFile(s.invPath, "invname." + s.invClient).c_str(), r);
        return r.text.found ? std::atoi(r.text.line(2).c_str()) : 0;
    }
    }
}
