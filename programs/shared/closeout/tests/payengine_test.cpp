// The payroll close-out on a sample client: the month end and the year end of the employees,
// the jobs and the pay run's side files, and the locks that stop it before anything changes.

#include "closeoutfixture.h"
#include "closeoutstate.h"
#include "datapath.h"
#include "flatrecordfile.h"
#include "closeoutprogress.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "payadepb.h"
#include "payengine.h"
#include "payrollclose.h"
#include "payjobm.h"
#include "paymast.h"
#include "payrunlines.h"
#include "payytd.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// Looks the field up by its name, so the tests hold even if its position in the layout changes.
// Fields are numbered from 1 up to and including fieldCount, which leaves 0 free to mean that no
// field has that name.
int monthlyFlag() {
    for (int f = 1; f <= kEmployeeMasterRecord.fieldCount; ++f)
        if (std::strcmp(kEmployeeMasterRecord.fields[f].name, "Monthly Flag") == 0)
            return f;
    return 0;
}

// Fills up to size with NUL bytes, as the fixed-length headers need: record("5\n", 40) is two
// characters and 38 NULs. Longer text would be cut at size.
std::string record(const std::string& bytes, size_t size) {
    std::string r = bytes;
    r.resize(size, '\0');
    return r;
}

// Each test works on its own temporary installation with three employees and one job. SetUp gives
// the pay files known contents, run() performs a close inside one ISAM group, and employees(),
// yearToDate() and jobs() read one field back from all records as a joined string, so one
// comparison covers the whole file.
class PayEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_session;
        g_closeout = CloseoutState{};
        CloseoutFixtureOptions o;
        in = closeoutFixture_createInstallation(folder.path(), o);
        closeoutFixture_applyToSession(in, g_session);
        g_session.payAlone = 1;
        closeout_loadModuleTables();
        g_closeout.currentModule = MODULE_PAY;
        // The side files as a month of pay runs leaves them.
        std::string cheques = record("5\n", kChequeListRecordSize);
        // One cheque for each status, with '0' twice. A month end keeps '0' and '3', so
        // chequesKept collects three of the five images in file order, and the test for the month
        // end expects a header of 3 in front of them.
        for (char status : {'0', '1', '2', '3', '0'}) {
            ChequeListRecord c;
            c.chequeNumber = std::string("10") + status;
            c.employee = "000001";
            c.status = status;
            unsigned char image[kChequeListRecordSize];
            chequelist_pack(c, image);
            // The status has to sit at byte 31 of the packed image; a shift in the layout stops
            // the set-up here instead of showing up later as a puzzling difference.
            ASSERT_EQ(image[31], static_cast<unsigned char>(status));
            chequesKept += status == '0' || status == '3' ? std::string(reinterpret_cast<char*>(image), 40) : "";
            cheques += std::string(reinterpret_cast<char*>(image), 40);
        }
        write("paychl", cheques);
        std::string batch = record("3\n17\n", kDepositBatchRecordSize);
        // Only a deposit with a submission date above zero is dropped by the close. atol reads
        // "0115C6" as 115, since it stops at the letter, while "" and "000000" both give 0, so two
        // of the three records go into batchKept.
        for (const char* submitted : {"", "0115C6", "000000"}) {
            DepositBatchRecord d{};
            std::strcpy(d.employee, "00001");
            std::strcpy(d.payDate, "0115C6");
            std::strcpy(d.submissionDate, submitted);
            d.amount = 100;
            unsigned char image[kDepositBatchRecordSize];
            payadepb_pack(d, image);
            std::string r(reinterpret_cast<char*>(image), kDepositBatchRecordSize);
            batchKept += std::atol(submitted) > 0 ? "" : r;
            batch += r;
        }
        // A fourth record beyond the header's count of 3. The month end test expects it to be
        // gone, because its expected file is the header and batchKept with nothing after them.
        batch += "]]DEL" + std::string(kDepositBatchRecordSize - 5, ' ');
        write("payadepb", batch.substr(0, batch.size()));
        // The first number of each header matches the records that follow, here 2 of 632 bytes.
        // The bodies are one repeated letter, so a file cut back to its header differs plainly
        // from one left alone.
        write("paysumtx", "2\n1234\n" + std::string(632 * 2, 's'));
        write("paysumc", "4\n0\n" + std::string(44 * 4, 'c'));
        write("paysumty", "9\n0\n" + std::string(632 * 9, 'y'));
        write("payglfld", "5\n9\n" + std::string(68 * 5, 'd'));
        write("payglfl", "3\n0\n" + std::string(44 * 3, 'g'));
        INTISAM(20, 120, 4);
        // Employees not yet marked for the month, a job with its totals.
        MKN_SETUP(in.folder[5].c_str(), "01");
        paymast_openOrCreate();
        char key[64];
        // The flag starts as "N" for all employees, so a "Y" found after a run can only come from
        // the close. The address is set and the record unpacked before the field changes, so the
        // other fields are saved back with their own values.
        for (long a = FRSKEY(PAYMAST_ACCOUNT_KEY, key); a != 0; a = NXTKEY(PAYMAST_ACCOUNT_KEY, key)) {
            paymast_record().address = a;
            paymast_record().unpack(1);
            std::strcpy(paymast_field(monthlyFlag()), "N");
            paymast_saveRecord(0);
        }
        paymast_close();
        payjobm_openOrCreate();
        for (long a = FRSKEY(PAYJOBM_KEY, key); a != 0; a = NXTKEY(PAYJOBM_KEY, key)) {
            payjobm_record().address = a;
            payjobm_unpackFields(1);
            // Month and year hold different amounts above zero, which lets a test tell which of
            // the two a close has cleared.
            std::strcpy(payjobm_field(JOB_MONTH_CENTS), "1234");
            std::strcpy(payjobm_field(JOB_YEAR_CENTS), "56789");
            payjobm_saveRecord(0);
        }
        payjobm_close();
    }
    // g_session and g_closeout are global to the process, so both are put back for the tests that
    // follow.
    void TearDown() override {
        CLISAM();
        g_session = saved;
        g_closeout = CloseoutState{};
    }
    void write(const std::string& stem, const std::string& bytes) { folder.write("pay/" + stem + ".01", bytes); }
    std::string read(const std::string& stem) { return folder.read("pay/" + stem + ".01"); }
    // The group is committed whatever the close returns. A close that stops with 0 after changing
    // something would therefore leave that change in the files, where the comparisons of the tests
    // find it.
    int run(int mode) {
        g_closeout.closeMode = mode;
        isam_beginGroup();
        int result = closeout_runPAY();
        EXPECT_EQ(isam_commitGroup(), 0);
        return result;
    }
    // Each employee's field, or each year-to-date record's, joined by '|'.
    std::string employees(int field) {
        // Opens and closes the file on each call, so the text comes from what is stored at that
        // moment and no file stays open into the next close.
        MKN_SETUP(in.folder[5].c_str(), "01");
        paymast_openOrCreate();
        std::string out;
        char key[64];
        for (long a = FRSKEY(PAYMAST_ACCOUNT_KEY, key); a != 0; a = NXTKEY(PAYMAST_ACCOUNT_KEY, key)) {
            paymast_record().address = a;
            paymast_record().unpack(1);
            out += std::string(paymast_field(field)) + "|";
        }
        paymast_close();
        return out;
    }
    std::string yearToDate(int field) {
        MKN_SETUP(in.folder[5].c_str(), "01");
        payytd_openOrCreate();
        std::string out;
        char key[64];
        for (long a = FRSKEY(PAYYTD_KEY, key); a != 0; a = NXTKEY(PAYYTD_KEY, key)) {
            payytd_record().address = a;
            payytd_record().unpack(1);
            out += std::string(payytd_field(field)) + "|";
        }
        CLSFIL(PAYYTD_KEY, 3);
        CLSFIL(PAYYTD_FILE, 3);
        return out;
    }
    std::string jobs(int field) {
        MKN_SETUP(in.folder[5].c_str(), "01");
        payjobm_openOrCreate();
        std::string out;
        char key[64];
        for (long a = FRSKEY(PAYJOBM_KEY, key); a != 0; a = NXTKEY(PAYJOBM_KEY, key)) {
            payjobm_record().address = a;
            payjobm_unpackFields(1);
            out += std::string(payjobm_field(field)) + "|";
        }
        payjobm_close();
        return out;
    }
    SessionEnvironment saved;
    TempFolder folder;
    CloseoutInstallation in;
    std::string chequesKept, batchKept;
};

