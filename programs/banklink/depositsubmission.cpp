/*
 * Turns the unsubmitted batch entries into a bank file and marks them as submitted. Generate
 * drives the work: CollectItems gathers entries with their bank details, WriteFile goes over them
 * twice, first as a rehearsal and then for real, Record stamps them inside one isam group, and
 * CopyToUser copies the archive out when there is no head office. The cents list filled by the
 * second pass runs parallel to the items, and a zero in it marks an item left out of the file.
 * Paths, total and count are members that Generate resets, so the private helpers depend on its
 * order of calls.
 */
#include "depositsubmission.h"

#include "bankname.h"
#include "cpa005writer.h"
#include "datapath.h"
#include "datetext.h"
#include "deposithistory.h"
#include "gllive.h"
#include "headoffice.h"
#include "isam.h"
#include "localqueue.h"
#include "msgseam.h"
#include "numtext.h"
#include "paydepos.h"
#include "sessionenvironment.h"
#include "std152writer.h"
#include "text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kTitle = "Save Bank Submission File";
constexpr const char* kFilter = "Bank Submission files (*.adep)|*.adep||";

// A path without a slash lies in the current directory, hence ".". A slash at position 0 needs its
// own case because the substring before it would be empty: "/a.adep" gives "/", while "/x/a.adep"
// gives "/x".
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Uses lstat, so a symbolic link whose target is gone still counts as a taken name and
// NextArchivePath goes on to the next one.
bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// A new file in the folder, synced and renamed over the path: the user's copy is never half.
bool writeBeside(const std::string& path, const std::string& bytes) {
    // The temporary file must lie in the target's own folder, since rename cannot move a file
    // between file systems. For "/x/a.adep" the pattern is "/x/.a.adep.XXXXXX".
    std::string pattern = folderOf(path) + "/." + baseName(path) + ".XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return false;
    // The umask can only be read by setting it, so it is put back at once. mkstemp creates the
    // file for its owner alone; the fchmod gives it the rights of an ordinary new file, for
    // example 0644 under a umask of 022.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    size_t done = 0;
    // A write may take fewer bytes than it was offered, so the loop goes on from what is done.
    // Empty content skips the loop and gives an empty file.
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            close(fd);
            unlink(pattern.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // The sync comes before the rename, so that the final name does not point at data still
    // missing from the disk. The close stands on the left of the && so that it runs even after a
    // failed sync.
    bool ok = fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && std::rename(pattern.c_str(), path.c_str()) == 0)
        return true;
    unlink(pattern.c_str());
    return false;
}

bool readAll(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // An empty file counts as read: inserting no characters sets the fail bit of the output
    // stream, not the bad bit of the input that decides the result.
    std::ostringstream out;
    out << in.rdbuf();
    bytes = out.str();
    return !in.bad();
}

} // namespace

bool submission_exportWritable(const std::string& path) {
    if (path.empty())
        return false;
    const std::string folder = folderOf(path);
    // The folder itself must accept a new file, because writeBeside creates its temporary file
    // there; the right to write to an existing export file would not be enough.
    std::string probe = folder + "/.banklink-probe.XXXXXX";
    int fd = mkstemp(probe.data());
    if (fd < 0)
        return false;
    close(fd);
    unlink(probe.c_str());
    struct stat st {};
    // stat follows a symbolic link but O_NOFOLLOW does not, so a link to a regular file passes the
    // type check and is then refused by the open. Directories and devices are turned away before
    // being opened.
    if (stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return false;
        int existing = open(path.c_str(), O_WRONLY | O_NOFOLLOW);
        if (existing < 0)
            return false;
        close(existing);
        return true;
    }
    // O_EXCL makes the open fail if the name has appeared since the stat, so the unlink below is
    // reached only for a file created here. It also refuses a dangling link, which stat reports as
    // absent.
    int made = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (made < 0)
        return false;
    close(made);
    unlink(path.c_str());
    return true;
}

