/*
 * Turns a signed-off process into bank files and sends them to the bank: first a withdrawal for
 * each store, later a deposit for the payees, line by line or merged by account. Both create
 * functions check the dates, load the header, build a writer from the run's settings and hand
 * writeFile a callback that supplies the items. Once the file is complete, the header gets its
 * name, dates and next status, and upload finds the file through that name, so creation must come
 * first. All of them work on the run's shared current records, so the header is looked up again
 * after other work.
 */
#include "submissions.h"

#include "bankfilewriter.h"
#include "banktransfer.h"
#include "controlfile.h"
#include "cpa005writer.h"
#include "datetext.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "qorcommon.h"
#include "returnfiles.h"
#include "std152writer.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Strips the padding of fixed-width record fields. A null pointer becomes an empty string, and
// leading blanks stay, so "  01 " gives "  01".
std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Adds a slash just when the folder lacks one: "/a" and "/a/" both give "/a/b" for the name "b".
// An empty folder gives the bare name, which is then relative to the current directory.
std::string inFolder(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The callers chain these checks with ||, so the first empty date shows its message and the later
// ones are not tested.
bool required(const std::string& value, const char* label) {
    if (!value.empty())
        return true;
    msg_box(std::string(label) + " cannot be empty");
    return false;
}

// The caller owns the writer and still has to open its output. Both formats sit behind
// CBankFileWriter, so writeFile needs no knowledge of which one was chosen.
std::unique_ptr<CBankFileWriter> makeWriter(const CDepositRun& run, int kind, const SubmissionDates& dates) {
    std::unique_ptr<CBankFileWriter> writer;
    if (run.settings.format152)
        writer = std::make_unique<CStd152Writer>();
    else
        writer = std::make_unique<CCpa005Writer>();
    writer->fileKind = kind;
    writer->testFlag = run.settings.testFlag ? 1 : 0;
    // SetDates takes the submission date first and the payment date second, the reverse of their
    // order in SubmissionDates. Both are plain text, so the compiler would not notice a swap.
    writer->SetDates(dates.submission.c_str(), dates.payment.c_str());
    const char* info = db_makeModuleFileName("PAY", "paydepinfo", "");
    writer->ReadSettings(info ? std::string(info).c_str() : "");
    // Set after ReadSettings, so nothing loaded from the settings file can replace the code of a
    // payables run.
    if (run.payables())
        writer->creditTransactionCode = 700;
    return writer;
}

bool findHeader(CDepositRun& run) {
    return submission_findHeader(run);
}

// The file kind's creation number is taken for good only once the file is whole.
bool writeFile(CDepositRun& run, CBankFileWriter& writer, const std::string& numberFile, const std::string& path,
               const std::function<bool(CBankFileWriter&)>& items) {
    // The output is opened before a creation number is asked for, so a path that cannot be written
    // leaves the number file untouched.
    if (!writer.OpenOutput(path.c_str())) {
        msg_box(path, "Could not open File");
        return false;
    }
    // With false the next number is obtained for the header without advancing the number file; an
    // empty result means failure. A test file skips this step and so uses up no number.
    if (!run.settings.testFlag && writer.NextFileCreationNumber(numberFile.c_str(), false).empty()) {
        msg_box(writer.Error());
        return false;
    }
    // The && chain fixes the order header, items, trailer, close and stops at the first step that
    // fails. A failing close counts as a failed file too, since buffered data may not have reached
    // the disk.
    const bool ok = writer.WriteHeader() && items(writer) && writer.WriteTrailer() && writer.CloseOutput();
    if (!ok) {
        msg_box(writer.Error().empty() ? "The bank file could not be written" : writer.Error());
        return false;
    }
    if (!run.settings.testFlag) {
        // A number not advanced would be sent again with the next file, which the bank refuses.
        CCpa005Writer counter;
        // The same file is read again by a fresh counter, this time with true, which advances it.
        // If that fails the function returns false, so the caller leaves the header at its old
        // status although the file is complete.
        if (counter.NextFileCreationNumber(numberFile.c_str(), true).empty()) {
            msg_box(counter.Error());
            return false;
        }
    }
    return true;
}

} // namespace

