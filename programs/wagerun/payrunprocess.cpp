/*
 * Takes a selection of payments through checking, printing, posting and delivery, with message
 * boxes as its only windows. The functions work on pointers to the caller's records, so a number
 * given while printing is still in the record when it is posted. The cheque and deposit counters
 * are passed in and out by pointer and carry the next free numbers from step to step. Session and
 * company settings come from globals.
 */
#include "payrunprocess.h"

#include "chequeprint.h"
#include "input.h"
#include "isam.h"
#include "lockadvisefile.h"
#include "msgseam.h"
#include "paymast.h"
#include "payname.h"
#include "printercombo.h"
#include "payytd.h"
#include "printfile.h"
#include "report.h"
#include "sessionenvironment.h"
#include "stubcopy.h"
#include "text.h"

#include <cstdio>

namespace {

// "000123" gives "123"; a number of zeros alone is returned with its zeros.
std::string withoutLeadingZeros(const char* employee) {
    std::string e = text_trimmedRight(employee);
    size_t first = e.find_first_not_of('0');
    return first == std::string::npos ? e : e.substr(first);
}

std::string lockUser(const std::string& folder, long address) {
    // Payroll alone keeps no lock advice: the holder is not known, as the advice says of a lock it lacks.
    if (folder.empty())
        return "Unknown";
    // The advice file is opened and closed within the call, and the master record's address is the
    // key to the holder's name.
    CLockAdviseFile advice;
    advice.OpenFiles(folder.c_str(), "qor");
    std::string user = advice.GetLockUser(g_session.payClient.c_str(), "paymast", address);
    advice.CloseFiles();
    return user;
}

} // namespace

// Stops at the first failure, so one call shows at most one message. The index returned is a
// position in the selection, and the checks change no payment.
int payrun_checkSelection(const std::vector<WorkRecord*>& selected, bool scan, const std::function<void(int)>& flash,
                          const std::string& lockAdviceFolder, bool payLines) {
    for (size_t i = 0; i < selected.size(); ++i) {
        const WorkRecord& w = *selected[i];
        const int index = static_cast<int>(i);
        if (scan) {
            long master = EQLKEY(PAYMAST_ACCOUNT_KEY, w.employee);
            if (master == 0)
                continue;
            if (LOKREC(PAYMAST_FILE, ISAM_LOCK_NOWAIT, master) != 0) {
                msg_box("Employee number " + withoutLeadingZeros(w.employee) + " is in use by another user (" +
                            lockUser(lockAdviceFolder, master) + "), cannot proceed",
                        "Employee Locked");
                return index;
            }
            // The lock is only a test. Without this release the employee's master record would
            // stay locked after the check.
            LOKREC(PAYMAST_FILE, ISAM_LOCK_FREE, master);
            if (EQLKEY(PAYYTD_KEY, w.employee) == 0) {
                msg_box("Invalid YTD record - Please Contact Tessaly Data", "Internal");
                return index;
            }
        }
        // A net of exactly zero passes.
        if (w.results.netPay < 0) {
            // The row is flashed before the box opens, so the user sees which payment is meant
            // while reading. An empty function is allowed, and calling one would throw, hence the
            // test.
            if (flash)
                flash(index);
            msg_box("Cannot process negative payments", "Negative");
            return index;
        }
        if (payLines && w.payLineCount == 0) {
            if (flash)
                flash(index);
            msg_box("Cannot process payments that don't have Payment Codes assigned", "Missing Paycodes");
            return index;
        }
    }
    return -1;
}

