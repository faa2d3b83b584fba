/*
 * Runs the close of an EI pay period against small payroll files and compares the employees'
 * fields before and after. The fixture prepares three employees with known flags and EI history,
 * and state() reads them back as one string per employee number. Closing a period clears the
 * Cheque Issued flag of those paid, and shifts the EI history by one place for those not paid. Two
 * tests fork a second process that locks an employee, with pipes setting the order of events, and
 * another kills the close at successive writes.
 */
#include "closeoutfixture.h"
#include "closeoutstate.h"
#include "datapath.h"
#include "eiperiodclose.h"
#include "isam.h"
#include "killtest.h"
#include "msgseam.h"
#include "numtext.h"
#include "paymast.h"
#include "payrollfixture.h"
#include "payytd.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace {

class EiPeriodCloseTest : public ::testing::Test {
protected:
    void SetUp() override {
        payrollFixture_createClient(folder.path(), "01");
        g_closeout = CloseoutState{};
        g_closeout.folder[MODULE_PAY] = folder.path().string();
        g_closeout.client[MODULE_PAY] = "01";
        INTISAM(20, 60, 4);
        // The tests address these two fields by bare number, so a change in the record layout
        // stops here instead of filling a wrong field.
        ASSERT_STREQ(kEmployeeMasterRecord.fields[8].name, "Pay Period");
        ASSERT_STREQ(kEmployeeMasterRecord.fields[98].name, "Cheque Issued");
        // Weekly 1 paid, weekly 2 not paid, bi-weekly 3 paid.
        const char* periods[] = {"W", "W", "B"};
        const char* issued[] = {"Y", "N", "Y"};
        // MKN_SETUP names the folder and client that the open calls after it use, so it has to
        // come first.
        MKN_SETUP(folder.dir().c_str(), "01");
        paymast_openOrCreate();
        payytd_openOrCreate();
        char key[64];
        int n = 0;
        // Walks in account key order, which fixes the roles: numbers[0] is paid weekly, numbers[1]
        // unpaid weekly and numbers[2] paid bi-weekly.
        for (long a = FRSKEY(PAYMAST_ACCOUNT_KEY, key); a != 0 && n < 3; a = NXTKEY(PAYMAST_ACCOUNT_KEY, key), ++n) {
            paymast_record().address = a;
            paymast_record().unpack(1);
            std::strcpy(paymast_field(8), periods[n]);
            std::strcpy(paymast_field(98), issued[n]);
            std::strcpy(paymast_field(EMP_TERM_DATE), "");
            numbers[n] = paymast_field(EMP_NUMBER);
            paymast_saveRecord(0);
        }
        for (long a = FRSKEY(PAYYTD_KEY, key); a != 0; a = NXTKEY(PAYYTD_KEY, key)) {
            payytd_record().address = a;
            payytd_record().unpack(1);
            // Values sit at both ends of the history so that a shift shows: 100.00 in period 1
            // must move to 2, 27.00 from 27 to 28, and the old 28.00 must drop off. The hours do
            // the same over 54 places.
            std::strcpy(payytd_field(YTD_EI_PERIOD_1), "100.00");
            std::strcpy(payytd_field(YTD_EI_PERIOD_1 + 26), "27.00");
            std::strcpy(payytd_field(YTD_EI_PERIOD_1 + 27), "28.00");
            std::strcpy(payytd_field(YTD_EI_HOURS_1), "40.00");
            std::strcpy(payytd_field(YTD_EI_HOURS_1 + 53), "54.00");
            payytd_saveRecord(0);
        }
        // The files are closed again so that the code under test opens them itself and finds the
        // prepared records on disk.
        paymast_close();
        CLSFIL(PAYYTD_KEY, 3);
        CLSFIL(PAYYTD_FILE, 3);
    }
    void TearDown() override {
        msg_setHandler({});
        CLISAM();
        g_closeout = CloseoutState{};
    }
    // Per employee number: Cheque Issued and the EI fields 1, 2, 28 and hours 1, 2, 54.
    std::map<std::string, std::string> state() {
        MKN_SETUP(folder.dir().c_str(), "01");
        paymast_openOrCreate();
        payytd_openOrCreate();
        std::map<std::string, std::string> out;
        char key[64];
        for (long a = FRSKEY(PAYMAST_ACCOUNT_KEY, key); a != 0; a = NXTKEY(PAYMAST_ACCOUNT_KEY, key)) {
            paymast_record().address = a;
            paymast_record().unpack(1);
            std::string s = std::string(paymast_field(98));
            // The year-to-date key is built from the record's own fields, so the employee number
            // is put into the record before slotKeyText is called.
            std::snprintf(payytd_field(YTD_EMPLOYEE), 16, "%s", paymast_field(EMP_NUMBER));
            long y = EQLKEY(PAYYTD_KEY, payytd_record().slotKeyText(PAYYTD_KEY).c_str());
            // An employee without a year-to-date record yields the flag alone.
            if (y) {
                payytd_record().address = y;
                payytd_record().unpack(1);
                for (int f : {int(YTD_EI_PERIOD_1), YTD_EI_PERIOD_1 + 1, YTD_EI_PERIOD_1 + 27, int(YTD_EI_HOURS_1),
                              YTD_EI_HOURS_1 + 1, YTD_EI_HOURS_1 + 53})
                    s += std::string("|") + payytd_field(f);
            }
            out[paymast_field(EMP_NUMBER)] = s;
        }
        paymast_close();
        CLSFIL(PAYYTD_KEY, 3);
        CLSFIL(PAYYTD_FILE, 3);
        return out;
    }
    // Another program holds the second weekly employee until told to let go, and raises the
    // rate first when one is given; the write end of ready tells it holds the lock.
    pid_t holdSecondEmployee(int ready, int letGo, const char* rate) {
        // ISAM is shut down before the fork so that the two processes share no open files. The
        // caller must therefore call INTISAM again before using any file.
        CLISAM();
        const pid_t pid = fork();
        if (pid != 0)
            return pid;
        INTISAM(20, 20, 4);
        MKN_SETUP(folder.dir().c_str(), "01");
        paymast_openOrCreate();
        char key[64];
        long a = FRSKEY(PAYMAST_ACCOUNT_KEY, key);
        a = NXTKEY(PAYMAST_ACCOUNT_KEY, key);
        LOKREC(PAYMAST_FILE, ISAM_LOCK_NOWAIT, a);
        char b = 1;
        (void)!::write(ready, &b, 1);
        (void)!::read(letGo, &b, 1);
        if (rate) {
            // The record is read and changed under the lock, so the new rate is on disk before a
            // waiting close can get at it.
            paymast_record().address = a;
            paymast_record().unpack(1);
            std::strcpy(paymast_field(9), rate);
            paymast_saveRecord(0);
            paymast_close();
        }
        // _exit skips the destructors and exit handlers inherited from the test, among them the
        // one for the temporary folder the parent still uses. The lock ends with the process.
        _exit(0);
    }
    TempFolder folder;
    std::string numbers[3];
};

