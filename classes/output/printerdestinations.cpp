/*
 * Builds the numbered table of places a report can go and keeps the user's choice from it. fill
 * empties the table, loads either the control file or this computer's printers, and then adds the
 * special entries, noting in pseudoIndex where each one landed. Because those positions move with
 * the hide flags and the number of printers, a stored choice uses a negative code, which
 * entryForSlot turns into a table entry and selectedSlot turns back. select copies the chosen
 * entry, so a later fill changes the table but not the text and destination already picked.
 */
#include "printerdestinations.h"

#include "datapath.h"
#include "errorreason.h"
#include "filetext.h"
#include "msgseam.h"
#include "prefs.h"
#include "printspool.h"
#include "session.h"
#include "sessionenvironment.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// Cuts to 127 characters: a text of 127 passes unchanged, one of 128 loses its last character.
std::string bounded(std::string text) {
    if (text.size() >= PrinterDestinations::kTextSize)
        text.resize(PrinterDestinations::kTextSize - 1);
    return text;
}

// Changes only the letters A to Z, whatever the locale; other bytes stay as they are.
std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A null or finished file gives an empty line, so a short control file leaves its last slots blank
// instead of failing, and isListed then passes over them.
std::string readLineOrEmpty(FILE* f) {
    std::string line;
    if (f && !std::feof(f))
        file_readLine(line, f);
    return line;
}

// The queue a PDF document goes to: the server's PDF-capable driver names it after its first
// 8 characters ("qorpcl6 laser2 ..."); a printer without that driver cannot take one.
std::string pdfQueue(const std::string& destination) {
    if (destination.compare(0, 7, "qorpcl6") != 0)
        return std::string();
    // The length test keeps substr within range when the destination is the bare driver name of 7
    // characters; the queue is then empty.
    std::string queue = destination.size() > 8 ? destination.substr(8) : std::string();
    size_t blank = queue.find(' ');
    if (blank != std::string::npos)
        queue.resize(blank);
    return queue;
}

} // namespace

const char* printer_moduleKey(int module) {
    switch (module) {
    case 1:
        return "gl";
    case 2:
        return "ar";
    case 3:
        return "ap";
    case 5:
        return "pay";
    default:
        return "inv";
    }
}

PrinterDestinations::PrinterDestinations() {
    // Entries are numbered from 1, so -1 marks a special destination that is not in the table.
    std::fill(std::begin(pseudoIndex), std::end(pseudoIndex), -1);
}

void PrinterDestinations::reset() {
    for (Entry& e : entries)
        e = Entry();
    count = 0;
    windowsPrinters = false;
    std::fill(std::begin(pseudoIndex), std::end(pseudoIndex), -1);
}

void PrinterDestinations::add(const std::string& entryText, const std::string& entryDestination, int pseudo) {
    // Entry 0 is never filled, which makes 39 the last usable slot; anything added after that is
    // dropped without a message.
    if (count + 1 >= kEntries)
        return;
    ++count;
    entries[count].text = bounded(entryText);
    entries[count].destination = bounded(entryDestination);
    if (pseudo != PseudoNone)
        pseudoIndex[pseudo] = count;
}

int PrinterDestinations::fill(const char* system, const char* key, int selectSlot) {
    reset();
    const std::string sys = system ? system : "";
    if (sys == "Win") {
        // The default printer's slot takes the place of the caller's; with "Unix", or any other
        // system text, the caller's slot is returned untouched.
        selectSlot = loadWindowsPrinters();
        windowsPrinters = true;
    } else if (sys == "Unix") {
        readPrinterFile();
    }
    moduleKey = lower(key ? key : "");
    return selectSlot;
}

void PrinterDestinations::readPrinterFile() {
    const std::string folder = db_isSetUp() ? db_dataDirectory() : g_session.payPath;
    const std::string client = db_isSetUp() ? db_client() : g_session.payClient;
    // Stops the program only when both are empty; one of the two is enough to go on and try the
    // files.
    if (folder.empty() && client.empty()) {
        msg_box("MKN_SETUP not run.. cannot continue");
        std::exit(1);
    }
    std::string path = db_makeFileName("qorctl");
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        path = folder;
        if (!path.empty() && path.back() != '/' && path.back() != '\\')
            path += '/';
        path += "qor.ctl";
        f = std::fopen(path.c_str(), "rb");
    }
    if (!f) {
        // errno is copied at once, because building the message could change it.
        const int error = errno;
        msg_box("The list of printers could not be read from " + path + " (" + text_errorReason(error) +
                "), so only this computer's own destinations are offered");
    } else {
        // The first three bytes of the control file belong to no entry and are stepped over.
        char skipped[3];
        if (std::fread(skipped, 1, sizeof skipped, f) != sizeof skipped)
            std::fseek(f, 0, SEEK_END);
        // The file holds blocks of nine destinations followed by their nine texts. The first block
        // fills entries 1 to 9, the second, read only when ninePrinters is off, 10 to 18.
        const int slots = ninePrinters ? 9 : 18;
        for (int first = 1; first <= slots; first += 9) {
            for (int i = 0; i < 9; ++i)
                entries[first + i].destination = bounded(readLineOrEmpty(f));
            for (int i = 0; i < 9; ++i)
                entries[first + i].text = bounded(readLineOrEmpty(f));
        }
        std::fclose(f);
        // Blank lines count too, so a printer keeps its number whatever its neighbours hold, and
        // the special entries start at 10 or 19.
        count = slots;
        // A destination without the PDF-capable driver becomes empty here, which makes isListed
        // leave it out while its slot stays occupied. Entries whose text starts with '<' are not
        // printers and keep their destination.
        if (pdfDocument)
            for (int i = 1; i <= count; ++i)
                if (entries[i].text.empty() || entries[i].text[0] != '<')
                    entries[i].destination = pdfQueue(entries[i].destination);
    }
    appendPseudoDestinations();
}

