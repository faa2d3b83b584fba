/*
 * Routes a finished print file by its destination text and answers 1 for handed on, 0 for
 * cancelled or failed. report_deliver tests the pseudo destinations in a fixed order. What no
 * early branch finishes becomes a request to the application server, a raw print, or a PDF passed
 * to pdfview_open. PDFs for the viewer or the mail program are first copied into the user's
 * private folder, and the copy is what gets opened. g_session is shared by all of it: a set
 * remoteQueue moves mail, raw printing and PDF display to the user's PC.
 */
#include "reportdelivery.h"

#include "childprogram.h"
#include "deliverytext.h"
#include "emailrules.h"
#include "hostconnection.h"
#include "localqueue.h"
#include "msgseam.h"
#include "pdfviewerpolicy.h"
#include "printerdestinations.h"
#include "privatefile.h"
#include "process.h"
#include "qorservices.h"
#include "rawprinter.h"
#include "report.h"
#include "session.h"
#include "sessionenvironment.h"
#include "sessionwindowsteps.h"
#include "text.h"

#include <QSettings>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The mail program usually hands its window over and ends at once; one that stays open past
// this is taken as showing the new message.
constexpr auto kMailStartWait = std::chrono::seconds(5);

// Building a std::string from a null pointer is undefined, so optional arguments pass through here
// and a null one counts as empty.
std::string text(const char* value) {
    return value ? value : "";
}

// The mail command wraps its fields in apostrophes, so one inside a value would end the field
// early. O'Brien becomes O`Brien, and the length stays the same.
std::string apostrophesToBackquotes(std::string value) {
    for (char& c : value)
        if (c == '\'')
            c = '`';
    return value;
}

// Used for the attachment name proposed from a subject: "Pay Stubs" becomes "Pay_Stubs".
std::string blanksToUnderscores(std::string value) {
    for (char& c : value)
        if (c == ' ')
            c = '_';
    return value;
}

// The user's private folder, or empty after saying why there is none.
std::string privateFolderOrSay() {
    // The message is shown here, so callers test for an empty result and return 0 without a second
    // box.
    const std::string folder = session_privateFolder();
    if (folder.empty())
        msg_box("Your private folder tmpdata/" + session_userFolderName(g_session.user) +
                " is not a folder of yours closed to other users: remove it and try again");
    return folder;
}

// The copy is a new file of this user only (0600), never written through a link.
bool copyOrSay(const std::string& source, const std::string& target) {
    if (private_copyFile(source, target, 0600))
        return true;
    msg_box("Could not copy " + source + " to " + target);
    return false;
}

