/*
 * Runs the general ledger side of payroll against real files in a temporary folder: ledger lines,
 * cheque reconciliation, the job file, record size checks and the payroll account settings. The
 * modules keep their current record in global slots, so a test fills the slots, saves, and then
 * reads the same slots or the indexes to see what was stored. The fixture points the global
 * session at the folder, and the tests rely on that for calls that take no path. Where a module is
 * expected to end the program, the call runs in a child process.
 */
#include "datapath.h"
#include "gllive.h"
#include "glmast.h"
#include "isam.h"
#include "paygl.h"
#include "payjobm.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "settingsstore.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class GlFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The session is global, so TearDown puts it back. glClient differs from the other two
        // clients so that a test can see which one a ledger line was given.
        saved = g_session;
        g_session.winBasePath = folder.path().string();
        g_session.payClient = "01";
        g_session.currentClient = "01";
        g_session.glClient = "03";
        MKN_SETUP(folder.dir().c_str(), "01");
    }
    void TearDown() override {
        CLISAM();
        g_session = saved;
    }
    static GlDetailLine payrollLine(int audit = 0) {
        GlDetailLine l;
        l.party = "00042";
        l.reference = "1001";
        l.date = "1220G6";
        l.productText = "";
        l.subType = 1;
        l.lineType = 9;
        l.auditNumber = audit;
        return l;
    }
    std::string addLine(const char* systemDate) {
        gllive_fillFromPosting(payrollLine(), 5, systemDate, "09:30");
        // Account and type are set after the fill and before the save, so the saved record holds
        // these values.
        std::strcpy(gllive_field(GLL_ACCOUNT), "1000100");
        std::strcpy(gllive_field(GLL_TYPE), "D");
        // 1 adds a new record; the job file test passes 0 to rewrite an existing one.
        gllive_saveRecord(1);
        return gllive_field(GLL_SYSTEM_ID);
    }
    TempFolder folder;
    SessionEnvironment saved;
};

TEST_F(GlFilesTest, SystemIdsCountPerSystemDate) {
    gllive_open(folder.path().c_str(), "01");
    EXPECT_EQ(addLine("261220"), "000001");
    EXPECT_EQ(addLine("261220"), "000002");
    EXPECT_EQ(addLine("261221"), "000001");
    // A date earlier than those already stored still starts at 1, so the number follows the ids of
    // its own date and not the last line added.
    EXPECT_EQ(addLine("261219"), "000001");
    EXPECT_EQ(addLine("261220"), "000003");
    EXPECT_EQ(DATENT(GLLIVE_FILE), 5);
    char key[16] = {};
    EXPECT_NE(EQLKEY(GLLIVE_DATE_ID_KEY, "261220000003"), 0);
    // The date key holds the transaction date year first.
    ASSERT_NE(FRSKEY(GLLIVE_DATE_KEY, key), 0);
    // 1220G6 is keyed as G61220, so that years sort ahead of months. The key is longer than the
    // date, hence the comparison of six characters only.
    EXPECT_EQ(std::string(key, 6), "G61220");

    // An id another writer holds is handed back for the next number.
    gllive_record().clearSlots();
    std::strcpy(gllive_field(GLL_SYSTEM_DATE), "261220");
    std::strcpy(gllive_field(GLL_SYSTEM_ID), "000002");
    EXPECT_EQ(gllive_updateKey(GLLIVE_DATE_ID_KEY, 1), -1);
    gllive_close();
}

TEST_F(GlFilesTest, ExhaustedDayEndsTheProgramInsteadOfACorruptId) {
    gllive_open(folder.path().c_str(), "01");
    char key[16] = "261220999998";
    // The key goes straight into the index with no record behind it, which stages a nearly full
    // day without saving a line for each number.
    ASSERT_EQ(ADDKEY(GLLIVE_DATE_ID_KEY, key, 435, 0), 0);
    // With 999998 taken the day has no number left and gives -1, while the next day is unaffected
    // and starts at 1.
    EXPECT_EQ(gl_nextTransactionId("261220", GLLIVE_DATE_ID_KEY), -1);
    EXPECT_EQ(gl_nextTransactionId("261221", GLLIVE_DATE_ID_KEY), 1);
    // The pattern (.|\n)* lets the match run across line breaks in the message.
    EXPECT_EXIT(addLine("261220"), ::testing::ExitedWithCode(1),
                "Could not Add Key(.|\n)*GL Live SysDate\\+ID Key");
    EXPECT_EQ(DATENT(GLLIVE_FILE), 0);
}

