#pragma once
// A head office for the multi-store tests: a payroll and a payables folder with stores 01 to 03
// (company files, the client's bank settings), the session pointed at them, and waiting store
// entries with their payee lines written as a store's deposit program leaves them.

#include "depositrun.h"
#include "tempfolder.h"

#include <string>
#include <vector>

struct StoreFixture {
    TempFolder pay;
    TempFolder ap;
    std::string savedPay, savedAp;

    // Folders, company files of stores 01 to 03 and client 120, bank settings, session, kit.
    StoreFixture();
    ~StoreFixture();
    StoreFixture(const StoreFixture&) = delete;
    StoreFixture& operator=(const StoreFixture&) = delete;

    // The member list text with the given clients ticked.
    static std::string members(const std::vector<int>& clients);
    // A waiting entry of the store with one payee line per amount; false when refused.
    static bool addEntry(CDepositRun& run, int client, const std::vector<double>& amounts,
                         const char* cycleDate = "011526");
};