// An empty headerId means no process has been started and ends the search before the key lookup.
// FindKey gives 0 when nothing matches. After a false result the head file's current record must
// not be taken for the run's header.
bool submission_findHeader(CDepositRun& run) {
    CDepositProcessHeaderFile& head = run.head;
    if (run.headerId.empty() ||
        head.FindKey(head.KeyNumber(CDepositProcessHeaderFile::kIdKey), run.headerId.c_str()) == 0)
        return false;
    head.ReadRecord();
    return true;
}

std::string submission_archiveFolder() {
    const char* name = db_makeModuleFileName("PAY", "PAYADPARCHIVE", "");
    // A null name becomes an empty folder, which inFolder turns into a path relative to the
    // current directory.
    return name ? name : "";
}

std::string submission_pendingFolder() {
    const char* name = db_makeModuleFileName("PAY", "PAYADPPENDING", "");
    return name ? name : "";
}

bool submission_createWithdrawal(CDepositRun& run, const SubmissionDates& dates) {
    if (!required(dates.creation, "Pay Period Date") || !required(dates.payment, "Payment Date") ||
        !required(dates.submission, "Submission Date"))
        return false;
    if (!findHeader(run))
        return false;
    std::unique_ptr<CBankFileWriter> writer = makeWriter(run, CBankFileWriter::WithdrawalFile, dates);
    const std::string folder = submission_archiveFolder();
    ::mkdir(folder.c_str(), 0777);
    char name[96];
    // The name carries today's date and the header id, so a second creation for the same process
    // on the same day uses the same path.
    std::snprintf(name, sizeof name, "Withdrawal-%s-%s.submit", date_todayYYMMDD(), run.headerId.c_str());
    const std::string path = inFolder(folder, name);
    CDepositProcessStoreFile& store = run.store();
    const int key = store.KeyNumber(CDepositProcessStoreFile::kHeadIdKey);
    char prefix[16];
    // The key starts with the header id in exactly five characters, so the id is cut or padded
    // with blanks: "00001" stays as it is, "12" becomes "12" and three blanks. Without the padding
    // a short id could also match longer ids that begin alike.
    std::snprintf(prefix, sizeof prefix, "%-5.5s", run.headerId.c_str());
    const bool ok = writeFile(run, *writer, run.settings.withdrawalNumberFile, path, [&](CBankFileWriter& w) {
        // Walks the store entries whose key starts with this header's id; an address of 0 ends the
        // walk. A refused item returns false, which makes writeFile stop before the trailer.
        for (long a = store.FindKey(key, prefix); a != 0; a = store.FindNextKey(key, prefix)) {
            store.ReadRecord();
            char date[16];
            // WriteItem is given a local buffer, so the caller's dates stay out of its reach.
            std::snprintf(date, sizeof date, "%s", dates.payment.c_str());
            // The letter tells the two modes apart in the reference: 'A' for payables and 'S' for
            // payroll, followed by the store entry's id. The payee lines use 'V' and 'E' instead.
            const std::string reference = depositProcess_crossReference(
                run.payables() ? 'A' : 'S', trimmed(store.GetField(DPS_ID)).c_str());
            if (w.WriteItem(store.GetFieldDouble(DPS_TOTAL_VALUE), trimmed(store.GetField(DPS_INSTITUTION)).c_str(),
                            trimmed(store.GetField(DPS_TRANSIT)).c_str(),
                            trimmed(store.GetField(DPS_BANK_ACCOUNT)).c_str(), date,
                            trimmed(store.GetField(DPS_CLIENT_NAME)).c_str(), reference.c_str()) == 0)
                return false;
        }
        return true;
    });
    // The header is made current again before its fields are set, so that the changes go to this
    // process's record.
    if (!ok || !findHeader(run))
        return false;
    CDepositProcessHeaderFile& head = run.head;
    head.SetField(DPH_WITHDRAWAL_FILENAME, name);
    head.SetField(DPH_WITHDRAWAL_SUBMISSION, dates.submission.c_str());
    head.SetField(DPH_WITHDRAWAL_PAYMENT, dates.payment.c_str());
    // No separate WriteRecord follows the SetField calls, so the name and dates depend on this
    // call to be stored and must be set before it.
    if (!head.processHeader_setStatus(DepositWithdrawalGenerated))
        return false;
    // The run's copy of the status moves only after the header has taken it, so the pages do not
    // run ahead of the file.
    run.status = DepositWithdrawalGenerated;
    return true;
}

