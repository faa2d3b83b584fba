#include "taxyearcopy.h"

#include "closeoutstate.h"
#include "isam.h"
#include "msgseam.h"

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
