#pragma once
// The state of one run of the multi-store deposit program, shared by its pages: the mode, the
// process being worked on, the six process files and the settings.

#include "depositprocess.h"
#include "depositsettings.h"
#include "settingsstore.h"

#include <memory>
#include <string>
#include <vector>

class CDepositRun {
public:
    // 'A' from QORLINENO "A"; any other value payroll.
    explicit CDepositRun(char mode);
    ~CDepositRun();
    static char ModeOf(const std::string& lineCode) { return lineCode == "A" ? 'A' : 'P'; }

    bool payables() const { return mode == 'A'; }
    // The process files and the settings file; false when one cannot be opened.
    bool Open();
    void Close();
    // Holds the one-copy lock on the header file; false when another program holds it.
    bool LockInUse();

    CDepositProcessStoreFile& store() { return payables() ? *apStore : *payStore; }
    CDepositProcessPayeeFile& payee() { return payables() ? *apPayee : *payPayee; }
    // The store file of the mode, whose change time the store page polls.
    std::string StoreFilePath() const;

    char mode;
    int status = -1;
    std::string headerId;
    std::string startDate; // MMDDYY
    bool testMode = false;

    CSettingsStore settingsFile;
    CDepositSettings settings;
    CDepositProcessHeaderFile head;
    std::unique_ptr<CDepositProcessStoreFile> payStore, apStore;
    std::unique_ptr<CDepositProcessPayeeFile> payPayee, apPayee;
    CDepositProcessLinkFile link;

private:
    bool m_open = false;
};

// How a member store stands for the cycle.
enum StoreState { StoreNone = 0, StoreInProgress = 1, StoreComplete = 2, StoreNotIncluded = 3 };
const char* storeState_text(int state);
const char* storeState_icon(int state);

// 2 with the waiting entry the current store record; 1 or 0 by the mode and the store's batch
// file (payroll: changed at most 5 days before today).
int storeStatus_get(CDepositRun& run, int client);

struct StoreRow {
    int client = 0;
    std::string text, name;
    int state = StoreNone;
    int payeeCount = 0;
    double total = 0;
    long address = 0;
    int entryStatus = 0;
    std::string overrideUser;
};

struct SignOffView {
    std::vector<StoreRow> rows; // members in table order, then the stores not included
    double total = 0;           // of the members' waiting entries
    bool allComplete = true;
};

// The rows of a new process; rebuilds the other-stores table.
SignOffView signOff_view(CDepositRun& run);
// The entries of the current process in key order (state Complete).
std::vector<StoreRow> process_storeRows(CDepositRun& run);

// The first waiting entry of a member store, or payee line of one, that a writer would refuse:
// "Store <nn> (<name>): <field> ..." naming the store, the payee and the field; empty when none.
std::string signOff_entryProblem(CDepositRun& run);
// The questions and the commit of "Sign-Off": true when the process was signed off (status 1).
bool signOff_run(CDepositRun& run, const SignOffView& view);
// The commit alone, in one kit group: the members' waiting entries join the header of the
// start date, which is created when missing. False and nothing written when it failed.
bool signOff_commit(CDepositRun& run);
