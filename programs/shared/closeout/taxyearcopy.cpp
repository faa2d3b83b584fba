#include "taxyearcopy.h"

#include "closeoutstate.h"
#include "isam.h"
#include "msgseam.h"
#include "taxchoice.h"
#include "taxtable.h"

#include <cstdio>
#include <sys/stat.h>

namespace {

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
    payprov_load();
    const int year = g_provincialTaxTable.taxYear;
    return year >= 2012 && year <= kLastTableYear ? year : kLastTableYear;
}

TaxYearRefusal taxyear_check(int year) {
    if (year < 2012 || year > kLastTableYear)
        return {"Invalid tax year specified", "Invalid"};
    struct stat st {};
    if (stat(payytd_taxYearPath(year).c_str(), &st) == 0) {
        char text[128];
        std::snprintf(text, sizeof text, "Year to Date data already exists for year %d for this client", year);
        return {text, "Exists"};
    }
    return {};
}
