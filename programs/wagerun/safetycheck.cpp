/*
 * Tests by doing: it creates and removes a print file, makes sure the client's stub folder exists
 * and is writable, and creates and removes a PDF there. Each step needs the one before, since the
 * PDF takes its name from the print file. In payroll-alone mode it also writes a small PDF with
 * the real writer.
 */
#include "safetycheck.h"

#include "msgseam.h"
#include "pdfwriter.h"
#include "printfile.h"
#include "qorcommon.h"
#include "sessionenvironment.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

bool writableFolder(const std::string& folder) {
    struct stat st {};
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(folder.c_str(), W_OK) == 0;
}

void refuse(const std::string& text) {
    msg_box(text, "Safety Check");
}

} // namespace

bool payrun_safetyCheck(const std::string& dataFolder, const std::string& client, bool payAlone) {
    std::string folder = dataFolder;
    // Trailing slashes go so that the paths built below have one separator; a bare "/" is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::string printPath;
    FILE* print = printfile_create(folder, g_session.user, &printPath);
    if (!print) {
        refuse("Could not write to temporary file\nPlease make sure path and file have correct permissions\n\nFile: " +
               printPath);
        return false;
    }
    std::fclose(print);
    unlink(printPath.c_str());

    const std::string stubs = folder + "/PAYSTUBS." + client;
    if (!writableFolder(stubs))
        mkdir(stubs.c_str(), 0777);
    // Asked again because mkdir's result is ignored: this second look decides.
    if (!writableFolder(stubs)) {
        refuse("Could not write to path for Stub Copies\nPlease make sure path and file have correct permissions\n\n"
               "Path: " +
               stubs);
        return false;
    }
    const std::string pdf = stubs + "/" + printPath.substr(printPath.find_last_of('/') + 1) + ".pdf";
    // O_EXCL fails on an existing name, so the unlink below removes a file created here.
    const int fd = open(pdf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd < 0) {
        refuse("Could not write to Stub file\nPlease make sure path and file have correct permissions\n\nFile: " + pdf);
        return false;
    }
    close(fd);
    unlink(pdf.c_str());
    if (!payAlone)
        return true;
    CPdfWriter writer;
    if (writer.Open(pdf.c_str()) != 0)
        return false;
    _messagewindow_settext("Testing PDF Engine, Contact Tessaly Data if this fails!");
    writer.NewPage();
    writer.SetFont("Courier", 8);
    writer.TextOut(20, 30, "Test Courier");
    writer.SetFont("Arial", 8);
    writer.TextOut(20, 72, "Test Arial");
    // The result is kept until the message is cleared and the PDF removed, so both happen on
    // failure too.
    const int closed = writer.Close();
    _messagewindow_settext("");
    unlink(pdf.c_str());
    return closed == 0;
}