TEST_F(GlFilesTest, PostingLineNaming) {
    struct Case {
        const char* name;
        int module;
        int lineType;
        int subType;
        int audit;
        const char* sourceType;
        const char* typeName;
        int field; // where the reference went
        // GLL_AUDIT comes first, GLL_AUDIT_OLD second: 1239 is expected as 123 and 1239, while
        // 1238 stays whole in both.
        const char* audits[2];
        // Y goes with audit number 0, N with a line that already has an audit number.
        const char* month;
    };
    // Line type 9 is a cheque from module 5 but a deposit from module 2, so the module takes part
    // in the choice. An unknown type shows its number in the name.
    const Case cases[] = {
        {"payroll cheque", 5, 9, 1, 0, "Q", "Cheque", GLL_CHEQUE, {"", ""}, "Y"},
        {"deposit", 2, 9, 1, 0, "P", "Deposit", GLL_ORDER, {"", ""}, "Y"},
        {"unknown", 5, 12, 1, 0, "U", "Unknown(12)", GLL_CHEQUE, {"", ""}, "Y"},
        {"sub-type 14", 3, 2, 14, 0, "B", "AP Discount", GLL_INVOICE, {"", ""}, "Y"},
        {"AR service charge", 2, 1, 4, 0, "A", "AR Service Charge", GLL_INVOICE, {"", ""}, "Y"},
        {"audit 1239", 5, 9, 1, 1239, "Q", "Cheque", GLL_CHEQUE, {"123", "1239"}, "N"},
        {"audit 1238", 5, 9, 1, 1238, "Q", "Cheque", GLL_CHEQUE, {"1238", "1238"}, "N"},
    };
    for (const Case& c : cases) {
        GlDetailLine l = payrollLine(c.audit);
        l.lineType = c.lineType;
        l.subType = c.subType;
        gllive_fillFromPosting(l, c.module, "261220", "09:30");
        EXPECT_STREQ(gllive_field(GLL_SOURCE_TYPE), c.sourceType) << c.name;
        EXPECT_STREQ(gllive_field(GLL_SOURCE_TYPE_NAME), c.typeName) << c.name;
        EXPECT_STREQ(gllive_field(c.field), "1001") << c.name;
        EXPECT_STREQ(gllive_field(GLL_AUDIT), c.audits[0]) << c.name;
        EXPECT_STREQ(gllive_field(GLL_AUDIT_OLD), c.audits[1]) << c.name;
        EXPECT_STREQ(gllive_field(GLL_CURRENT_MONTH), c.month) << c.name;
    }
    gllive_fillFromPosting(payrollLine(), 5, "261220", "09:30");
    EXPECT_STREQ(gllive_field(GLL_EMPLOYEE), "00042");
    EXPECT_STREQ(gllive_field(GLL_SOURCE_MODULE_NAME), "Payroll");
    EXPECT_STREQ(gllive_field(GLL_SOURCE_CLIENT), "01");
    EXPECT_STREQ(gllive_field(GLL_PAYROLL_CURRENT_YEAR), "Y");
    EXPECT_STREQ(gllive_field(GLL_SYSTEM_TIME), "09:30");
    // Module 1 takes glClient and files the party as a customer, where module 5 took 01 and filed
    // it as an employee.
    gllive_fillFromPosting(payrollLine(), 1, "261220", "09:30");
    EXPECT_STREQ(gllive_field(GLL_SOURCE_CLIENT), "03");
    EXPECT_STREQ(gllive_field(GLL_CUSTOMER), "00042");
}

TEST_F(GlFilesTest, PostingLineFromItsFileImage) {
    GlDetailLine l = payrollLine(77);
    l.debitAccount = "5000100";
    l.amountCents = 12345;
    unsigned char image[kGlDetailLineSize];
    gldetail_pack(l, image);
    // Two fixed positions are checked as well, because a pack and an unpack that were wrong in the
    // same way would still agree. The five characters of the party and their closing zero put the
    // reference at byte 6.
    EXPECT_STREQ(reinterpret_cast<char*>(image + 6), "1001");
    EXPECT_EQ(image[58], 9);
    GlDetailLine back = gldetail_unpack(image);
    EXPECT_EQ(back.party, "00042");
    EXPECT_EQ(back.date, "1220G6");
    EXPECT_EQ(back.debitAccount, "5000100");
    EXPECT_DOUBLE_EQ(back.amountCents, 12345);
    EXPECT_EQ(back.auditNumber, 77);
    EXPECT_EQ(back.subType, 1);
}

TEST_F(GlFilesTest, ChequesEnterTheReconciliationWithTheirSign) {
    glreconcile_open(folder.path().c_str(), "01");
    struct Case {
        double amount;
        const char* stored;
    };
    // Amounts are in cents and change sign on the way in: -123456 is stored as 1234.56 and 500 as
    // -5.00.
    const Case cases[] = {{-123456, "1234.56"}, {500, "-5.00"}, {-1, "0.01"}};
    int n = 0;
    for (const Case& c : cases) {
        ChequeListRecord cheque;
        cheque.chequeNumber = std::to_string(1001 + n);
        cheque.employee = "00042";
        cheque.amount = c.amount;
        cheque.date = "1220G6";
        cheque.bankAccount = "1000100";
        unsigned char image[kChequeListRecordSize];
        chequelist_pack(cheque, image);
        glreconcile_addCheque(chequelist_unpack(image), "261220", "10:00", "clerk");
        EXPECT_STREQ(glreconcile_field(GLR_AMOUNT), c.stored) << c.amount;
        // n goes up only here, after the cheque number was built from it, so cheque 1001 gets id
        // 000001. The fixed zeros suit ids of one digit.
        EXPECT_EQ(std::string(glreconcile_field(GLR_SYSTEM_ID)), "00000" + std::to_string(++n));
    }
    EXPECT_STREQ(glreconcile_field(GLR_STATUS), "U");
    EXPECT_STREQ(glreconcile_field(GLR_REFERENCE), "1003");
    EXPECT_EQ(DATENT(GLRECONCILE_FILE), 3);
    // The twelve-byte key is module 5, the reference padded with blanks to seven characters, and
    // four zero bytes.
    EXPECT_NE(EQLKEY(GLRECONCILE_REFERENCE_KEY, "51001   \0\0\0\0"), 0);
    glreconcile_close();
}

