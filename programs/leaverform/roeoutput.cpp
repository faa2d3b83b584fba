/*
 * Recomputes the insurable periods of a job's record, then turns that record either into printed
 * text or into an XML file for ROE Web. The record is shared through a pointer in the job, so the
 * recomputed counts, periods and totals stay in the caller's record after the output. Printed text
 * goes into a temporary file that must be attached, written and closed before it is delivered to a
 * printer or shown by the viewer. The XML route runs its checks first, writes its own file, and
 * then copies that file to the place the user picks.
 */
#include "roeoutput.h"

#include "childprogram.h"
#include "localqueue.h"
#include "msgseam.h"
#include "numtext.h"
#include "printercombo.h"
#include "printtmp.h"
#include "privatefile.h"
#include "qorservices.h"
#include "report.h"
#include "roexml.h"
#include "sinnumber.h"
#include "sessionenvironment.h"
#include "syswait.h"
#include "viewercontrol.h"
#include "windowhelpers.h"

#include <QSettings>

#include <cerrno>
#include <unistd.h>

namespace {

// The two branches differ in who creates the file and who gets it afterwards; the report text
// between them is the same.
void writePrintout(int kind, RoeOutputJob& job) {
    FILE* stream = nullptr;
    std::string path;
    if (g_session.payAlone)
        path = printtmp_create(&stream);
    else
        stream = viewer_createPrintFile(path);
    if (!stream) {
        msg_box("Could not open print file " + path);
        return;
    }
    // The roe_write functions take no stream: they print into whatever is attached here, so
    // attaching has to come before them and closing before the file is used by path.
    report_attachFile(stream);
    if (kind == RoeOutputForm)
        roe_writeForm(*job.record, *job.employee, job.company);
    else
        roe_writeManual(*job.record, *job.employee, job.company);
    report_closeFile();
    if (g_session.payAlone) {
        CPrinterCombo combo;
        // The name is the part after the last slash, so "/tmp/ab12" gives "ab12". Without a slash,
        // npos + 1 wraps to 0 and the whole path is kept.
        const std::string name = path.substr(path.find_last_of('/') + 1);
        combo.DeliverReport(name.c_str(), path.c_str(), "<Local>", "", "", "");
        ::unlink(path.c_str());
        return;
    }
    // The control file is written before the launch so that its settings are there when the viewer
    // starts. This branch leaves the print file in place, while the payroll-alone branch unlinks
    // it after delivery.
    viewer_writeControlFile({{"AUTOPRINT", "1"},
                             {"AUTOCLOSE", "1"},
                             {"HIDEWINDOW", "1"},
                             {"DFLPRINTER", std::to_string(job.company.defaultPrinter)},
                             {"TITLE", "Record of Employment"}});
    viewer_launch(5, path.c_str());
}

void exportXml(RoeOutputJob& job) {
    if ((g_session.sessionState & 2) && g_session.remoteQueue.empty()) {
        msg_box("This functionality requires QOR Wispgate, please contact your administrator",
                "QOR Local Resources");
        return;
    }
    const std::string employee = job.employee->name + " (" + roe_numberText(job.employee->number) + ")";
    // An empty text means no objection; otherwise the text is the reason shown to the user, and no
    // file is written.
    const std::string refusal = roe_xmlRefusal(*job.record, job.company, job.contact);
    if (!refusal.empty()) {
        msg_box("The ROE of " + employee + " cannot be written for ROE Web:\n\n" + refusal, "ROE Web");
        return;
    }
    // Nine digits the schema takes, but a check digit Service Canada refuses.
    const SinState sin = sin_check(job.record->sin);
    // Just this SIN state is left to the user's decision. Result 0 is the first button, "&Yes";
    // any other result ends the export before a file exists.
    if (sin == SinState::BadCheckDigit &&
        msg_choose("The SIN " + job.record->sin + " of " + employee + " " + sin_problemText(sin) +
                       ": Service Canada refuses such a ROE.\n\nWrite the ROE Web file anyway?",
                   "SIN", {"&Yes", "&No"}, 1) != 0)
        return;
    const std::string path = roe_xmlPath(*job.employee);
    if (!roe_writeXmlFile(path, roe_xmlText(*job.record, *job.employee, job.company, job.contact))) {
        msg_box("Could not create " + path);
        return;
    }
    const std::string name = roe_xmlFileName(*job.employee);
    const std::string chosen =
        svc_text(file_saveDialog(name.c_str(), "BLK", kRoeWebTitle, kRoeWebFilter, job.owner));
    // An empty choice ends the export without a message; the file already written at path remains.
    if (chosen.empty())
        return;
    if (!private_copyFile(path, chosen, 0600)) {
        // errno is saved at once, because the formatting and message calls that follow may change
        // it.
        const int error = errno;
        msg_box(num_printf(
                    "Could not save file, error %d.  Check permissions on destination\n\nFrom: %s\nTo  : %s",
                    error, path.c_str(), chosen.c_str()),
                "Error");
        return;
    }
    // With a remote queue the save is also requested there under the bare file name, and the
    // closing message shows that name instead of the chosen path.
    const bool queued = !g_session.remoteQueue.empty();
    if (queued) {
        localq_requestFileSave(name.c_str(), "BLK", kRoeWebTitle, kRoeWebFilter);
        sys_waitSeconds(3);
    }
    msg_box("ROEWeb export saved as\n\n" + (queued ? name : chosen) + "\n\n" +
                "To submit this file online, browse to\n" + roe_webSiteAddress() + "\n\n" +
                "Note:\nIt is advisable to test your submission file for common errors at\n" +
                roe_validationAddress() + "\n",
            "EFile");
}

} // namespace

std::string roe_webSiteAddress() {
    QSettings settings("TessalyData", "Payroll");
    return settings
        .value("ROE/WebSite", "https://www.canada.ca/en/employment-social-development/programs/ei/ei-list/"
                              "ei-roe/access-roe.html")
        .toString()
        .toStdString();
}

std::string roe_validationAddress() {
    QSettings settings("TessalyData", "Payroll");
    return settings
        .value("ROE/ValidationPage", "https://www.canada.ca/en/employment-social-development/programs/ei/"
                                     "ei-list/ei-roe/roe-web-validation.html")
        .toString()
        .toStdString();
}

void roe_output(int kind, RoeOutputJob& job) {
    // This is redone for every output because the kind changes the earnings count: a frequency of
    // 26 sums 14 earnings periods for the form but 27 for the other two kinds.
    roe_computeInsurable(*job.record, *job.employee, job.eiPeriods, kind == RoeOutputForm);
    if (kind == RoeOutputXml)
        exportXml(job);
    else
        writePrintout(kind, job);
}