TEST_F(PayEngineTest, MonthEndResetsTheMonthAndKeepsWhatIsStillOpen) {
    const std::string ytdBefore = yearToDate(39);
    ASSERT_EQ(run(CLOSE_MONTH), 1);
    EXPECT_EQ(employees(monthlyFlag()), "Y|Y|Y|");
    EXPECT_EQ(jobs(JOB_MONTH_CENTS), "0|");
    EXPECT_EQ(read("paysumtx"), "0\n1234\n");
    EXPECT_EQ(read("paysumc"), "0\n");
    // Five cheques become three: the header count is rewritten and padded to 40 bytes, and the
    // records with status '1' and '2' are taken out without changing the others.
    EXPECT_EQ(read("paychl"), record("3\n", 40) + chequesKept);
    EXPECT_EQ(read("payadepb"), record("2\n17\n", kDepositBatchRecordSize) + batchKept);
    // The second header number, 9 before, takes the value of the first, 5, and the records behind
    // the header are gone. A year end sets both numbers to 0 instead.
    EXPECT_EQ(read("payglfld"), "5\n5\n");
    EXPECT_EQ(read("payglfl"), "0\n"); // payroll-alone: no GL to take it
    EXPECT_EQ(read("paysumty").substr(0, 4), "9\n0\n");
    EXPECT_EQ(yearToDate(39), ytdBefore);
}