TEST_F(GlFilesTest, JobFileIsCreatedAndRekeyed) {
    payjobm_openOrCreate();
    payjobm_record().clearSlots();
    std::strcpy(payjobm_field(JOB_ACCOUNT), "5000100");
    std::strcpy(payjobm_field(JOB_DESCRIPTION), "Framing");
    std::strcpy(payjobm_field(JOB_NUMBER), "17");
    std::strcpy(payjobm_field(JOB_MONTH_CENTS), "12500");
    payjobm_saveRecord(1);
    long address = EQLKEY(PAYJOBM_KEY, "17     ");
    ASSERT_NE(address, 0);
    payjobm_record().address = address;
    payjobm_unpackFields(1);
    EXPECT_STREQ(payjobm_field(JOB_DESCRIPTION), "Framing");
    std::strcpy(payjobm_field(JOB_NUMBER), "18");
    // Saving under a changed number must remove the old key and point the new one at the same
    // record address.
    payjobm_saveRecord(0);
    EXPECT_EQ(EQLKEY(PAYJOBM_KEY, "17     "), 0);
    EXPECT_EQ(EQLKEY(PAYJOBM_KEY, "18     "), address);
    payjobm_close();
    payjobm_openOrCreate();
    // The second openOrCreate finds the file already there and must keep its one record.
    EXPECT_EQ(DATENT(PAYJOBM_FILE), 1);
}

TEST_F(GlFilesTest, RecordSizeMessages) {
    struct Case {
        const char* file;
        // A plain function pointer is enough: the glmast check needs a kit number, so a lambda
        // without captures supplies it.
        void (*check)();
        int kitNumber;
        const char* text;
    };
    const Case cases[] = {
        {"a.01", gllive_checkRecordSize, GLLIVE_FILE,
         "GLLive record Size is Incorrect \\(100\\)\\(435\\)\n\nCall Tessaly Data"},
        {"b.01", glreconcile_checkRecordSize, GLRECONCILE_FILE,
         "GL Reconcile record Size is Incorrect \\(100\\)\\(273\\)\n\nCall Tessaly Data"},
        {"c.01", payjobm_checkRecordSize, PAYJOBM_FILE,
         "Job File Record Size is Incorrect \\(100\\)\\(58\\)\n\nCall Tessaly Data"},
        {"d.01", [] { glmast_checkRecordSize(46); }, 46,
         "GL record Size is Incorrect \\(100\\)\\(450\\)\n\nCall Tessaly Data"},
    };
    for (const Case& c : cases) {
        // The file is left open under the module's own kit number, which is how the check finds
        // it; the name on disk plays no part.
        ASSERT_EQ(CREDAT(c.kitNumber, folder.file(c.file).c_str(), 100, 8192, 3), 0);
        EXPECT_EXIT(c.check(), ::testing::ExitedWithCode(1), c.text) << c.file;
    }
}

TEST_F(GlFilesTest, PayrollGlAccountsFromTheSettings) {
    CSettingsStore settings;
    settings.OpenOrCreate(5);
    {
        // Lives only for the first read, where empty settings must show exactly one message.
        ScriptedMessages messages;
        paygl_readAccounts(settings);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, "Could not read Payroll GL Accounts");
        EXPECT_EQ(messages.shown()[0].caption, "Contact Tessaly Data");
        EXPECT_EQ(g_payrollGlAccounts.entry[1].number, 0);
    }
    settings.Close();
    settings.OpenOrCreate(5);
    settings.SetValue(5, "GLACCOUNTS", "ACCOUNT", "BANK", "", "1000100");
    // The account table is counted from 1: BANK lands in entry 1 and HOLACCR in entry 8, and entry
    // 2, which was given no setting, stays empty.
    settings.SetValue(5, "GLACCOUNTS", "ACCOUNT", "HOLACCR", "", "2300100");
    paygl_readAccounts(settings);
    EXPECT_STREQ(g_payrollGlAccounts.entry[1].account, "1000100");
    EXPECT_STREQ(g_payrollGlAccounts.entry[8].code, "HOLACCR");
    EXPECT_STREQ(g_payrollGlAccounts.entry[8].description, "Vacation Accrual");
    EXPECT_STREQ(g_payrollGlAccounts.byNumber[8], "2300100");
    EXPECT_STREQ(g_payrollGlAccounts.entry[2].account, "");
    settings.Close();
}

} // namespace