std::string CDepositSubmission::SubmissionName() const {
    return "banklink-" + m_files.Client() + "." + date_todayLong() + ".adep";
}

// With "/out" as setting 7, setting 6 empty and client "07" the proposal is
// "/out/banklink.07.adep". An empty folder setting becomes "/", and a trailing backslash is
// accepted as a separator.
std::string CDepositSubmission::ProposedExportPath() const {
    std::string path = m_files.Setting(7);
    if (path.empty() || (path.back() != '/' && path.back() != '\\'))
        path += '/';
    const std::string& name = m_files.Setting(6);
    return path + (name.empty() ? "banklink." + m_files.Client() + ".adep" : name);
}

// Subtracting 17 maps 'A' (65) to '0' (48) and so on up to 'J' to '9'. Date "0115A5" with number 2
// becomes "011505" and gives "05015-2": year 05, day 15 of the year, number 2. The undo relies on
// the part before the dash being five characters long.
std::string CDepositSubmission::Reference(const std::string& date, int number) {
    char digits[8] = {};
    text_copyBounded(digits, date.c_str(), 7);
    // The decade letter as its digit, as the bank file's dates have it.
    if (digits[4] >= 'A' && digits[4] <= 'J')
        digits[4] = static_cast<char>(digits[4] - 17);
    char text[32];
    std::snprintf(text, sizeof text, "%2.2s%03d-%d", digits + 4, CBankFileWriter::JulianDay(digits), number);
    return text;
}

std::string CDepositSubmission::ArchiveFolder() const {
    std::string folder = db_dataDirectory();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + "PAYADEPARCHIVE." + m_files.Client();
}

// The first file of a day has the plain stem and the next ones get "-2", "-3" and so on, so an
// earlier archive is not overwritten. The name is only chosen here; nothing is created until the
// writer finishes.
std::string CDepositSubmission::NextArchivePath(const std::string& folder) const {
    const std::string stem = "banklink-" + m_files.Client() + "." + date_todayLong();
    std::string path = folder + "/" + stem + ".adep";
    for (int n = 2; exists(path); ++n)
        path = folder + "/" + stem + "-" + std::to_string(n) + ".adep";
    return path;
}

// The two checks in the loop differ in effect: an amount that rounds to zero or less skips that
// entry, while missing bank information ends the whole submission. On false the list may be partly
// filled and must not be used.
bool CDepositSubmission::CollectItems(std::vector<Item>& items) {
    std::vector<BatchEntry> entries = depositBatch_entries(true);
    if (entries.empty()) {
        msg_box("There are no batch entries to Submit", "No Entries");
        return false;
    }
    for (const BatchEntry& e : entries) {
        const char* shown = text_skipLeadingZeros(e.record.employee);
        // Nothing to send: the entry stays unsubmitted.
        if (num_roundCents(e.record.amount) <= 0.0) {
            msg_box(std::string("Deposit amount not positive for employee ") + shown, "Auto Deposit");
            continue;
        }
        // A successful read returns 0 and sets the record that paydepos_field then reads from, so
        // the fields have to be copied into the item before the next employee is read.
        if (paydepos_readEmployee(e.record.employee) != 0) {
            msg_box(std::string("Missing bank information for employee ") + shown, "Auto Deposit");
            return false;
        }
        Item item;
        item.entry = e;
        item.name = employee_nameForList(e.record.employee);
        item.transit = paydepos_field(DEP_TRANSIT);
        item.institution = paydepos_field(DEP_INSTITUTION);
        item.account = paydepos_field(DEP_ACCOUNT);
        items.push_back(item);
    }
    // Entries existed, but each of them may have been skipped for its amount.
    if (items.empty()) {
        msg_box("There are no batch entries to Submit", "No Entries");
        return false;
    }
    return true;
}