TEST_F(PayEngineTest, YearEndClearsTheYearButKeepsHolidayPayWithheldAndTheEiPeriods) {
    const std::string withheld = yearToDate(38), period = yearToDate(71), hours = yearToDate(152);
    // Makes sure there are amounts to clear; if they were zero already, the check for zeros after
    // the close would prove nothing.
    ASSERT_NE(yearToDate(39), "0.00|0.00|0.00|");
    ASSERT_EQ(run(CLOSE_YEAR), 1);
    for (int f : {1, 18, 19, 37, 39, 46, 47, 70}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(yearToDate(f), "0.00|0.00|0.00|");
    }
    EXPECT_EQ(yearToDate(38), withheld);
    EXPECT_EQ(yearToDate(71), period);
    EXPECT_EQ(yearToDate(152), hours);
    EXPECT_EQ(jobs(JOB_YEAR_CENTS), "0|");
    EXPECT_EQ(read("paysumty"), "0\n");
    EXPECT_EQ(read("payglfld"), "0\n0\n");
    // The month's summary keeps its count of 2, since closeout_runPAY in year mode does not do the
    // month's work. The month end has to be run separately, as payrollclose_run does.
    EXPECT_EQ(read("paysumtx").substr(0, 7), "2\n1234\n");
}

// A child process holds one record or file while the parent tries a month end. The close has to
// return 0 with exactly one message, and the cheque list, the transaction summary and the
// employees' flags must read as they did before.
TEST_F(PayEngineTest, AHeldEmployeeOrPayRunFileStopsTheCloseBeforeAnyChange) {
    const std::string cheques = read("paychl");
    const std::string flags = employees(monthlyFlag());
    struct Case {
        const char* name;
        std::function<void()> hold; // in the child, which then waits
        const char* message;
    };
    const std::string payFolder = in.folder[5].string();
    // The flat files are static inside their lambdas because hold() returns before the child
    // starts to wait. A plain local would be destroyed at that return and would no longer hold the
    // file.
    const Case cases[] = {
        {"an employee",
         [&] {
             INTISAM(20, 20, 4);
             MKN_SETUP(payFolder.c_str(), "01");
             paymast_openOrCreate();
             char key[64];
             long a = FRSKEY(PAYMAST_ACCOUNT_KEY, key);
             LOKREC(PAYMAST_FILE, ISAM_LOCK_NOWAIT, a);
         },
         nullptr},
        {"the cheque list",
         [&] { static CFlatRecordFile f; f.open(payFolder + "/paychl.01", 40, "0\n"); },
         "Another user is processing payments"},
        {"the pay transactions",
         [&] { static CFlatRecordFile f; f.open(payFolder + "/paytp.01", 1260, "0\n"); },
         "Another user is in Pay Employees or Timesheets"},
        {"the deposit batch",
         [&] { static CFlatRecordFile f; f.open(payFolder + "/payadepb.01", 36, "0\n1\n"); },
         "Another user is in Pay Employees or Auto Deposits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two pipes keep the processes in step: ready tells the parent that the lock is held, and
        // stop keeps the child alive until the close has been tried. Without the first, the close
        // could run before the lock exists.
        int ready[2], stop[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(stop), 0);
        pid_t pid = fork();
        if (pid == 0) {
            c.hold();
            char b = 1;
            (void)!::write(ready[1], &b, 1);
            (void)!::read(stop[0], &b, 1);
            // _exit skips the static destructors and exit handlers inherited from the parent, so
            // the child does not run the test program's own clean-up.
            _exit(0);
        }
        char b;
        ASSERT_EQ(::read(ready[0], &b, 1), 1);
        ScriptedMessages messages;
        EXPECT_EQ(run(CLOSE_MONTH), 0);
        ASSERT_EQ(messages.texts().size(), 1u);
        if (c.message)
            EXPECT_EQ(messages.texts()[0], c.message);
        else
            EXPECT_NE(messages.texts()[0].find(") is locked by another user, cannot proceed"), std::string::npos)
                << messages.texts()[0];
        (void)!::write(stop[1], &b, 1);
        waitpid(pid, nullptr, 0);
        for (int fd : {ready[0], ready[1], stop[0], stop[1]})
            close(fd);
        EXPECT_EQ(read("paychl"), cheques);
        EXPECT_EQ(read("paysumtx").substr(0, 7), "2\n1234\n");
        EXPECT_EQ(employees(monthlyFlag()), flags);
    }
    // A missing cheque list: its message before any change.
    std::remove(folder.file("pay/paychl.01").c_str());
    ScriptedMessages messages;
    EXPECT_EQ(run(CLOSE_MONTH), 0);
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Could not open " + folder.file("pay/paychl.01")}));
    EXPECT_EQ(read("paysumtx").substr(0, 7), "2\n1234\n");
}

// The child changes an employee between the close's lock scan and its update. The close must read
// the record again once it gets the lock; saving a copy read earlier would put the old rate back
// over 25.00.
TEST_F(PayEngineTest, AChangeMadeWhileTheCloseWaitedIsKept) {
    ASSERT_STREQ(kEmployeeMasterRecord.fields[9].name, "Regular Rate");
    const std::string payFolder = in.folder[5].string();
    int lockNow[2], locked[2], go[2];
    ASSERT_EQ(pipe(lockNow), 0);
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(go), 0);
    pid_t pid = fork();
    if (pid == 0) {
        // Another program takes the first employee once the lock scan has passed, raises the
        // rate and lets go.
        char b = 1;
        (void)!::read(lockNow[0], &b, 1);
        INTISAM(20, 20, 4);
        MKN_SETUP(payFolder.c_str(), "01");
        paymast_openOrCreate();
        char key[64];
        const long a = FRSKEY(PAYMAST_ACCOUNT_KEY, key);
        LOKREC(PAYMAST_FILE, ISAM_LOCK_NOWAIT, a);
        (void)!::write(locked[1], &b, 1);
        (void)!::read(go[0], &b, 1);
        paymast_record().address = a;
        paymast_record().unpack(1);
        std::strcpy(paymast_field(9), "25.00");
        paymast_saveRecord(0);
        paymast_close();
        _exit(0);
    }
    char b = 1;
    CloseoutProgressSink sink;
    // The status text marks the moment when the scan is over and the updates begin. The callback
    // blocks until the child reports its lock, so the close is certain to meet a locked employee.
    sink.status = [&](int, const std::string& text, int) {
        if (text == "Updating Employees...") {
            (void)!::write(lockNow[1], &b, 1);
            (void)!::read(locked[0], &b, 1);
        }
    };
    const CloseoutProgressSink before = closeout_setProgressSink(sink);
    int asked = 0;
    // The first question about the locked record lets the child save and end, and only then
    // answers OK, so the next try finds the record free. The count of 1 checked below shows that
    // one retry was enough.
    msg_setHandler([&](const std::string&, const std::string&, int) {
        if (++asked == 1) {
            (void)!::write(go[1], &b, 1);
            waitpid(pid, nullptr, 0);
        }
        return static_cast<int>(AnswerOk);
    });
    g_closeout.closeMode = CLOSE_MONTH;
    EXPECT_EQ(closeout_runPAY(), 1);
    // Both callbacks capture locals of this test by reference, so they have to be removed before
    // it returns.
    msg_setHandler({});
    closeout_setProgressSink(before);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(employees(monthlyFlag()), "Y|Y|Y|");
    // The joined text starts with the first employee, the one the child changed, so the number
    // parsed from it is that employee's rate.
    EXPECT_EQ(num_parse(employees(9).c_str()), 25.0);
    for (int fd : {lockNow[0], lockNow[1], locked[0], locked[1], go[0], go[1]})
        close(fd);
}