std::string currentFolder() {
    // getcwd fails when the path does not fit the buffer; "." then still leads to the right place
    // for this process.
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

// Starts a program nobody here waits for. args holds the program's own name as its first element,
// and only failure to start can be seen in the result.
SpawnResult startOutside(const std::string& program, const std::vector<std::string>& args, bool searchPath) {
    SpawnOptions options;
    options.searchPath = searchPath;
    options.detached = true;
    // options keeps just a pointer to this vector, so it has to live until proc_spawn has
    // returned.
    const std::vector<std::string> environment = session_outsideEnvironment();
    options.environment = &environment;
    return proc_spawn(program, args, options);
}

// Texts for the result codes of the Windows ShellExecute call. openWithDesktop gets its codes from
// its own file check (2) and from openFailureCode; codes without a text here, 0 among them, read
// "Unknown Error".
const char* shellErrorText(int code) {
    switch (code) {
    case 2:
        return "The specified file was not found.  ";
    case 3:
        return "The specified path was not found. ";
    case 5:
        return "The operating system denied access to the specified file.  ";
    case 8:
        return "There was not enough memory to complete the operation. ";
    case 11:
        // The blank after \xae ends the hex escape; a hex digit placed directly behind it would be
        // taken as part of the escape.
        return "The .exe file is invalid (non-Win32\xae .exe or error in .exe image). ";
    case 26:
        return "A sharing violation occurred. ";
    case 27:
        return "The file name association is incomplete or invalid. ";
    case 28:
        return "The DDE transaction could not be completed because the request timed out. ";
    case 29:
        return "The DDE transaction failed. ";
    case 30:
        return "The DDE transaction could not be completed because other DDE transactions were being "
               "processed. ";
    case 31:
        return "There is no application associated with the given file name extension. ";
    case 32:
        return "The specified dynamic-link library was not found.  ";
    default:
        return "Unknown Error";
    }
}

// The code the desktop's "open" gives for a start that failed with this error.
int openFailureCode(int error) {
    switch (error) {
    case ENOENT:
        return 31; // no opener installed
    case EACCES:
    case EPERM:
        return 5;
    case ENOMEM:
        return 8;
    case ENOEXEC:
        return 11;
    default:
        // Error numbers up to 32 would collide with the shell codes above, so the unlisted ones
        // become 0. EPIPE, 32 on Linux, would otherwise be reported as a missing dynamic-link
        // library.
        return error > 32 ? error : 0;
    }
}

// The desktop opens the file with the program registered for PDF files.
int openWithDesktop(const std::string& path) {
    int code = 0;
    // A missing document is ruled out before the start, so that ENOENT from the start can be read
    // as a missing opener and shown as 31 instead of 2.
    if (!file_exists(path.c_str())) {
        code = 2;
    } else {
        // Success means only that xdg-open was started; what it does with the file afterwards is
        // not seen here.
        SpawnResult r = startOutside("xdg-open", {"xdg-open", path}, true);
        if (r.pid >= 0)
            return 1;
        code = openFailureCode(r.error);
    }
    char message[1024];
    std::snprintf(message, sizeof message,
                  "Error %d occurred spawning PDF Reader, Contact QOR\n\n%s\nFile:%s", code,
                  shellErrorText(code), path.c_str());
    msg_box(message);
    return 0;
}

int startViewer(const std::string& path, bool print) {
    // The policy depends on whether this start may print, so it is written anew before the viewer
    // comes up.
    pdfviewer_writePolicyFileWithAccess(print);
    const std::string viewer = pdfview_viewerProgram();
    std::vector<std::string> args{viewer};
    // Printing opens the print dialog and lets the viewer close itself when done; plain viewing
    // runs it restricted. The file comes after the options in both cases.
    if (print) {
        args.insert(args.end(), {"-presentation", "-print-dialog", "-exit-when-done"});
    } else {
        args.push_back("-restrict");
    }
    args.push_back(path);
    SpawnResult r = startOutside(viewer, args, false);
    if (r.pid >= 0)
        return 1;
    char message[512];
    std::snprintf(message, sizeof message, "Error :%ld trying to load %s", static_cast<long>(r.error),
                  viewer.c_str());
    msg_box(message);
    return 0;
}

// "Screen": the suite's own viewer shows its own copy of the print file.
int deliverToScreen(const char* localPath) {
    // The copy is written into tmpdata, so that folder is prepared first. The user id in the name
    // keeps users apart: user 7 gets tmpdata/printtmp.7.
    private_makeSharedTemp();
    const std::string target = "tmpdata/printtmp." + std::to_string(g_session.userId);
    if (!copyOrSay(text(localPath), target))
        return 0;
    return viewer_launch(g_session.moduleNumber, target.c_str()) ? 1 : 0;
}

// Has the server turn the print file into "<localPath>.PDF"; 0 when it could not.
int convertOnServer(const PrinterDestinations& table, const char* serverName) {
    return host_convertRequest(host_reportConnection(), text(serverName), table.moduleKey);
}

// Mail with the desktop program, through the PC when a local queue is set.
int deliverLocalEmail(const PrinterDestinations& table, const char* serverName, const char* localPath,
                      const std::string& subject, const std::string& address) {
    const std::string folder = privateFolderOrSay();
    if (folder.empty())
        return 0;
    // In PDF-document mode localPath already is a PDF. Otherwise the server makes one beside it,
    // so printtmp.7 is picked up as printtmp.7.PDF.
    std::string pdf = text(localPath);
    if (!table.pdfDocument) {
        if (!convertOnServer(table, serverName))
            return 0;
        pdf += ".PDF";
    }
    // The copy is named after the subject, which gives the attachment a telling name in place of
    // the print file's.
    const std::string name = delivery_fileNamePart(subject) + ".pdf";
    const std::string copy = folder + "/" + name;
    if (!copyOrSay(pdf, copy))
        return 0;
    // The file is opened by another program that may run in another folder, so the path is made
    // absolute.
    const std::string full = currentFolder() + "/" + copy;
    if (!g_session.remoteQueue.empty())
        return localq_requestEmail(full.c_str(), name.c_str(), "", subject.c_str(), address.c_str()) ? 1 : 0;
    return report_sendDesktopMail(full.c_str(), name.c_str(), subject.c_str(), address.c_str()) ? 1 : 0;
}

} // namespace

std::string pdfview_viewerProgram() {
    // An unset value gives an empty string, so missing and blank settings both lead to the
    // default, which is relative to the working folder.
    QString viewer = QSettings("TessalyData", "Payroll").value("PdfViewer").toString();
    return viewer.isEmpty() ? std::string("pdf/SumatraPDF.qor") : viewer.toStdString();
}

