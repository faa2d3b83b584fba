/*
 * Builds a payroll client in a temporary folder, posts payments to it and reads back what the
 * files say. create() must come first; post() and books() then each open the client, work and
 * close it again, so they can be called in turn but not while another user has the files open.
 * records() and snapshot() read the raw bytes and need no open client.
 */
#include "reversalfixture.h"

#include "datapath.h"
#include "eiperiodfile.h"
#include "gllive.h"
#include "isam.h"
#include "payjobm.h"
#include "paymast.h"
#include "payrollfixture.h"
#include "payrunfiles.h"
#include "payytd.h"
#include "settingsstore.h"
#include "numtext.h"
#include "workrecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

void ReversalFixture::create(const TempFolder& folder, bool vacationAccrual, int pending, bool) {
    PayrollFixtureOptions options;
    options.pendingPayments = pending;
    payrollFixture_createClient(folder.path(), "01", options);
    folder.write("paydepinfo.01", "Enabled\n");
    // The settings store is opened on the folder set up here; the setup is forgotten at the end so
    // that the next opener makes its own.
    MKN_SETUP(folder.dir().c_str(), "01");
    CSettingsStore store;
    store.OpenOrCreate(5);
    // Without vacation accrual the HOLACCR account is written as an empty text rather than left
    // out.
    const std::vector<std::pair<const char*, const char*>> accounts = {
        {"BANK", "1010000"}, {"FEDTAX", "2100000"}, {"CPP", "2110000"}, {"EI", "2120000"},
        {"TB", "5100000"},   {"EMPL", "5200000"},   {"ADV", "1200000"}, {"HOLACCR", vacationAccrual ? "2300000" : ""}};
    for (auto [key, account] : accounts)
        store.SetValue(5, "GLACCOUNTS", "ACCOUNT", key, "", account);
    store.Close();
    db_forgetSetUp();
}

PayRunDriverResult ReversalFixture::post(const TempFolder& folder, bool gl,
                                         const std::function<void(std::vector<WorkRecord>&)>& shape,
                                         const std::function<std::vector<WorkRecord>()>& own) {
    CPayRunClient client;
    std::string problem;
    PayRunDriverResult r;
    // A failed open is handed back in `problem` with nothing posted, and the tests print that
    // text.
    if (!client.Open(folder.dir(), "01", &problem)) {
        r.problem = problem;
        return r;
    }
    // The GL files are opened after the client and before the payments are posted, and closed
    // again before the client is.
    if (gl) {
        gllive_open(folder.path().c_str(), "01");
        glreconcile_open(folder.path().c_str(), "01");
        client.SetGlPosting(true, true);
    }
    // `own` runs with the client open, so it can load employees. `shape` then works on the
    // finished results, and nothing is calculated again after it.
    std::vector<WorkRecord> payments = own ? own() : client.BuildPayments(kPayDate);
    if (shape)
        shape(payments);
    r = payrun_postPayments(client, payments, kPayDate);
    if (gl) {
        gllive_close();
        glreconcile_close();
    }
    client.Close();
    return r;
}

// Maps each file's path within the folder to its bytes, so two states of a folder can be compared
// whole.
std::map<std::string, std::string> ReversalFixture::snapshot(const TempFolder& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder.path())) {
        if (!e.is_regular_file())
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        out[std::filesystem::relative(e.path(), folder.path()).string()] = bytes.str();
    }
    return out;
}

std::vector<std::string> ReversalFixture::records(const TempFolder& folder, const std::string& name, int size) {
    std::string bytes = folder.read(name);
    std::vector<std::string> out;
    // Starts at the second slot, as the first is not a data record, and ignores an incomplete one
    // at the end. With a size of 100, a file of 350 bytes gives the records at 100 and 200.
    for (size_t at = static_cast<size_t>(size); at + static_cast<size_t>(size) <= bytes.size();
         at += static_cast<size_t>(size))
        out.push_back(bytes.substr(at, static_cast<size_t>(size)));
    return out;
}

Books books(const TempFolder& folder, const std::string& employee) {
    Books b;
    for (const std::string& r : ReversalFixture::records(folder, "payglfl.01", kGlBatchRecordSize)) {
        GlBatchRecord g = glbatch_unpack(reinterpret_cast<const unsigned char*>(r.data()));
        b.batch[g.account] += g.amountCents;
    }
    for (const std::string& r : ReversalFixture::records(folder, "payglfld.01", kGlDetailLineSize)) {
        GlDetailLine g = gldetail_unpack(reinterpret_cast<const unsigned char*>(r.data()));
        // A line counts for its debit account and against its credit account: 500 cents give +500
        // and -500.
        b.detail[g.debitAccount] += g.amountCents;
        b.detail[g.creditAccount] -= g.amountCents;
    }
    // Accounts that come to less than half a hundredth of a cent are dropped, so one that was
    // posted and reversed looks the same as one never touched.
    for (auto* m : {&b.batch, &b.detail})
        for (auto it = m->begin(); it != m->end();)
            it = std::fabs(it->second) < 0.005 ? m->erase(it) : std::next(it);
    CPayRunClient client;
    std::string problem;
    EXPECT_TRUE(client.Open(folder.dir(), "01", &problem)) << problem;
    payytd_record().address = EQLKEY(PAYYTD_KEY, employee.c_str());
    payytd_unpackFields(1);
    for (int f = 1; f <= 70; ++f)
        b.ytd.push_back(num_parse(payytd_field(f)));
    // The job number is padded with spaces to seven characters in the key.
    payjobm_record().address = EQLKEY(PAYJOBM_KEY, "1      ");
    payjobm_unpackFields(1);
    b.jobs = {num_parse(payjobm_field(JOB_MONTH_CENTS)), num_parse(payjobm_field(JOB_YEAR_CENTS))};
    paymast_record().address = EQLKEY(PAYMAST_ACCOUNT_KEY, employee.c_str());
    paymast_unpackFields(1);
    b.advance = paymast_field(EmpAdvance);
    CEiPeriodFile weeks;
    weeks.OpenFiles(folder.dir().c_str(), "01");
    // Without a record for the week, hours and wages stay 0.
    if (weeks.FindWeek(employee.c_str(), kPayDate, false) != 0) {
        weeks.ReadRecord(1);
        b.eiHours = weeks.GetFieldDouble(EIP_HOURS);
        b.eiWages = weeks.GetFieldDouble(EIP_WAGES);
    }
    weeks.CloseFiles();
    client.Close();
    return b;
}