// Goes through payrollclose_run instead of the engine alone. The summary count falling from 2 to 0
// shows that the month end ran, because a year end by itself leaves it at 2.
TEST_F(PayEngineTest, AYearEndWithTheMonthOpenRunsTheMonthEndFirst) {
    const std::string summary = read("paysumtx");
    ASSERT_EQ(closeout_monthlyTransactionsExist(MODULE_PAY), 1);
    ASSERT_TRUE(payrollclose_safetyCopy('Y'));
    EXPECT_EQ(folder.read("pay/autoback/paysumtx.01Y"), summary);
    INTISAM(20, 20, 4);
    ASSERT_EQ(OPNFIL(90, folder.file("pay/autoback/paymast.01Y").c_str(), ISAM_SHARED), 0);
    // Opens the copied employee file as an ISAM file and counts its three records, which shows
    // that the copy is usable and not merely present.
    EXPECT_EQ(DATENT(90), 3);
    CLSFIL(90, 0);
    ASSERT_EQ(payrollclose_run(CLOSE_YEAR), 1);
    EXPECT_EQ(read("paysumtx"), "0\n1234\n");
    EXPECT_EQ(employees(monthlyFlag()), "Y|Y|Y|");
    EXPECT_EQ(yearToDate(39), "0.00|0.00|0.00|");
    EXPECT_EQ(read("paysumty"), "0\n");
    EXPECT_EQ(read("payglfld"), "0\n0\n");
    EXPECT_EQ(closeout_monthlyTransactionsExist(MODULE_PAY), 0);
}