// Builds header, items and trailer through one writer. The rehearsal uses the bank details that
// CollectItems stored; the real pass reads them again and updates the items. When cents is given
// it receives one value per item, zeros included, so that Record can use the same index for both
// lists.
bool CDepositSubmission::WriteFile(const std::string& date, std::vector<Item>& items, bool rehearsal,
                                   std::vector<long long>* cents) {
    const char* archiveMessage = "Could not write to export archive file, please check permissions";
    CCpa005Writer writer;
    writer.testFlag = m_files.TestMode() ? 1 : 0;
    writer.SetDates(date.c_str(), date.c_str());
    const std::string settings = db_makeFileName("paydepinfo.");
    if (!writer.ReadSettings(settings.c_str())) {
        msg_box(std::string("Auto Deposit has not been configured\n\nTo configure please go into ") +
                    (g_session.payAlone ? "Configuration, Administration" : "Client Configuration") +
                    " and select Auto Deposit",
                "Auto Deposit");
        return false;
    }
    writer.SetSingleClientProfile();
    if (rehearsal) {
        writer.SetRehearsal(true);
        writer.SetFileCreationNumber("0000");
    }
    // Shows the writer's own reason when it refused and gave one, otherwise the general archive
    // message. It returns false so that a failing step can report and leave in one statement.
    auto refused = [&writer, archiveMessage]() {
        msg_box(writer.Refused() && !writer.Error().empty() ? writer.Error() : std::string(archiveMessage),
                "Auto Deposit");
        return false;
    };
    if (!writer.OpenOutput(m_archive.c_str())) {
        msg_box(archiveMessage, "Auto Deposit");
        return false;
    }
    if (!writer.WriteHeader())
        return refused();
    for (Item& item : items) {
        long long written = 0;
        // The account may have changed since the check: such an entry is left out and stays.
        if (!rehearsal && paydepos_readEmployee(item.entry.record.employee) != 0) {
            msg_box(std::string("Missing bank information for ") + text_skipLeadingZeros(item.entry.record.employee),
                    "Auto Deposit");
        } else {
            if (!rehearsal) {
                item.transit = paydepos_field(DEP_TRANSIT);
                item.institution = paydepos_field(DEP_INSTITUTION);
                item.account = paydepos_field(DEP_ACCOUNT);
            }
            char payDate[8] = {};
            text_copyBounded(payDate, item.entry.record.payDate, 7);
            written = writer.WriteItem(item.entry.record.amount, item.institution.c_str(), item.transit.c_str(),
                                       item.account.c_str(), payDate, item.name.c_str(), item.entry.record.employee);
            // Zero from the writer is a failure and ends the pass. A zero stored in cents can
            // therefore only mean that the bank information was missing, which is how Record and
            // Generate read it.
            if (written == 0)
                return refused();
        }
        if (cents)
            cents->push_back(written);
    }
    if (!writer.WriteTrailer())
        return refused();
    if (rehearsal)
        return true; // the writer throws its temporary file away
    if (!writer.CloseOutput())
        return refused();
    return true;
}

// Fills the shared reconciliation record, cleared first so that nothing of the last record read
// remains in it. The undo finds the entry again by module "5", entry date and reference, and
// treats method "D" with a status other than "U" as cleared, so these values must stay in step
// with depositundo.cpp. A total of 123456 cents is stored as "1234.56".
void CDepositSubmission::AddReconcileEntry(const std::string& date, int number) {
    CProceduralRecord& r = glreconcile_record();
    r.clearSlots();
    auto set = [&r](int field, const std::string& text) { text_copyBounded(r.slot(field), text.c_str(), 101); };
    set(GLR_ACCOUNT, m_files.BankAccount());
    set(GLR_AMOUNT, num_fixed(static_cast<double>(m_totalCents) / 100.0, 2));
    set(GLR_ENTRY_DATE, date);
    set(GLR_METHOD, "D");
    set(GLR_STATUS, "U");
    set(GLR_SOURCE_MODULE, "5");
    set(GLR_SOURCE_MODULE_NAME, "Payroll");
    set(GLR_SOURCE_TYPE, "D");
    set(GLR_SOURCE_TYPE_NAME, "Auto Deposit");
    set(GLR_SOURCE_CLIENT, m_files.Client());
    set(GLR_CURRENT_MONTH, "Y");
    set(GLR_CURRENT_YEAR, "Y");
    set(GLR_REFERENCE, Reference(date, number));
    set(GLR_USER, g_session.user);
    set(GLR_SYSTEM_TIME, date_nowTime(0));
    set(GLR_SYSTEM_DATE, date_todayYYMMDD());
    glreconcile_saveRecord(1);
}