bool payrun_printPayments(const std::vector<WorkRecord*>& selected, long* nextCheque, long* nextDeposit,
                          const std::string& stubMessage, const std::string& dataFolder, std::string* printFile) {
    // Created before the loop so that a failure returns with both counters and all the records
    // untouched.
    FILE* file = printfile_create(dataFolder, g_session.user, printFile);
    if (!file) {
        msg_box("Could not write to temporary file\nPlease make sure path and file have correct permissions\n\nFile: " +
                    *printFile,
                "Write Error");
        return false;
    }
    report_attachFile(file);
    int printed = 0;
    const int count = static_cast<int>(selected.size());
    for (WorkRecord* w : selected) {
        // The number must be in the record before it is printed. With the next cheque at 501 and
        // the next deposit at 90, a cheque, a deposit and a cheque get 501, 90 and 502, and the
        // counters end at 503 and 91.
        w->chequeNumber = static_cast<int32_t>(w->paidByDeposit ? (*nextDeposit)++ : (*nextCheque)++);
        cheque_printPayment(*w, ++printed, count, stubMessage.c_str());
    }
    // Closes the report on the attached file before the caller receives the path to deliver.
    report_closeFile();
    return true;
}

PayRunDriverResult payrun_updateSelected(CPayRunClient& client, std::vector<WorkRecord*>& selected, bool number,
                                         long* nextCheque, long* nextDeposit, const std::string& chequeDate,
                                         const std::function<void(const std::string&)>& status,
                                         CEiPeriodFile* eiPeriods) {
    // The posting works from copies of the counters; the caller's own change only when the result
    // is copied back.
    PayRunPostSettings settings;
    settings.chequeDate = chequeDate;
    settings.number = number;
    settings.nextCheque = *nextCheque;
    settings.nextDeposit = *nextDeposit;
    settings.status = status;
    settings.eiPeriods = eiPeriods;
    PayRunDriverResult result = payrun_postSelection(client, selected, settings);
    *nextCheque = result.nextCheque;
    *nextDeposit = result.nextDeposit;
    return result;
}

std::vector<const WorkRecord*> payrun_afterUpdate(const PayRunDriverResult& result,
                                                  const std::vector<WorkRecord*>& selected,
                                                  CQOR_Input* nextCheque, CQOR_Input* nextDeposit,
                                                  const std::string& stubMessage,
                                                  const std::function<void(const std::string&)>& status) {
    if (!result.finishMessage.empty())
        msg_box(result.finishMessage, "Pay Run");
    // The result names posted payments by their position in the selection, so the same vector must
    // be passed here as to the update. Positions beyond its end are dropped. The pointers returned
    // refer to the caller's records and last only as long as they do.
    std::vector<const WorkRecord*> posted;
    for (size_t i : result.postedPayments)
        if (i < selected.size())
            posted.push_back(selected[i]);
    nextCheque->SetValueInt(static_cast<int>(result.nextCheque));
    nextDeposit->SetValueInt(static_cast<int>(result.nextDeposit));
    // Stub copies are written before the problem is reported, because payments posted before a
    // stop need theirs too.
    if (!posted.empty()) {
        if (status)
            status("Writing Historical...");
        stubcopy_writeAll(posted, stubMessage.c_str());
        if (status)
            status("");
    }
    if (!result.updated)
        msg_box(result.problem, "Update");
    return posted;
}

int payrun_deliverStubs(CPrinterCombo& printer, const std::string& file, const char* subject) {
    if (g_session.payAlone) {
        // This company setting shows the stubs on screen instead of printing them, and 1 is
        // returned without calling DeliverReport.
        if (g_companyHeader.line12Number == 66) {
            stubpreview_show(file.c_str());
            return 1;
        }
        return printer.DeliverReport(file.c_str(), file.c_str(), "<Local>", "", "", "");
    }
    // The part after the last slash: "/data/run7" gives "run7". Without a slash, npos + 1 wraps to
    // 0 and the whole name is kept.
    const std::string name = file.substr(file.find_last_of('/') + 1);
    return printer.DeliverReport(name.c_str(), file.c_str(), printer.selectedDestination().c_str(), subject,
                                 g_companyHeader.line22, "");
}

std::string payrun_updatedWithoutPrintingText(std::size_t posted, const std::string& stubFolder) {
    // Only 1 takes the singular; 0 gives "0 payments were" and 3 gives "3 payments were".
    const std::string count = posted == 1 ? "1 payment was" : std::to_string(posted) + " payments were";
    return count +
           " posted without printing: no cheque or stub went to a printer.\n\nThe pay stubs are kept in " +
           stubFolder;
}
