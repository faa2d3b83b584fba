/*
 * Finds the product manual for the running edition and opens it in a PDF viewer at the current
 * window's help topic. help_show picks the file, checks that it exists and passes it to
 * pdfviewer_start, which writes the policy file, builds the command line and starts the viewer
 * detached. Failures are told to the user in message boxes.
 */
#include "help.h"

#include "msgseam.h"
#include "pdfviewerpolicy.h"
#include "process.h"
#include "session.h"
#include "sessionenvironment.h"

#include <QSettings>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// The maker's own installations keep their manuals beside the Windows base folder.
bool onMakerHelpServer() {
    // The empty check must come first, since front() needs an element. The port must lie above the
    // reserved one; an equal port does not count.
    const SessionSettings& s = session_settings();
    return !s.internalTestServers.empty() && g_session.server == s.internalTestServers.front() &&
           g_session.serverPort > s.reservedTestPort;
}

} // namespace

// The order decides: the maker's server wins over the payroll-alone case, and that over the
// edition. The QORHelp paths are relative, so they depend on the working directory.
std::string help_manualFile() {
    if (onMakerHelpServer())
        return g_session.winBasePath + (g_session.flooringEdition ? "/Windows Help/QORFlooring.pdf"
                                                                  : "/Windows Help/QORStandard.pdf");
    if (g_session.payAlone)
        return "QORHelp/wagedesk.pdf";
    return g_session.flooringEdition ? "QORHelp/QORFlooring.pdf" : "QORHelp/QORStandard.pdf";
}

std::vector<std::string> pdfviewer_arguments(const std::string& file, const std::string& namedDest) {
    QString viewer = QSettings("TessalyData", "Payroll").value(kPdfViewerSetting).toString();
    // The desktop's opener gets the file alone; the named destination is dropped here.
    if (viewer.isEmpty())
        return {"xdg-open", file};
    std::vector<std::string> args{viewer.toStdString(), "-restrict"};
    if (!namedDest.empty()) {
        args.push_back("-named-dest");
        args.push_back(namedDest);
    }
    args.push_back(file);
    return args;
}

bool pdfviewer_start(const std::string& file, const std::string& namedDest) {
    // Written before the start, so the file is in place when the viewer comes up.
    pdfviewer_writePolicyFile();
    std::vector<std::string> args = pdfviewer_arguments(file, namedDest);
    SpawnOptions options;
    options.searchPath = true;
    options.detached = true;
    // A named local because options keeps just a pointer to it; it must live until proc_spawn
    // returns.
    const std::vector<std::string> environment = session_outsideEnvironment();
    options.environment = &environment;
    SpawnResult r = proc_spawn(args[0], args, options);
    if (r.pid < 0) {
        char text[512];
        std::snprintf(text, sizeof text, "Error :%ld trying to load %s", static_cast<long>(r.error),
                      args[0].c_str());
        msg_box(text);
        return false;
    }
    return true;
}

void help_show() {
    const std::string manual = help_manualFile();
    // A null topic becomes an empty string, which opens the manual without a destination.
    const std::string topic = session_helpTopic() ? session_helpTopic() : "";
    if (onMakerHelpServer()) {
        char text[1200];
        std::snprintf(text, sizeof text, "%s::/%s.htm", manual.c_str(), topic.c_str());
        msg_box(text);
    }
    // Without the manual the viewer would only fail to open it: say where it belongs.
    std::error_code ec;
    // The error_code form does not throw: a path that cannot be examined is reported like a
    // missing manual.
    if (!std::filesystem::is_regular_file(manual, ec)) {
        const std::string where = std::filesystem::absolute(manual, ec).lexically_normal().string();
        msg_box("The manual is not installed on this computer.\n\nIt belongs at " + where +
                    ", beside the programs; copy the product's manual there to open it from Help.",
                "Help");
        return;
    }
    pdfviewer_start(manual, topic);
}
