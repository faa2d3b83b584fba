/*
 * Takes a recorded submission back to the unsubmitted state. Run takes the reconciliation lock,
 * asks for date and number, makes the checks and hands over to Undo, which changes batch, history,
 * reconciliation and head-office data in one isam group. The two glreconcile functions find the
 * entries through the reference that CDepositSubmission builds, and number 0 widens their search
 * to a whole date.
 */
#include "depositundo.h"

#include "depositbatch.h"
#include "deposithistory.h"
#include "depositsubmission.h"
#include "gllive.h"
#include "headoffice.h"
#include "isam.h"
#include "msgseam.h"
#include "text.h"

#include <cstdlib>
#include <cstring>

namespace {

// The reference of the submission, or with number 0 the date's prefix of every reference.
std::string referenceOf(const char* date, int number) {
    // For number 0 a reference is built with 1 and cut to its first five characters, so "05015-1"
    // becomes "05015", which starts the reference of each submission of that day.
    const std::string full = CDepositSubmission::Reference(date ? date : "", number < 1 ? 1 : number);
    return number < 1 ? full.substr(0, 5) : full;
}

} // namespace

bool glreconcile_isDepositCleared(const char* date, int number) {
    const std::string reference = referenceOf(date, number);
    // The key is the source module followed by the reference: "505015-2" for one submission,
    // already eight characters long, or "505015" as a prefix for the whole date.
    std::string target = "5" + reference;
    if (number >= 1)
        target.resize(8, ' ');
    // Key buffers hold the index's whole length: the text, then NULs.
    char search[64] = {};
    target.copy(search, sizeof search - 1);
    char found[64] = {};
    CProceduralRecord& r = glreconcile_record();
    // Begins at the first key not below the target and ends once a key no longer starts with it.
    // The key only finds the entry; method and status come from the record unpacked in the loop.
    for (long a = GTEKEY(GLRECONCILE_REFERENCE_KEY, search, found);
         a != 0 && std::memcmp(found, target.data(), target.size()) == 0;
         a = NXTKEY(GLRECONCILE_REFERENCE_KEY, found)) {
        r.address = a;
        r.unpack(1);
        if (std::strcmp(r.slot(GLR_METHOD), "D") == 0 && std::strcmp(r.slot(GLR_STATUS), "U") != 0)
            return true;
    }
    return false;
}

void glreconcile_removeDeposit(const char* date, int number, const std::function<void(const char*)>& status) {
    if (status)
        status("Scanning GL Reconcile...");
    const std::string reference = referenceOf(date, number);
    CProceduralRecord& r = glreconcile_record();
    char key[64] = {};
    char blank[64] = "    ";
    // A blank key puts the start before the posted entries, so the unposted ones are met first.
    for (long a = GTEKEY(GLRECONCILE_AUDIT_KEY, blank, key); a != 0; a = NXTKEY(GLRECONCILE_AUDIT_KEY, key)) {
        r.address = a;
        r.unpack(1);
        // Entries posted to the GL stay, and so does everything behind the first of them.
        if (std::atol(r.slot(GLR_AUDIT)) != 0)
            break;
        if (std::strcmp(r.slot(GLR_SOURCE_MODULE), "5") != 0 || std::strncmp(r.slot(GLR_ENTRY_DATE), date, 6) != 0)
            continue;
        const bool match = number >= 1 ? reference == r.slot(GLR_REFERENCE)
                                       : std::strncmp(r.slot(GLR_REFERENCE), reference.c_str(), 5) == 0;
        if (!match)
            continue;
        r.remove();
        // One submission has one reconciliation entry, so a given number is done after the first
        // hit; number 0 goes on through the date.
        if (number >= 1)
            break;
    }
    if (status)
        status("");
}

// Without reconciliation there is nothing to lock: the result is true but m_locked stays false, so
// ReleaseLock does nothing. The lock call does not wait, so a busy file is reported at once.
bool CDepositUndo::TakeLock() {
    if (!m_files.Reconcile())
        return true;
    if (LOKREC(GLRECONCILE_FILE, ISAM_LOCK_NOWAIT, kReconcileLockAddress) != 0) {
        msg_box("Another user is currently processing Bank Reconciliations", "Cannot Undo");
        return false;
    }
    m_locked = true;
    return true;
}

// The flag makes a second call harmless, which lets both Run and the destructor release.
void CDepositUndo::ReleaseLock() {
    if (!m_locked)
        return;
    LOKREC(GLRECONCILE_FILE, ISAM_LOCK_FREE, kReconcileLockAddress);
    m_locked = false;
}

bool CDepositUndo::Run(const Asker& ask) {
    if (!TakeLock())
        return false;
    std::string date;
    int number = 1;
    const bool chosen = ask && ask(date, number);
    if (!chosen) {
        ReleaseLock();
        return false;
    }
    // Head-office mode takes back the whole date whatever number was chosen. This has to be set
    // before the cleared check and Undo, which both use it.
    if (m_files.HeadOffice())
        number = 0;
    if (m_files.HeadOffice() && !headOffice_canChange(m_files, date.c_str())) {
        msg_box("Head Office has started processing payroll, cannot undo", "Processing Started");
        ReleaseLock();
        return false;
    }
    if (m_files.Reconcile() && glreconcile_isDepositCleared(date.c_str(), number)) {
        msg_box("Deposit has already been cleared in the GL, cannot undo", "Already Cleared");
        ReleaseLock();
        return false;
    }
    const bool done = Undo(date, number);
    ReleaseLock();
    if (done)
        msg_box("Undo Complete, Press <OK> to Continue", "Complete");
    return done;
}

bool CDepositUndo::Undo(const std::string& date, int number) {
    isam_beginGroup();
    bool ok = true;
    for (const BatchEntry& e : depositBatch_submitted(date.c_str(), number)) {
        if (!payadepb_record(e.slot, false)) {
            ok = false;
            break;
        }
        DepositBatchRecord& r = payadepb_current();
        // The submission date is saved before the zeros replace it, because the history removal
        // below still needs it.
        char kept[8] = {};
        text_copyBounded(kept, r.submissionDate, sizeof kept);
        text_copyBounded(r.submissionDate, "000000", sizeof r.submissionDate);
        r.submissionNumber = 0;
        if (!payadepb_record(e.slot, true)) {
            ok = false;
            break;
        }
        depositHistory_remove(r.employee, r.depositNumber, kept);
    }
    if (ok && m_files.Reconcile())
        glreconcile_removeDeposit(date.c_str(), number, status);
    if (ok && m_files.HeadOffice())
        ok = headOffice_undoStore(m_files, date.c_str());
    if (!ok) {
        isam_abortGroup();
        msg_box("The submission could not be undone; nothing was changed", "Undo");
        return false;
    }
    if (isam_commitGroup() != 0) {
        msg_box("The submission could not be undone; nothing was changed", "Undo");
        return false;
    }
    return true;
}