int report_deliver(const PrinterDestinations& table, const char* serverName, const char* localPath,
                   const char* destinationText, const char* subjectText, const char* addressText,
                   const char* returnAddressText) {
    const std::string destination = text(destinationText);
    // command starts as the destination and is replaced by a command line in the two mail
    // branches. destination itself stays unchanged, because the routing tests further down still
    // need what was chosen.
    std::string command = destination;
    std::string subject = text(subjectText);
    std::string address = text(addressText);
    bool addressSet = false;

    // Matches anywhere in the text, in these two spellings, and comes before the exact
    // comparisons.
    if (destination.find("Screen") != std::string::npos || destination.find("screen") != std::string::npos)
        return deliverToScreen(localPath);

    if (destination == "<E-Mail>") {
        // Without a subject the client's name is proposed and the attachment name stays empty.
        std::string mailSubject = g_session.clientName;
        std::string attachment;
        if (!subject.empty()) {
            mailSubject = subject;
            attachment = delivery_fileNamePart(blanksToUnderscores(subject));
        }
        // The buffers carry the proposals in and the answers out. Zeroing them makes the format
        // read as empty when none is filled in.
        char addressBuffer[256] = {}, subjectBuffer[256] = {}, attachmentBuffer[256] = {},
             formatBuffer[64] = {};
        text_copyBounded(addressBuffer, text_trimmedRight(address).c_str(), 91);
        text_copyBounded(subjectBuffer, mailSubject.c_str(), 84);
        text_copyBounded(attachmentBuffer, attachment.c_str(), 21);
        const QorServices& services = qor_services();
        // Each service may be absent. Path and client are set before the address is asked for;
        // without emailGetAddress the delivery ends as if the user had cancelled.
        if (services.emailSetPath)
            services.emailSetPath(g_session.invPath.c_str());
        if (services.emailSetClient)
            services.emailSetClient(g_session.invClient.c_str());
        if (!services.emailGetAddress ||
            services.emailGetAddress(addressBuffer, subjectBuffer, attachmentBuffer, formatBuffer) != 1)
            return 0;
        const std::string format = formatBuffer;
        if (format != "" && format != "PDF") {
            msg_box("The attachment format " + format + " is not known", "Invalid");
            return 0;
        }
        // The answers replace the caller's subject and address, since they may have been edited.
        subject = apostrophesToBackquotes(subjectBuffer);
        address = apostrophesToBackquotes(addressBuffer);
        attachment =
            attachmentBuffer[0] ? apostrophesToBackquotes(delivery_fileNamePart(attachmentBuffer)) : "";
        char line[1024];
        // For a PDF document the word MULTI takes the place of both attachment name and format.
        if (table.pdfDocument)
            std::snprintf(line, sizeof line, "/usr/bin/qormail '%s' '%s' MULTI", subject.c_str(),
                          address.c_str());
        else
            std::snprintf(line, sizeof line, "/usr/bin/qormail '%s' '%s' '%s' %s", subject.c_str(),
                          address.c_str(), attachment.c_str(), format.c_str());
        command = line;
        addressSet = true;
    } else if (destination == "<EMAILPDF>") {
        // This branch asks the user nothing, so subject and address must both come from the
        // caller.
        if (subject.empty() || address.empty())
            return 0;
        // The address is checked as it was given, before its apostrophes are changed.
        if (!email_textAllowed(address.c_str(), EmailAddressField)) {
            msg_box("Email Address is formatted incorrectly", "Invalid");
            return 0;
        }
        subject = apostrophesToBackquotes(subject);
        address = apostrophesToBackquotes(address);
        const std::string attachment = apostrophesToBackquotes(delivery_fileNamePart(subject));
        char line[1024];
        std::snprintf(line, sizeof line, "/usr/bin/qormail '%s' '%s' '%s' %s", subject.c_str(),
                      address.c_str(), attachment.c_str(), "PDF");
        command = line;
        addressSet = true;
    } else if (g_session.payAlone && destination == "<Local>") {
        // Here the print file runs through this program's own print job, without server or PDF. In
        // other sessions "<Local>" goes on to the conversion below and is printed by the PDF
        // viewer.
        return report_printFile(localPath, ReportToGdiPrinter);
    }

    // A pseudo destination never goes to a printer of this computer, whichever list is shown.
    const bool rawPrinter = table.windowsPrinters && (destination.empty() || destination[0] != '<');
    // "laser1" goes to the server when the server's list is shown and to the raw printer when
    // windowsPrinters is set. The mail destinations begin with '<', so they get here under either
    // list.
    if (destination != "<Local>" && destination != "<PDF>" && !rawPrinter) {
        if (destination == "<LOCALEMAIL>")
            return deliverLocalEmail(table, serverName, localPath, subject, address);
        HostPrintRequest request;
        request.fileName = text(serverName);
        // For the two mail destinations the printer field carries the whole qormail command line.
        request.printer = command;
        request.moduleKey = table.moduleKey;
        request.pdfDocument = table.pdfDocument;
        // A return address goes along with mail only; for a printer the field stays as the request
        // was created.
        if (addressSet)
            request.returnAddress = text(returnAddressText);
        return host_printRequest(host_reportConnection(), g_session.user, g_session.password, request);
    }

    std::string file = text(localPath);
    std::string name = text(serverName);
    // Raw printing sends the print file as it is. Every other way left needs a PDF, and both names
    // take the suffix because they must go on naming the same file.
    if (!table.pdfDocument && !rawPrinter) {
        if (!convertOnServer(table, serverName))
            return 0;
        file += ".PDF";
        name += ".PDF";
    }
    if (rawPrinter) {
        if (!g_session.remoteQueue.empty())
            return localq_requestPrintRaw(name.c_str(), file.c_str(), destination.c_str()) ? 1 : 0;
        return printer_sendRawFile(file.c_str(), destination.c_str());
    }
    // Copies under the title and prints only for "<Local>"; noLocal 0 leaves the job to the PC
    // when a queue is set.
    return pdfview_open(file.c_str(), name.c_str(), 1, destination == "<Local>" ? 1 : 0, 0);
}

