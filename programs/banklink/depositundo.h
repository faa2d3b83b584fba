#pragma once
// The undo of one submission: its entries back to unsubmitted, their history records, its
// reconciliation entries and, in head-office mode, the store's payee lines and entry removed.
// The batch slots, history removals, reconciliation deletes and head-office lines are one kit
// group: after a crash the submission is wholly undone or wholly in place.

#include "banklinkfiles.h"

#include <functional>
#include <string>

// The address of the reconciliation file the suite's reconciliation work locks while it runs.
inline constexpr long kReconcileLockAddress = 274;

// True when a reconciliation entry of the submission (any number of the date when number is 0)
// has been cleared: Method Of Payment "D" and a Status other than "U".
bool glreconcile_isDepositCleared(const char* date, int number);
// Deletes the submission's reconciliation entries not yet posted to the GL (the walk by GL
// Audit Number stops at the first posted one); any number of the date when number is 0.
void glreconcile_removeDeposit(const char* date, int number, const std::function<void(const char*)>& status = {});

class CDepositUndo {
public:
    // The submission to undo, asked of the user (dialog "Undo Generation"); false on Cancel.
    using Asker = std::function<bool(std::string& date, int& number)>;

    explicit CDepositUndo(CBankLinkFiles& files) : m_files(files) {}
    ~CDepositUndo() { ReleaseLock(); }

    // "Undo Submission": the reconciliation lock, the question, the checks and the undo; true
    // when a submission was undone. The lock is given back on every way out.
    bool Run(const Asker& ask);
    // The undo itself once the checks passed (number 0: any number of the date).
    bool Undo(const std::string& date, int number);

    bool LockHeld() const { return m_locked; }
    // The message window's line while the reconciliation is scanned.
    std::function<void(const char*)> status;

private:
    bool TakeLock();
    void ReleaseLock();

    CBankLinkFiles& m_files;
    bool m_locked = false;
};
