/*
 * Creates temporary payroll and payables folders with the company and bank files of a small head
 * office, and points the global session at them. The constructor saves the session's paths, writes
 * the files and then starts the record file kit on the payroll folder; the destructor closes the
 * kit and restores the paths. A run therefore has to be opened after the fixture is made and be
 * finished before it goes. addEntry then writes a store entry through such a run and ties its
 * payee lines to it by the entry's ID.
 */
#include "storefixture.h"

#include "datapath.h"
#include "isam.h"
#include "sessionenvironment.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

std::string company(const std::string& name) {
    return name + "\n\n123 Main St\nToronto ON\nM1M 1M1\nContact\n4165550100\n";
}

std::string bankLines() {
    // Line 1 format, 2 client number, 3 name, 4 centre, 5 credit code, 8/9 returns, 10/11
    // settlement, 12 numbering, 16 test, 17 PAP client.
    const char* lines[18] = {"CPA",        "0123456789", "HEAD OFFICE LTD", "00320", "200", "",
                             "",           "003",        "1234567",         "003",   "7654321",
                             "N",          "",           "",                "",      "N",
                             "9876543210", ""};
    std::string text;
    for (const char* l : lines)
        text += std::string(l) + "\n";
    return text;
}

} // namespace

StoreFixture::StoreFixture() {
    savedPay = g_session.payPath;
    savedAp = g_session.apPath;
    const char* names[] = {"North Store", "East Store", "West Store"};
    for (int i = 1; i <= 3; ++i) {
        char ext[8];
        std::snprintf(ext, sizeof ext, "%02d", i);
        pay.write(std::string("payname.") + ext, company(names[i - 1]));
        ap.write(std::string("apname.") + ext, names[i - 1] + std::string(" AP\n"));
    }
    // Client 120 has a three-digit extension and a payroll file only; it gets no payables file.
    pay.write("payname.120", company("Far Store"));
    pay.write("paydepinfo.01", bankLines());
    g_session.payPath = pay.dir();
    g_session.apPath = ap.dir();
    MKN_SETUP(pay.dir().c_str(), "01");
    INTISAM(30, 12, 4);
}

StoreFixture::~StoreFixture() {
    // The files are closed first, since the two folder members are destroyed only after this body
    // has run.
    CLISAM();
    db_forgetSetUp();
    g_session.payPath = savedPay;
    g_session.apPath = savedAp;
}

std::string StoreFixture::members(const std::vector<int>& clients) {
    return CDepositSettings::StoreListText(clients);
}

// The entry waits for sign-off: its header ID is empty and its status is 0. The store record has
// to be written before the lines, which carry its ID.
bool StoreFixture::addEntry(CDepositRun& run, int client, const std::vector<double>& amounts, const char* cycleDate) {
    CDepositProcessStoreFile& store = run.store();
    double total = 0;
    for (double a : amounts)
        total += a;
    store.ClearFields();
    store.SetField(DPS_HEADER_ID, "");
    store.SetField(DPS_CLIENT_NUMBER, store_clientText(client).c_str());
    store.SetField(DPS_SOURCE_TYPE, run.payables() ? "A" : "P");
    store.SetField(DPS_CYCLE_DATE, cycleDate);
    store.SetField(DPS_SUBMISSION_DATE, cycleDate);
    store.SetField(DPS_STATUS, "0");
    // Sums of doubles can be off by a tiny fraction, so the total is rounded to whole cents:
    // 410.25, 390.00 and 77.77 give 878.02.
    store.SetFieldDouble(DPS_TOTAL_VALUE, std::round(total * 100) / 100, 2);
    store.SetFieldInt(DPS_PAYEE_COUNT, static_cast<int>(amounts.size()));
    store.SetField(DPS_CLIENT_NAME, ("Store " + store_clientText(client)).c_str());
    store.SetField(DPS_TRANSIT, "00011");
    store.SetField(DPS_INSTITUTION, "0003");
    store.SetField(DPS_BANK_ACCOUNT, "1000001");
    if (!store.WriteRecord(true))
        return false;
    // The ID was not set above; it is read back from the record just written.
    store.ReadRecord();
    const std::string storeId = store.GetField(DPS_ID);
    CDepositProcessPayeeFile& payee = run.payee();
    int n = 0;
    // Payee numbers start at 1 for each entry, so payee 00001 occurs in several stores, while the
    // ID of the line record is separate.
    for (double a : amounts) {
        ++n;
        payee.ClearFields();
        payee.SetField(DPE_STORE_HEADER_ID, storeId.c_str());
        char id[8];
        std::snprintf(id, sizeof id, "%05d", n);
        payee.SetField(DPE_PAYEE_ID, id);
        payee.SetField(DPE_PAYEE_NAME, ("Payee " + std::to_string(n)).c_str());
        payee.SetField(DPE_CLIENT_NUMBER, store_clientText(client).c_str());
        payee.SetField(DPE_STATUS, "0");
        payee.SetFieldDouble(DPE_NET_AMOUNT, a, 2);
        payee.SetField(DPE_PAYMENT_DATE, cycleDate);
        payee.SetField(DPE_TRANSIT, "00022");
        payee.SetField(DPE_INSTITUTION, "0004");
        payee.SetField(DPE_BANK_ACCOUNT, ("55500" + std::to_string(client) + std::to_string(n)).c_str());
        // A refused line ends the call with false; the store record and the lines before it stay
        // written.
        if (!payee.WriteRecord(true))
            return false;
    }
    return true;
}
