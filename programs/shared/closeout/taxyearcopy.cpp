/*
 * Copies the payroll client's live year-to-date pair to names carrying a tax year, and decides
 * beforehand whether that year may be closed. Every path comes from one builder that reads the
 * payroll folder and client from g_closeout, so both must be set before a call. The check looks
 * for the same file the copy makes: once a year is copied it is refused as existing, so the check
 * has to run before the copy.
 */
#include "taxyearcopy.h"

#include "closeoutstate.h"
#include "isam.h"
#include "msgseam.h"
#include "payrollclose.h"
#include "payytd.h"
#include "taxtable.h"

#include <cstdio>
#include <sys/stat.h>

namespace {

// Year 0 names the live file and a positive year its copy: for client 01, payytd.01 and
// payytd-2025.01.
std::string payrollFile(const std::string& stem, int year) {
    const std::string& folder = g_closeout.folder[MODULE_PAY];
    const std::string& client = g_closeout.client[MODULE_PAY];
    return year > 0 ? folder + "/" + stem + "-" + std::to_string(year) + "." + client
                    : folder + "/" + stem + "." + client;
}

} // namespace

std::string payytd_taxYearPath(int year) {
    return payrollFile("payytd", year);
}

int payytd_copyForTaxYear(int year) {
    for (const char* stem : {"payytd", "payydx"}) {
        const std::string target = payrollFile(stem, year);
        if (isam_copyFile(payrollFile(stem, 0).c_str(), target.c_str()) != 0) {
            msg_box("Could not write " + target);
            return 0;
        }
    }
    return 1;
}

int taxyear_preset() {
    return payrollclose_dataYear();
}

TaxYearRefusal taxyear_check(int year) {
    if (year < 2012 || year > kLastTableYear)
        return {"Invalid tax year specified", "Invalid"};
    struct stat st {};
    char text[256];
    if (stat(payytd_taxYearPath(year).c_str(), &st) == 0) {
        std::snprintf(text, sizeof text, "Year to Date data already exists for year %d for this client", year);
        return {text, "Exists"};
    }
    // A year end closes the year its data holds: another year would file these payments' T4
    // slips under the wrong year.
    const int dataYear = payytd_dataYear(g_closeout.folder[MODULE_PAY], g_closeout.client[MODULE_PAY]);
    if (dataYear > 0 && year != dataYear) {
        std::snprintf(text, sizeof text,
                      "The Year to Date data holds the payments of %d, not %d\n\nThe Year End closes %d only",
                      dataYear, year, dataYear);
        return {text, "Tax Year"};
    }
    // Zero means the data holds no payments. It is refused only when an earlier year was closed;
    // with no closed year either, the requested year passes.
    if (dataYear == 0) {
        const int closed =
            payytd_newestClosedYear(g_closeout.folder[MODULE_PAY], g_closeout.client[MODULE_PAY]);
        if (closed > 0) {
            std::snprintf(
                text, sizeof text,
                "The Year to Date data holds no payments since the Year End of %d\n\nThere is no year "
                "to close",
                closed);
            return {text, "Tax Year"};
        }
    }
    return {};
}