TEST_F(EiPeriodCloseTest, PayPeriodsCountedAndClosed) {
    std::vector<EiPayPeriodRow> rows = eiperiod_countPayPeriods();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].payPeriod, "W");
    // Only the paid weekly employee is counted, although the close below handles both and returns
    // 2.
    EXPECT_EQ(rows[0].employees, 1);
    EXPECT_EQ(rows[1].payPeriod, "B");
    EXPECT_EQ(rows[1].employees, 1);
    auto before = state();
    EXPECT_EQ(eiperiod_closePayPeriod("W"), 2);
    auto after = state();
    // Paid: only the flag. Not paid: the history moved on with a period of nothing.
    EXPECT_EQ(after[numbers[0]], "N" + before[numbers[0]].substr(1));
    // The shift in numbers: period 1 becomes 0.00, 100.00 arrives in 2 and 27.00 in 28; hours 1
    // becomes 0.00, 40.00 arrives in 2, and 54 is empty because 53 was.
    EXPECT_EQ(after[numbers[1]], "N|0.00|100.00|27.00|0.00|40.00|");
    EXPECT_EQ(after[numbers[2]], before[numbers[2]]);
    // Nobody of the closed period was paid since: the period is gone from the list.
    rows = eiperiod_countPayPeriods();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].payPeriod, "B");
}