void consolidation_add(const CDepositRun& run, std::vector<ConsolidatedPayment>& payments, const std::string& id,
                       double amount, const std::string& transit, const std::string& institution,
                       const std::string& account, const std::string& date, const std::string& name) {
    // Outside limited mode ('L') every account may be merged. In limited mode an account must
    // match a list line that is not marked removed, in all three parts.
    bool listed = run.settings.consolidateType != 'L';
    for (const BankAccountLine& a : run.settings.accounts)
        listed = listed || (!a.removed && a.transit == transit && a.institution == institution && a.account == account);
    // The pointer is used within this call alone, because a later emplace_back may move the
    // vector's elements.
    ConsolidatedPayment* target = nullptr;
    if (listed)
        for (ConsolidatedPayment& p : payments)
            if (!p.single && p.transit == transit && p.institution == institution && p.account == account)
                target = &p;
    if (!target) {
        payments.emplace_back();
        target = &payments.back();
        target->firstId = id;
        // An unlisted account in limited mode is paid line by line, even when it occurs twice.
        target->single = !listed;
    }
    // Rounding after each addition keeps binary fractions from building up to a wrong cent over
    // many lines.
    target->amount = num_roundCents(target->amount + amount);
    target->count += 1;
    target->transit = transit;
    target->institution = institution;
    target->account = account;
    // Date and name are overwritten by each merged line, so the last line decides what the bank
    // sees, while firstId keeps pointing to the first.
    target->paymentDate = date;
    target->payeeName = name;
    target->ids.push_back(id);
}