void PrinterDestinations::appendPseudoDestinations() {
    const bool queue = !g_session.remoteQueue.empty();
    const bool remoteDesktop = (g_session.sessionState & 0x2) != 0;
    if (!hideScreen && !pdfDocument)
        add("<Screen>", "<Screen>", PseudoScreen);
    if (!hideEmail)
        add("<E-Mail>", "<E-Mail>", PseudoEmail);
    if (!hideEmail && !hideLocalEmail) {
        if (remoteDesktop) {
            if (queue)
                add("<E-Mail with Desktop Program>", "<LOCALEMAIL>", PseudoLocalEmail);
        } else {
            const std::string program = session_mailProgramName();
            std::string caption = "<E-Mail with Desktop Program>";
            // The program is named in the caption unless a remote queue is used on the internal
            // test server; the destination is the same either way.
            if (!program.empty() && !(queue && session_onInternalTestServer()))
                caption = "<E-Mail via " + program + ">";
            add(caption, "<LOCALEMAIL>", PseudoLocalEmail);
        }
    }
    // With a remote queue the version decides, and the small tolerance still admits a 1.08 held as
    // a slightly lower floating-point value. Without a queue the entry is offered except in a
    // remote-desktop session.
    if (!hideLocal && !pdfDocument && (queue ? g_session.ccVersion >= 1.08 - 1e-9 : !remoteDesktop))
        add("<Local>", "<Local>", PseudoLocal);
    if (!hidePdf)
        add("<PDF>", "<PDF>", PseudoPdf);
    if (toggle)
        add("<Load Windows Printers>", "<SYSTOGGLE>", PseudoToggle);
}

// Names from a remote queue's file come without a default printer, so 0 is returned for them.
int PrinterDestinations::loadWindowsPrinters() {
    std::vector<std::string> names;
    std::string defaultPrinter;
    if (!g_session.remoteQueue.empty()) {
        if (FILE* f = std::fopen((g_session.remoteQueue + "/printer.info").c_str(), "rb")) {
            std::string line;
            for (;;) {
                // The line is stored before the end is tested, so a last line that arrives
                // together with the end is kept.
                int end = file_readLine(line, f);
                if (!line.empty())
                    names.push_back(line);
                if (end)
                    break;
            }
            std::fclose(f);
        }
    } else {
        names = printspool_printerNames();
        defaultPrinter = printspool_defaultPrinter();
    }
    int defaultSlot = 0;
    for (const std::string& name : names) {
        // Leaving the loop when the table is full matters for the default: add would drop the
        // name, and count would then point at a different printer.
        if (count + 1 >= kEntries)
            break;
        add(name, name);
        if (!defaultPrinter.empty() && name == defaultPrinter)
            defaultSlot = count;
    }
    if (toggle)
        add("<Load Linux Printers>", "<SYSTOGGLE>", PseudoToggle);
    return defaultSlot;
}

bool PrinterDestinations::isListed(int entry) const {
    if (entry < 1 || entry > count)
        return false;
    const Entry& e = entries[entry];
    if (e.text.empty() || e.destination.empty())
        return false;
    const std::string t = lower(e.text);
    return t.find("not used") == std::string::npos && t.find("reserved") == std::string::npos;
}

std::vector<int> PrinterDestinations::listedEntries() const {
    std::vector<int> listed;
    for (int i = 1; i <= count; ++i)
        if (isListed(i))
            listed.push_back(i);
    return listed;
}

// Slots of 0 or more pass through unchecked; select rejects those outside the table. With 18
// printers, screen hidden and e-mail, desktop mail, local and PDF shown, -5 gives entry 22, and so
// does -1 while screenAsPdf is true. Codes of 8 and above lie outside pseudoIndex and give -1.
int PrinterDestinations::entryForSlot(int selectSlot, bool screenAsPdf) const {
    if (selectSlot >= 0)
        return selectSlot;
    int code = -selectSlot;
    if (code == PseudoScreen && screenAsPdf)
        code = PseudoPdf;
    return code < 8 ? pseudoIndex[code] : -1;
}

void PrinterDestinations::select(int entry) {
    if (entry < 1 || entry > count) {
        slot = -1;
        text.clear();
        destination.clear();
        emailSelected = false;
        return;
    }
    slot = entry;
    text = entries[entry].text;
    destination = entries[entry].destination;
    emailSelected = destination == "<E-Mail>";
}

int PrinterDestinations::selectedSlot(int asCode) const {
    if (asCode) {
        int index = pseudoDestinationIndex(slot);
        // Code 0 is no destination: its place in pseudoIndex stays at -1 and so matches an empty
        // selection, which must come back as plain -1.
        if (index > 0)
            return -index;
    }
    return slot;
}

int PrinterDestinations::isPseudoDestination(int testSlot) const {
    return pseudoDestinationIndex(testSlot) >= 0 ? 1 : 0;
}

int PrinterDestinations::pseudoDestinationIndex(int testSlot) const {
    for (int i = 0; i < 8; ++i)
        if (pseudoIndex[i] == testSlot)
            return i;
    return -1;
}