TEST_F(EiPeriodCloseTest, KilledAtAnyWriteItClosesEveryEmployeeOrNone) {
    CLISAM();
    const auto before = state();
    CLISAM();
    // The saved copy lies beside the folder, not in it, as restore() deletes the whole folder.
    const std::filesystem::path saved = folder.path().string() + ".saved";
    std::filesystem::copy(folder.path(), saved, std::filesystem::copy_options::recursive);
    std::vector<std::pair<long, std::map<std::string, std::string>>> states;
    auto restore = [&] {
        std::filesystem::remove_all(folder.path());
        std::filesystem::copy(saved, folder.path(), std::filesystem::copy_options::recursive);
    };
    restore();
    ASSERT_EQ(test_killAtEveryWrite(
                  [](long at) {
                      INTISAM(20, 60, 4);
                      isam_setCrashAt(at);
                      eiperiod_closePayPeriod("W");
                  },
                  [&](long at, bool) {
                      // The state has to be read before restore() puts the old files back.
                      states.emplace_back(at, state());
                      CLISAM();
                      restore();
                  }),
              "");
    // The last state belongs to the run that reached its end. Checking it against the literal
    // keeps the comparison below from passing when nothing was closed at all.
    const auto after = states.back().second;
    EXPECT_EQ(after.at(numbers[1]), "N|0.00|100.00|27.00|0.00|40.00|");
    // Killed: everybody closed or nobody, so closing again moves nobody's history twice.
    for (const auto& [at, now] : states)
        EXPECT_TRUE(now == before || now == after) << "killed at write " << at << ": " << ::testing::PrintToString(now);
    std::filesystem::remove_all(saved);
}

TEST_F(EiPeriodCloseTest, ALockedEmployeeIsAskedForUntilFreed) {
    int ready[2], stop[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(stop), 0);
    const pid_t pid = holdSecondEmployee(ready[1], stop[0], nullptr);
    char b;
    // Blocks until the child has written its byte, which it does only once it holds the lock.
    ASSERT_EQ(::read(ready[0], &b, 1), 1);
    INTISAM(20, 60, 4);
    std::vector<std::string> asked;
    msg_setHandler([&](const std::string& text, const std::string& caption, int) {
        asked.push_back(caption + ": " + text);
        // Lets go at the second question, and waits for the child to end before answering, so the
        // next try finds the lock gone and exactly two questions are asked.
        if (asked.size() == 2) {
            (void)!::write(stop[1], &b, 1);
            waitpid(pid, nullptr, 0);
        }
        return static_cast<int>(AnswerOk);
    });
    EXPECT_EQ(eiperiod_closePayPeriod("W"), 2);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0].find("Locked: Employee "), std::string::npos);
    EXPECT_NE(asked[0].find("is locked by another user, OK to Retry"), std::string::npos);
    EXPECT_EQ(state()[numbers[1]].substr(0, 1), "N");
    for (int fd : {ready[0], ready[1], stop[0], stop[1]})
        close(fd);
}

// The rate is changed by the lock holder while the close waits. The close must read the record
// again once it has the lock; writing back an earlier copy would undo the 25.00.
TEST_F(EiPeriodCloseTest, AChangeMadeWhileTheCloseWaitedIsKept) {
    ASSERT_STREQ(kEmployeeMasterRecord.fields[9].name, "Regular Rate");
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t pid = holdSecondEmployee(ready[1], go[0], "25.00");
    char b;
    ASSERT_EQ(::read(ready[0], &b, 1), 1);
    INTISAM(20, 60, 4);
    int asked = 0;
    msg_setHandler([&](const std::string&, const std::string&, int) {
        if (++asked == 1) {
            (void)!::write(go[1], &b, 1);
            waitpid(pid, nullptr, 0);
        }
        return static_cast<int>(AnswerOk);
    });
    EXPECT_EQ(eiperiod_closePayPeriod("W"), 2);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(state()[numbers[1]].substr(0, 1), "N");
    MKN_SETUP(folder.dir().c_str(), "01");
    paymast_openOrCreate();
    char key[64];
    paymast_record().address = FRSKEY(PAYMAST_ACCOUNT_KEY, key);
    paymast_record().address = NXTKEY(PAYMAST_ACCOUNT_KEY, key);
    paymast_record().unpack(1);
    // Compared as a number, so the stored number of decimals does not matter.
    EXPECT_EQ(num_parse(paymast_field(9)), 25.0);
    paymast_close();
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        close(fd);
}

} // namespace