bool submission_createDeposit(CDepositRun& run, const SubmissionDates& dates) {
    if (!required(dates.creation, "Pay Period Date") || !required(dates.payment, "Payment Date") ||
        !required(dates.submission, "Submission Date"))
        return false;
    if (!findHeader(run))
        return false;
    std::unique_ptr<CBankFileWriter> writer = makeWriter(run, CBankFileWriter::DepositFile, dates);
    const std::string folder = submission_archiveFolder();
    ::mkdir(folder.c_str(), 0777);
    char name[96];
    std::snprintf(name, sizeof name, "Deposit-%s-%s.submit", date_todayYYMMDD(), run.headerId.c_str());
    const std::string path = inFolder(folder, name);
    CDepositProcessStoreFile& store = run.store();
    CDepositProcessPayeeFile& payee = run.payee();
    const int storeKey = store.KeyNumber(CDepositProcessStoreFile::kHeadIdKey);
    const int lineKey = payee.KeyNumber(CDepositProcessPayeeFile::kStoreIdKey);
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%-5.5s", run.headerId.c_str());
    const char kind = run.payables() ? 'V' : 'E';
    const bool consolidate = run.settings.consolidateType == 'A' || run.settings.consolidateType == 'L';
    const CDepositSettings& s = run.settings;
    std::vector<ConsolidatedPayment> payments;
    // Record addresses of the lines paid to the local account. They are collected while the file
    // is written and marked later, inside the group, so a failed file leaves these lines
    // unchanged.
    std::vector<long> localLines;
    const bool ok = writeFile(run, *writer, s.depositNumberFile, path, [&](CBankFileWriter& w) {
        std::vector<std::string> entries;
        for (long a = store.FindKey(storeKey, prefix); a != 0; a = store.FindNextKey(storeKey, prefix)) {
            store.ReadRecord();
            // Entries with another status are passed over, so their payees are not paid.
            if (store.GetFieldInt(DPS_STATUS) == 2)
                entries.push_back(trimmed(store.GetField(DPS_ID)));
        }
        for (const std::string& entry : entries)
            for (long a = payee.FindKey(lineKey, entry.c_str()); a != 0; a = payee.FindNextKey(lineKey, entry.c_str())) {
                payee.ReadRecord();
                const std::string id = trimmed(payee.GetField(DPE_ID));
                const std::string transit = trimmed(payee.GetField(DPE_TRANSIT));
                const std::string institution = trimmed(payee.GetField(DPE_INSTITUTION));
                const std::string account = trimmed(payee.GetField(DPE_BANK_ACCOUNT));
                // All three parts must match. Such a line is left out of the bank file and out of
                // the merging, and is settled in the group below.
                if (s.localConfigured && account == s.localAccount.account &&
                    institution == s.localAccount.institution && transit == s.localAccount.transit) {
                    localLines.push_back(a);
                    continue;
                }
                const double amount = payee.GetFieldDouble(DPE_NET_AMOUNT);
                const std::string date = trimmed(payee.GetField(DPE_PAYMENT_DATE));
                const std::string name = trimmed(payee.GetField(DPE_PAYEE_NAME));
                // Merged lines cannot be written yet, since a later store may add to the same
                // account. They go out after the last store has been read.
                if (consolidate) {
                    consolidation_add(run, payments, id, amount, transit, institution, account, date, name);
                    continue;
                }
                char d[16];
                std::snprintf(d, sizeof d, "%s", date.c_str());
                if (w.WriteItem(amount, institution.c_str(), transit.c_str(), account.c_str(), d, name.c_str(),
                                depositProcess_crossReference(kind, id.c_str()).c_str()) == 0)
                    return false;
            }
        for (ConsolidatedPayment& p : payments) {
            char d[16];
            std::snprintf(d, sizeof d, "%s", p.paymentDate.c_str());
            // The last argument marks a reference that stands for several lines. A payment that
            // ended up with one line gets the ordinary reference of that line.
            const std::string reference = depositProcess_crossReference(kind, p.firstId.c_str(), p.count > 1);
            if (w.WriteItem(p.amount, p.institution.c_str(), p.transit.c_str(), p.account.c_str(), d,
                            p.payeeName.c_str(), reference.c_str()) == 0)
                return false;
        }
        return true;
    });
    if (!ok || !findHeader(run))
        return false;
    // The header, the local-account lines and the links of merged payments in one group.
    if (isam_beginGroup() != 0)
        return false;
    bool written = true;
    // The record is read before its fields are set, so that the other fields keep their values.
    // After the first failed write the && skips the remaining writes, and the group is aborted.
    for (long a : localLines) {
        payee.SetRecordAddress(a);
        payee.ReadRecord();
        payee.SetFieldInt(DPE_STATUS, 2);
        payee.SetField(DPE_RETURN_CODE, kLocalAccountCode);
        payee.SetField(DPE_RETURN_DESCRIPTION, "Local Account");
        written = written && payee.WriteRecord(false);
    }
    // Links each id, the first one included, to the payment's firstId, which is the id the bank
    // file carries. Payments of one line need no link.
    for (const ConsolidatedPayment& p : payments)
        if (p.count > 1)
            for (const std::string& id : p.ids)
                written = written && run.link.processLink_add(p.firstId.c_str(), id.c_str(), kind);
    findHeader(run);
    CDepositProcessHeaderFile& head = run.head;
    head.SetField(DPH_DEPOSIT_FILENAME, name);
    head.SetField(DPH_DEPOSIT_SUBMISSION, dates.submission.c_str());
    head.SetField(DPH_DEPOSIT_PAYMENT, dates.payment.c_str());
    written = written && head.processHeader_setStatus(DepositGenerated);
    if (!written) {
        isam_abortGroup();
        return false;
    }
    // The run's status changes after the commit, because until then the records can still fall
    // back to their old state.
    if (isam_commitGroup() != 0)
        return false;
    run.status = DepositGenerated;
    return true;
}

