/*
 * Checks that a client folder made by payrollFixture_createClient can be read back through the
 * payroll modules. The first test makes client 01 with default options, looks for its files on
 * disk, then reads them through keyed lookups, table loaders and the name header. The second
 * passes its own options and compares counts and field values with them. Both tests change the
 * global g_session, so they copy it first, select folder and client with MKN_SETUP before opening
 * files, and finish with CLISAM and the restore.
 */
#include "datapath.h"
#include "deductionfile.h"
#include "deductiontable.h"
#include "isam.h"
#include "paycodefile.h"
#include "paycodetable.h"
#include "paydepos.h"
#include "paymast.h"
#include "payname.h"
#include "payrollfixture.h"
#include "paytp.h"
#include "payytd.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

namespace {

TEST(PayrollFixture, ClientFolderOpensThroughEveryPath) {
    TempFolder folder;
    // A copy by value: g_session is global to the test program, and later tests must not inherit
    // this folder.
    SessionEnvironment saved = g_session;
    g_session.winBasePath = folder.path().string();
    payrollFixture_createClient(folder.path(), "01");
    // EXPECT rather than ASSERT, so one run reports all the missing names, each printed by the
    // message.
    for (const char* name : {"paymast.01",
                             "payidx.01",
                             "paynidx.01",
                             "payytd.01",
                             "payydx.01",
                             "paypaycode.01",
                             "paydeduct.01",
                             "gllive.01",
                             "gllive_sysAudit.01",
                             "glreconcile.01",
                             "payjobm.01",
                             "paylive.01",
                             "paylivedet.01",
                             "payeiPeriod.01",
                             "paydepos.01",
                             "payratem.01",
                             "paynotm.01",
                             "paytrack.01",
                             "paytrack_secondary.01",
                             "paytp.01",
                             "payadepb.01",
                             "payname.01"})
        EXPECT_TRUE(std::filesystem::exists(folder.file(name))) << name;

    MKN_SETUP(folder.dir().c_str(), "01");
    db_openFile("paymast", PAYMAST_FILE, 3);
    db_openFile("payidx", PAYMAST_ACCOUNT_KEY, 3);
    db_openFile("paynidx", PAYMAST_NAME_KEY, 3);
    EXPECT_EQ(paymast_checkRecordSize(1), 0);
    EXPECT_EQ(DATENT(PAYMAST_FILE), PayrollFixture::kEmployees);
    // The lookup puts the record's address into the current record, and paymast_unpackFields then
    // fills the fields from there, so the order of the two lines matters.
    paymast_record().address = EQLKEY(PAYMAST_ACCOUNT_KEY, "00002");
    paymast_unpackFields(1);
    EXPECT_STREQ(paymast_field(EMP_NAME), "Brown, Bob");
    payytd_openOrCreate();
    // A newly created file would hold no records, so this count shows that payytd_openOrCreate
    // found the fixture's file.
    EXPECT_EQ(DATENT(PAYYTD_FILE), PayrollFixture::kEmployees);
    CPayCodeFile codes(31, 32);
    CDeductionFile deductions(30, 33);
    ASSERT_TRUE(codes.OpenFiles("", ""));
    ASSERT_TRUE(deductions.OpenFiles("", ""));
    EXPECT_EQ(paycode_loadTable(codes), PayrollFixture::kPayCodes);
    EXPECT_EQ(deduct_loadTable(deductions), PayrollFixture::kDeductions);
    paydepos_open();
    EXPECT_EQ(paydepos_readEmployee("1"), 0);
    ASSERT_EQ(paytp_open(), 1);
    // No payments are pending with the default options; the second test asks for five and gets
    // five.
    EXPECT_EQ(paytp_readAll(), 0);
    paytp_close();
    // Zeroed first, so a header that isn't read leaves an empty name and option 0, and both checks
    // below fail.
    CompanyHeader header{};
    payname_readHeader(folder.file("payname.01").c_str(), &header, "01");
    EXPECT_STREQ(header.companyName, "Sample Payroll Co.");
    EXPECT_EQ(header.laserOption, 1);
    CLISAM();
    g_session = saved;
}

} // namespace

namespace {

TEST(PayrollFixture, OptionsGiveMoreEmployeesProvincesAndPendingPayments) {
    TempFolder folder;
    SessionEnvironment saved = g_session;
    g_session.winBasePath = folder.path().string();
    PayrollFixtureOptions options;
    options.employees = 12;
    options.twoProvinces = true;
    options.pendingPayments = 5;
    payrollFixture_createClient(folder.path(), "02", options);
    // Compares everything from offset 800 to the end, so the file must be exactly 804 bytes long
    // with V232 as its last four.
    EXPECT_EQ(folder.read("payname.02").substr(800), "V232");
    EXPECT_EQ(folder.read("payprov.02").substr(0, 4), "ONT\n");
    MKN_SETUP(folder.dir().c_str(), "02");
    db_openFile("paymast", PAYMAST_FILE, 3);
    db_openFile("payidx", PAYMAST_ACCOUNT_KEY, 3);
    db_openFile("paynidx", PAYMAST_NAME_KEY, 3);
    EXPECT_EQ(DATENT(PAYMAST_FILE), 12);
    // Employee 00012 is the highest number when twelve are asked for, so its lookup also covers
    // the end of the range.
    const std::pair<const char*, const char*> provinces[] = {{"00001", "ON"}, {"00002", "MB"}, {"00012", "MB"}};
    for (const auto& [employee, province] : provinces) {
        paymast_record().address = EQLKEY(PAYMAST_ACCOUNT_KEY, employee);
        // Address 0 means that the key was not found; stopping here keeps the unpack from running
        // without a record.
        ASSERT_NE(paymast_record().address, 0) << employee;
        paymast_unpackFields(1);
        EXPECT_STREQ(paymast_field(109), province) << employee;
    }
    ASSERT_EQ(paytp_open(), 1);
    ASSERT_EQ(paytp_readAll(), 5);
    // The checks take entries 1 and 2 of the table, while payCode and rate are indexed from 0
    // within an entry.
    EXPECT_STREQ(paytp_table()[1].employee, "00001");
    EXPECT_EQ(paytp_table()[2].payCode[0], 1);
    EXPECT_DOUBLE_EQ(paytp_table()[1].rate[0], 20.0);
    paytp_close();
    CLISAM();
    g_session = saved;
}

} // namespace