// From isam_beginGroup on, a failing step sets ok to false, which skips the remaining steps and
// leads to the abort. The caller then has to remove the archive file, which lies outside the
// group.
bool CDepositSubmission::Record(const std::string& date, int number, const std::vector<Item>& items,
                                const std::vector<long long>& cents) {
    isam_beginGroup();
    bool ok = true;
    if (m_files.HeadOffice())
        ok = headOffice_openStore(m_files, date.c_str());
    for (size_t i = 0; ok && i < items.size(); ++i) {
        // Not in the file, so the entry must not be stamped; it stays unsubmitted for a later run.
        if (cents[i] == 0)
            continue;
        const Item& item = items[i];
        // The slot is read into the shared current record, changed there and written back by the
        // same call with true. Reading first keeps the other fields as they stand in the batch
        // file now, rather than as they were when collected.
        ok = payadepb_record(item.entry.slot, false);
        if (!ok)
            break;
        DepositBatchRecord& r = payadepb_current();
        text_copyBounded(r.submissionDate, date.c_str(), sizeof r.submissionDate);
        r.submissionNumber = number;
        ok = payadepb_record(item.entry.slot, true);
        if (!ok)
            break;
        depositHistory_add(r.employee, r.payDate, r.submissionDate, r.depositNumber, r.amount);
        if (m_files.HeadOffice()) {
            // The payee line takes the account written into the file.
            paydepos_readEmployee(r.employee);
            ok = headOffice_addPayee(m_files, r, item.name);
        }
    }
    if (ok && m_files.Reconcile())
        AddReconcileEntry(date, number);
    if (ok && m_files.HeadOffice())
        ok = headOffice_closeStore(m_files, date.c_str(), static_cast<double>(m_totalCents) / 100.0, m_count);
    if (!ok) {
        isam_abortGroup();
        return false;
    }
    return isam_commitGroup() == 0;
}

// Copies the finished archive byte for byte instead of writing the file again. This runs after the
// group is committed, so on failure the entries stay submitted, and the message names the archive
// from which the file can still be fetched.
bool CDepositSubmission::CopyToUser() {
    std::string bytes;
    bool ok = readAll(m_archive, bytes) && writeBeside(m_export, bytes);
    if (ok && m_localQueue)
        ok = localq_requestFileSave(baseName(m_export).c_str(), "adep", kTitle, kFilter);
    if (!ok)
        msg_box("Could not copy submission file to " + m_export + "; the archive copy is " + m_archive,
                "Auto Deposit");
    return ok;
}

std::string CDepositSubmission::HandOverProblem(const std::vector<Item>& items) const {
    const std::string name = m_files.Setting(3);
    std::string problem = bank_nameProblem(name, "Client Name", "the bank settings");
    if (!problem.empty())
        return problem;
    // Each row keeps its setting number beside the verdict so that the message can quote the
    // rejected value. The first invalid row ends the search.
    const struct {
        int line;
        const char* label;
        bool valid;
    } fields[] = {{13, "Transit", bank_transitValid(m_files.Setting(13))},
                  {14, "Institution", bank_institutionValid(m_files.Setting(14))},
                  {15, "Bank Account", bank_accountValid(m_files.Setting(15), CStd152Writer::kAccountWidth)}};
    for (const auto& f : fields)
        if (!f.valid)
            return std::string(f.label) + " \"" + m_files.Setting(f.line) + "\" of the bank settings is not valid";
    for (const Item& item : items) {
        problem = bank_nameProblem(item.name, "Name", "employee " + std::string(item.entry.record.employee));
        if (!problem.empty())
            return problem;
    }
    return std::string();
}