int pdfview_open(const char* fileText, const char* titleText, int copyMode, int print, int noLocal) {
    std::string path = text(fileText);
    const std::string title = text(titleText);
    if (copyMode == 1 || copyMode == 2) {
        const std::string folder = privateFolderOrSay();
        if (folder.empty())
            return 0;
        // With title "stubs.PDF" and folder name "jdoe", mode 1 asks for "stubs.PDF" and mode 2
        // for "jdoe-stubs.PDF".
        const std::string name = delivery_fileNamePart(
            copyMode == 1 ? title : session_userFolderName(g_session.user) + "-" + title);
        const std::string copy = folder + "/" + name;
        if (!copyOrSay(path, copy))
            return 0;
        path = copy;
    }
    if (session_onInternalTestServer()) {
        // Result 3 counts as delivered and opens nothing; any other result but 0 warns and still
        // goes on to open the file.
        int found = session_windowSteps().findWindowByTitle(title.c_str(), 0x04);
        if (found == 3)
            return 1;
        if (found != 0)
            msg_box("Warning, PDF export file is already open.");
    }
    if (!g_session.remoteQueue.empty() && !noLocal) {
        // The tolerance lets a version stored a hair below 1.08 count as 1.08. An older one, such
        // as 1.07, is asked to show the file instead of printing it.
        if (g_session.ccVersion < 1.08 - 1e-9)
            print = 0;
        return localq_requestPdf(delivery_fileNamePart(title).c_str(), path.c_str(), print) ? 1 : 0;
    }
    // openWithDesktop takes a path and nothing else, so printing needs the viewer even outside a
    // remote session.
    if ((g_session.sessionState & 0x2) || print)
        return startViewer(path, print != 0);
    return openWithDesktop(path);
}

bool report_sendDesktopMail(const char* pathText, const char* nameText, const char* subjectText,
                            const char* addressText) {
    const std::string path = text(pathText);
    if (path.empty())
        return false;
    std::string subject = text(subjectText);
    if (subject.empty())
        subject = "Emailing " + text(nameText);
    const std::string address = text(addressText);
    std::vector<std::string> args{"xdg-email", "--subject", subject, "--attach", path};
    // An empty address is left out, because it would otherwise reach xdg-email as an empty
    // argument.
    if (!address.empty())
        args.push_back(address);
    // Unlike startOutside this does not ask for a detached process, since the exit status is read
    // below.
    SpawnOptions options;
    options.searchPath = true;
    const std::vector<std::string> environment = session_outsideEnvironment();
    options.environment = &environment;
    SpawnResult r = proc_spawn("xdg-email", args, options);
    if (r.pid < 0)
        return false;
    // The caller is held here for up to five seconds, polling every 20 ms. The steady clock keeps
    // that limit when the system time is changed.
    const auto until = std::chrono::steady_clock::now() + kMailStartWait;
    int status = 0;
    while (!proc_hasEnded(r.pid, &status)) {
        if (std::chrono::steady_clock::now() >= until) {
            // Still showing the message: nobody waits for it any more.
            proc_detach(r.pid);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A program ended by a signal has no exit code and is reported as -1.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 0)
        return true;
    char message[64];
    std::snprintf(message, sizeof message, "MAPI error: %d", code);
    msg_box(message);
    return false;
}