bool submission_upload(CDepositRun& run, bool deposit) {
    if (!findHeader(run))
        return false;
    // The name stored at creation is the only tie to the file, so an empty field means that
    // nothing was created for this side yet.
    const std::string name = trimmed(run.head.GetField(deposit ? DPH_DEPOSIT_FILENAME : DPH_WITHDRAWAL_FILENAME));
    if (name.empty()) {
        msg_box(deposit ? "Deposit file not found" : "Withdrawal file not found");
        return false;
    }
    _messagewindow_settext("Please Wait...");
    CBankTransfer transfer;
    std::string message;
    // Each way out clears the wait text before its message box, so that "Please Wait..." does not
    // remain behind it.
    if (!run.settings.transfer_configure(transfer, &message)) {
        _messagewindow_settext("");
        msg_box(message, "Bank Submission");
        return false;
    }
    transfer.SetReceiveMode(CBankTransfer::ReceiveText);
    const std::string local = inFolder(submission_archiveFolder(), name);
    if (!transfer.Upload(local.c_str(), name.c_str(), run.settings.uploadPath.c_str())) {
        _messagewindow_settext("");
        msg_box("Upload to Bank FAILED\n\nError Code: " + std::to_string(transfer.ResultCode()) +
                    "\nError Desc: " + transfer.ResultName(),
                "Bank Submission");
        return false;
    }
    _messagewindow_showTimed(2, "%s", "Upload to Bank Succeeded");
    findHeader(run);
    const int status = deposit ? DepositSubmitted : DepositWithdrawalSubmitted;
    // The status is set after the transfer has succeeded, so a failed upload leaves the process
    // where it was and can be tried again.
    if (!run.head.processHeader_setStatus(status))
        return false;
    run.status = status;
    return true;
}

// The creation date is passed through even when empty, and the create functions then refuse it.
// With today at 20 January, empty submission and payment dates become 20 and 21 January.
SubmissionDates submission_shownDates(const SubmissionDates& stored) {
    SubmissionDates shown = stored;
    if (shown.submission.empty())
        shown.submission = date_today();
    if (shown.payment.empty()) {
        char tomorrow[16];
        std::snprintf(tomorrow, sizeof tomorrow, "%s", date_today());
        // date_addDays changes its argument in place, so it works on a local copy of today's text.
        date_addDays(tomorrow, 1);
        shown.payment = tomorrow;
    }
    return shown;
}

std::string submission_statusText(const CDepositRun& run, bool deposit) {
    const int s = run.status;
    // The withdrawal page starts at status 1 and the deposit page at 4. The file exists one step
    // later, at 2 or 5, anything above that shows the saved text, and anything below the start
    // shows an empty one.
    const int editable = deposit ? DepositWithdrawalReturned : DepositStoresSignedOff;
    const int generated = editable + 1;
    const char* saved = "Submission file has been saved to computer\nEnsure file submitted to Bank";
    if (!deposit) {
        if (s == editable)
            return "Ready to create submission file to withdraw\nfunds from each store.\n"
                   "Ensure all dates are correct, then select Create Submission";
        if (s == generated)
            return "Submission file to withdraw funds from each store created.\n\n"
                   "Save Submission file to your computer and submit file to Bank";
        return s > generated ? saved : "";
    }
    const std::string payee = run.payables() ? "Vendor" : "Employee";
    if (s == editable)
        return "Ready to create submission file to deposit funds for each " + payee +
               "\nEnsure all dates are correct, then select Create Submission";
    if (s == generated)
        return "Submission file to deposit funds for each " + payee +
               " created.\n\nSave Submission file to your computer and submit file to Bank";
    return s > generated ? saved : "";
}

bool submission_viewReturnReport(CDepositRun& run) {
    if (!findHeader(run))
        return false;
    const std::string name = trimmed(run.head.GetField(DPH_DEPOSIT_RETURN));
    // The return file is read with a writer object, which is reset and told the file kind before
    // ReadReturnFile, since the same class serves withdrawals as well.
    std::unique_ptr<CBankFileWriter> writer = returnFile_writer(run);
    writer->Reset();
    writer->fileKind = CBankFileWriter::DepositFile;
    writer->ReadReturnFile(inFolder(submission_archiveFolder(), name).c_str());
    return returnReport_show(run, writer.get(), "");
}