bool CDepositSubmission::Generate(const std::string& date, int number, const PathChooser& choose) {
    // Cleared first, so that the accessors do not report an earlier run's results after a refusal.
    m_archive.clear();
    m_export.clear();
    m_totalCents = 0;
    m_count = 0;
    const bool headOffice = m_files.HeadOffice();
    if (!headOffice && (g_session.sessionState & 2) && g_session.remoteQueue.empty()) {
        msg_box("This functionality requires QOR Wispgate, please contact your administrator", "QOR Local Resources");
        return false;
    }
    std::vector<Item> items;
    if (!CollectItems(items))
        return false;
    // A single digit keeps each reference at seven characters, five for year and day, the dash and
    // the number; the undo's search key is built to that length.
    if (number < 1 || number > kMostPerDate) {
        msg_box(num_printf("At most %d submissions can be made on one date", kMostPerDate), "Auto Deposit");
        return false;
    }
    if (headOffice) {
        if (headOffice_waitingElsewhere(m_files, date.c_str())) {
            msg_box("A previous submission of this store is still waiting for Head Office", "Auto Deposit");
            return false;
        }
        if (!headOffice_canChange(m_files, date.c_str())) {
            msg_box("Head Office has started processing payroll, cannot add", "Auto Deposit");
            return false;
        }
        // What the store entry carries to the head office's withdrawal file, checked before it
        // leaves: a refusal there would hold up every store's withdrawal.
        const std::string problem = HandOverProblem(items);
        if (!problem.empty()) {
            msg_box("Store " + g_session.payClient + ": " + problem + "\n\nNothing was handed to Head Office",
                    "Auto Deposit");
            return false;
        }
    } else {
        m_localQueue = !g_session.remoteQueue.empty();
        if (m_localQueue) {
            m_export = g_session.remoteQueue + "/" + SubmissionName();
        } else {
            // Without a chooser the result is the same as a cancel: an empty path, and a return
            // without a message.
            m_export = choose ? choose(ProposedExportPath()) : std::string();
            if (m_export.empty())
                return false;
        }
        // Tested now because the real copy is made only after the entries are recorded, when a
        // refusal could no longer stop the submission.
        if (!submission_exportWritable(m_export)) {
            msg_box("Could not write to export file, please check permissions", "Auto Deposit");
            m_export.clear();
            return false;
        }
    }
    const std::string folder = ArchiveFolder();
    struct stat st {};
    bool madeFolder = false;
    if (stat(folder.c_str(), &st) != 0) {
        // EEXIST is accepted because another process may have made the folder since the stat.
        if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
            msg_box("Could not write to export archive file, please check permissions", "Auto Deposit");
            return false;
        }
        madeFolder = true;
    }
    // A refusal takes back the folder it made: nothing is left of it.
    auto refused = [&] {
        m_archive.clear();
        // rmdir refuses a folder that is not empty, so archives put there in the meantime are
        // kept.
        if (madeFolder)
            rmdir(folder.c_str());
        return false;
    };
    m_archive = NextArchivePath(folder);
    // Sends all items through the writer once, so that a name, account or amount it refuses shows
    // up before the real pass. No cents are collected from it.
    if (!WriteFile(date, items, true, nullptr))
        return refused();
    std::vector<long long> cents;
    if (!WriteFile(date, items, false, &cents))
        return refused();
    // Only items really written count: cents of 1050, 0 and 2000 give a total of 3050 and a count
    // of 2.
    for (long long c : cents)
        if (c != 0) {
            m_totalCents += c;
            ++m_count;
        }
    if (!Record(date, number, items, cents)) {
        // Must come before refused(), which clears m_archive and can remove the folder only once
        // it is empty.
        unlink(m_archive.c_str());
        msg_box("The submission could not be recorded; nothing was submitted", "Auto Deposit");
        return refused();
    }
    if (headOffice)
        return true;
    return CopyToUser();
}