// Repeats the year end with the process killed at step 1, then 2, and so on, until a run gets
// through. After each kill and recovery the files must show either the old state or the finished
// close.
TEST_F(PayEngineTest, AYearEndKilledAtAnyStepIsWholeOrAsBefore) {
    namespace fs = std::filesystem;
    const fs::path pristine = folder.path() / "pristine";
    fs::copy(in.folder[5], pristine, fs::copy_options::recursive);
    // The year-to-date amounts come first and the two header texts last. The checks below rely on
    // this order when they look at the start and the last eight characters.
    auto state = [&] {
        return yearToDate(39) + yearToDate(38) + jobs(JOB_YEAR_CENTS) + "|" + read("paysumty").substr(0, 2) + "|" +
               read("payglfld").substr(0, 4);
    };
    const std::string before = state();
    // ISAM is shut down before the fork, and each child and the parent start it again for
    // themselves, so no open ISAM file is shared between the two processes.
    CLISAM();
    int crashes = 0;
    bool finished = false;
    std::string after;
    for (long at = 1; at < 3000 && !finished; ++at) {
        SCOPED_TRACE(at);
        pid_t pid = fork();
        if (pid == 0) {
            INTISAM(20, 120, 4);
            ScriptedMessages quiet;
            g_closeout.closeMode = CLOSE_YEAR;
            isam_setCrashAt(at);
            isam_beginGroup();
            // The child ends with 0 only if both the close and the commit succeed. A 3 fails the
            // assertion below, so an error return cannot pass for a completed close.
            int rc = closeout_runPAY() == 1 && isam_commitGroup() == 0 ? 0 : 3;
            CLISAM();
            _exit(rc);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        INTISAM(20, 120, 4);
        // Recovery has to come before state(). C++ does not fix the order in which the operands of
        // + are evaluated, so the side files could otherwise be read before an ISAM open had dealt
        // with the unfinished group.
        isam_recoverFolderOf((in.folder[5] / "x").c_str());
        const std::string now = state();
        CLISAM();
        if (!killed) {
            finished = true;
            after = now;
        } else {
            ++crashes;
            EXPECT_TRUE(now == before || now.find("0.00|0.00|0.00|") == 0) << now;
            // A changed state must be closed throughout: the year summary is "0" and both numbers
            // of payglfld are 0, so zeros in the year-to-date file alone are not enough.
            if (now != before) {
                EXPECT_EQ(now.substr(now.size() - 8), "|0\n|0\n0\n") << now;
            }
        }
        fs::remove_all(in.folder[5]);
        fs::copy(pristine, in.folder[5], fs::copy_options::recursive);
    }
    ASSERT_TRUE(finished);
    EXPECT_EQ(after.find("0.00|0.00|0.00|"), 0u);
    // Guards against a crash hook that does not fire: the first run would then finish at once, and
    // the loop would pass without having tested any kill.
    EXPECT_GE(crashes, 8);
    INTISAM(20, 120, 4);
}

} // namespace
