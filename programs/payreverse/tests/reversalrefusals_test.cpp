// What the reversal refuses, leaving every file as it was, and what it writes beside the
// payment's own records: the deposit batch mark, the reconciliation entry, the GL lines it
// leaves out; and the payment list.
#include "paymentreversal.h"
#include "reversalfixture.h"

#include "datapath.h"
#include "datetext.h"
#include "flatrecordfile.h"
#include "gllive.h"
#include "isam.h"
#include "lockadvisefile.h"
#include "numtext.h"
#include "payadepb.h"
#include "paymast.h"
#include "payrunfiles.h"
#include "payytd.h"
#include "scriptedmessages.h"
#include "session.h"
#include "sessionenvironment.h"
#include "text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Collects the command's standard output in pieces of up to 255 characters, any trailing newline
// included. The loop reads until the pipe closes, so it waits for whatever still has that output
// open. An empty string comes back when popen fails.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

// Payroll and GL share one folder and one client number, so a single snapshot covers both. With
// reconcile false the reversal runs as payroll alone; with true it also works on the bank
// reconciliation file.
ReversalOptions optionsFor(const TempFolder& folder, bool reconcile) {
    ReversalOptions o;
    o.dataFolder = folder.dir();
    o.client = "01";
    o.payAlone = !reconcile;
    o.glFolder = folder.dir();
    o.glClient = "01";
    o.glReconcile = reconcile;
    return o;
}

// Posts the pending payment of the employee (00001 is paid by deposit, 00002 by cheque).
PaySummaryRecord postOne(const TempFolder& folder, const std::string& employee, bool gl,
                         const std::function<void(WorkRecord&)>& change = {}) {
    // The callback works on the pending payments before they are posted. It first drops the other
    // employees and then applies the optional change, so one call posts one employee's payment.
    PayRunDriverResult r = ReversalFixture::post(folder, gl, [&](std::vector<WorkRecord>& p) {
        // Exactly five characters are compared on both sides, so the match does not rely on a
        // terminator after the employee number in the work record.
        std::erase_if(p, [&](const WorkRecord& w) { return employee.compare(0, 5, w.employee, 5) != 0; });
        if (change)
            for (WorkRecord& w : p)
                change(w);
    });
    EXPECT_TRUE(r.updated) << r.problem;
    // The payment just posted is taken from the end of the summary file, as a posting appends its
    // record there. The unpacked copy gives the tests the cheque number, the net pay and the
    // deposit flag.
    std::vector<std::string> all = ReversalFixture::records(folder, "paysumty.01", kPaySummaryRecordSize);
    return paysummary_unpack(reinterpret_cast<const unsigned char*>(all.back().data()));
}

// Takes the last row of a list ordered by pay date, which is the employee's latest payment. 0
// means there is nothing to reverse, since summary records count from 1.
long recordOf(CPaymentReversal& reversal, const std::string& employee) {
    std::vector<ReversalRow> rows = reversal.ListPayments(employee);
    return rows.empty() ? 0 : rows.back().record;
}

// Each test starts with two posted payments, a cheque of 00002 and a deposit of 00001, both with
// their GL lines. The copies kept in cheque and deposit are what the files are compared with
// later.
class ReversalRefusals : public ::testing::Test {
protected:
    void SetUp() override {
        ReversalFixture::create(folder, false, 3);
        cheque = postOne(folder, "00002", true);
        deposit = postOne(folder, "00001", true);
        // The refusals differ for cheques and deposits, so a fixture that paid these two employees
        // otherwise would make the later checks meaningless. ASSERT stops the test here.
        ASSERT_TRUE(deposit.deposit);
        ASSERT_FALSE(cheque.deposit);
    }
    void TearDown() override {
        // Settings and session outlive a test because they are global. Without this reset a later
        // test could still run as the support account and be asked a question where it expects a
        // refusal.
        session_setSettings(SessionSettings{});
        g_session = SessionEnvironment{};
    }
    // The refusal's message alone, every file as it was.
    void expectRefused(const std::string& employee, long record, const std::string& text, CPaymentReversal& reversal) {
        // The snapshot is taken right before the call and compared right after it, so changes a
        // test makes between two refusals do not count. Clearing the messages lets the comparison
        // demand exactly one text.
        const auto before = ReversalFixture::snapshot(folder);
        messages.clear();
        EXPECT_EQ(reversal.Reverse(employee, record), CPaymentReversal::Refused);
        EXPECT_EQ(messages.texts(), std::vector<std::string>{text});
        EXPECT_TRUE(ReversalFixture::snapshot(folder) == before) << "a file changed after: " << text;
    }

    TempFolder folder;
    ScriptedMessages messages;
    PaySummaryRecord cheque, deposit;
};

TEST_F(ReversalRefusals, EachRefusalChangesNothing) {
    CPaymentReversal reversal(optionsFor(folder, true));
    ASSERT_TRUE(reversal.Open()) << reversal.Problem();
    // Both record numbers are looked up once and used for the whole test. They stay valid because
    // a refusal leaves the summary file alone.
    const long chequeRecord = recordOf(reversal, "00002");
    const long depositRecord = recordOf(reversal, "00001");
    ASSERT_GT(chequeRecord, 0);
    // The record belongs to 00002 while the employee passed is 00009. The reversal must notice
    // that the two do not go together.
    expectRefused("00009", chequeRecord, "Internal error 233 - Contact QOR", reversal);

    // The master record held by another process; the note names who holds it.
    TempFolder win;
    // The lock note and the helper's output go to a folder of their own, outside the one the
    // snapshots cover.
    g_session.winBasePath = win.path().string();
    // The address the key lookup gives is used twice, for the note and for the lock itself, so
    // that both speak of the same master record.
    const long master = EQLKEY(PAYMAST_ACCOUNT_KEY, "00002");
    {
        // The note only says who holds the record and locks nothing; the lock comes from the
        // helper process below. The files are closed again before the reversal has to read the
        // name from them.
        CLockAdviseFile advice;
        advice.SetCreateWhenMissing(true);
        ASSERT_TRUE(advice.OpenFiles(win.dir().c_str(), "qor"));
        advice.SetLock("01", "paymast", master, "clerk2");
        advice.CloseFiles();
    }
    // The helper runs in the background and the shell prints its process number. Both its outputs
    // go to a file: if it kept the pipe of popen open, run() would not return before the helper
    // ended.
    const std::string holder = std::string(QORKIT_PATH) + " lock " + folder.file("paymast.01") + " " +
                               std::to_string(master) + " 60 >" + win.file("held.txt") + " 2>&1 & echo $!";
    const std::string pid = run(holder);
    // Waits up to 400 times 50 ms, 20 seconds, for the helper to write its first output. Without
    // the wait the reversal could get to the record before the lock is held.
    for (int i = 0; i < 400 && win.read("held.txt").empty(); ++i)
        usleep(50000);
    expectRefused("00002", chequeRecord, "Employee Record is locked by another user (clerk2)", reversal);
    // The newline that echo left in pid only ends the shell command.
    run("kill " + pid);
    // Tries for up to 100 times 50 ms, 5 seconds, until the helper's lock is gone. The attempt
    // that returns 0 has itself taken the lock, which is why the record is freed afterwards.
    for (int i = 0; i < 100 && LOKREC(PAYMAST_FILE, ISAM_LOCK_NOWAIT, master) != 0; ++i)
        usleep(50000);
    LOKREC(PAYMAST_FILE, ISAM_LOCK_FREE, master);

    // The cheque cleared in the bank reconciliation.
    {
        char key[32] = {}, found[64] = {};
        // The key is the payroll source module 5 followed by the cheque number, left-aligned in
        // seven places: cheque 1000 gives 51000 and three blanks. Without the padding the key
        // would be shorter than eight characters.
        std::snprintf(key, sizeof key, "5%-7d", cheque.chequeNumber);
        long a = GTEKEY(GLRECONCILE_REFERENCE_KEY, key, found);
        ASSERT_NE(a, 0);
        glreconcile_record().address = a;
        glreconcile_record().unpack(1);
        // Status R is what makes the reversal see the cheque as cleared; an entry fresh from a
        // reversal carries U instead.
        text_copyBounded(glreconcile_field(GLR_STATUS), "R", 2);
        glreconcile_saveRecord(0);
    }
    expectRefused("00002", chequeRecord, "Payment has already been cleared in the GL, cannot reverse", reversal);

    // The deposit submitted to the bank.
    {
        MKN_SETUP(folder.dir().c_str(), "01");
        ASSERT_TRUE(payadepb_open(false));
        // The same call fetches the record with false and writes it back with true. A filled
        // submission date is all that turns this deposit into a submitted one.
        ASSERT_TRUE(payadepb_record(1, false));
        text_copyBounded(payadepb_current().submissionDate, "011626", sizeof payadepb_current().submissionDate);
        ASSERT_TRUE(payadepb_record(1, true));
        payadepb_close();
    }
    expectRefused("00001", depositRecord, "Auto deposit has been submitted, cannot reverse", reversal);
    // A support account is asked, No preset; No changes nothing.
    SessionSettings settings;
    // The user name qorsupport1 begins with this prefix, which makes the session an internal
    // account. The flat refusal for a submitted deposit then becomes a question.
    settings.internalAccountPrefix = "qorsupport";
    session_setSettings(settings);
    g_session.user = "qorsupport1";
    // Answers are button positions: 0 is Yes and 1 is No. The default is also 1, so pressing Enter
    // without reading leaves the payment alone.
    messages.answer(1);
    expectRefused("00001", depositRecord, "Auto deposit has been submitted, reverse anyway ? (Warranty Void)", reversal);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].labels, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(messages.shown()[0].defaultButton, 1);
    // The same question answered with Yes lets the reversal of the submitted deposit through.
    messages.answer(0);
    EXPECT_EQ(reversal.Reverse("00001", depositRecord), CPaymentReversal::Reversed);
    reversal.Close();

    // A missing summary file is named before anything is written.
    fs::rename(folder.file("paysumc.01"), folder.file("paysumc.keep"));
    CPaymentReversal again(optionsFor(folder, true));
    // Opening succeeds although paysumc.01 is gone; the file is missed only when a payment is to
    // be reversed.
    ASSERT_TRUE(again.Open());
    // The reconciliation entry of this cheque still has status R, yet the message names the file.
    // The check for the files therefore comes before the check for a cleared cheque.
    expectRefused("00002", chequeRecord, "Could not open " + folder.file("paysumc.01"), again);
    fs::rename(folder.file("paysumc.keep"), folder.file("paysumc.01"));
    again.Close();

    // The pay-transaction file held elsewhere keeps the reversal out.
    CFlatRecordFile held;
    // The file is held from within the same process, and Open() must still fail. Problem() then
    // gives the reason, as no message box is involved.
    ASSERT_EQ(held.open(folder.file("paytp.01"), 1260, "0\n"), CFlatRecordFile::Opened);
    CPaymentReversal third(optionsFor(folder, true));
    EXPECT_FALSE(third.Open());
    EXPECT_EQ(third.Problem(), "Another user is in Pay Employees or Timesheets");
}

TEST_F(ReversalRefusals, DepositMarkedDeletedAndChequeGetsReconcileEntry) {
    CPaymentReversal reversal(optionsFor(folder, true));
    ASSERT_TRUE(reversal.Open()) << reversal.Problem();
    // The deposit is reversed first and must leave this count as it is; the cheque after it must
    // add exactly one. In the other order a stray entry from the deposit would be harder to tell
    // apart.
    const long reconcileBefore = DATENT(GLRECONCILE_FILE);
    ASSERT_EQ(reversal.Reverse("00001", recordOf(reversal, "00001")), CPaymentReversal::Reversed);
    EXPECT_EQ(DATENT(GLRECONCILE_FILE), reconcileBefore) << "an auto deposit writes no reconciliation entry";
    ASSERT_EQ(reversal.Reverse("00002", recordOf(reversal, "00002")), CPaymentReversal::Reversed);
    EXPECT_EQ(DATENT(GLRECONCILE_FILE), reconcileBefore + 1);
    // The newest entry is the reversal's.
    char found[64] = {};
    long newest = 0;
    // Walks the whole index by date and id and keeps the last address, which is the highest key
    // and so the entry just added.
    for (long a = FRSKEY(GLRECONCILE_DATE_ID_KEY, found); a != 0; a = NXTKEY(GLRECONCILE_DATE_ID_KEY, found))
        newest = a;
    glreconcile_record().address = newest;
    glreconcile_record().unpack(1);
    auto field = [](int f) { return std::string(glreconcile_field(f)); };
    EXPECT_EQ(field(GLR_ACCOUNT), "1010000");
    // The entry carries the cheque's net pay with the sign turned, so the two entries cancel out.
    // It is dated with the pay date, while the system date further down is today's.
    EXPECT_EQ(field(GLR_AMOUNT), num_fixed(-cheque.net, 2));
    EXPECT_EQ(field(GLR_ENTRY_DATE), kPayDate);
    EXPECT_EQ(field(GLR_METHOD), "C");
    EXPECT_EQ(field(GLR_STATUS), "U");
    EXPECT_EQ(field(GLR_SOURCE_MODULE), "5");
    EXPECT_EQ(field(GLR_SOURCE_MODULE_NAME), "Payroll");
    EXPECT_EQ(field(GLR_SOURCE_TYPE), "C");
    EXPECT_EQ(field(GLR_SOURCE_TYPE_NAME), "Cheque");
    EXPECT_EQ(field(GLR_SOURCE_CLIENT), "01");
    EXPECT_EQ(field(GLR_CURRENT_MONTH), "Y");
    EXPECT_EQ(field(GLR_CURRENT_YEAR), "Y");
    EXPECT_EQ(field(GLR_REFERENCE), std::to_string(cheque.chequeNumber));
    EXPECT_EQ(field(GLR_VENDOR), "00002");
    EXPECT_EQ(field(GLR_SYSTEM_DATE), date_todayYYMMDD());
    reversal.Close();
    std::vector<std::string> batch = ReversalFixture::records(folder, "payadepb.01", kDepositBatchRecordSize);
    ASSERT_EQ(batch.size(), 1u);
    // The deposit stays in the batch file, which still has one record; only its first five
    // characters are overwritten with the mark.
    EXPECT_EQ(batch[0].substr(0, 5), "]]DEL");
    EXPECT_TRUE(messages.texts().empty());
}

// A payment without CPP and EI and with a deduction of a twentieth of a cent: the reversal
// writes no employer lines and no batch line under 0.001.
TEST(ReversalLines, NoEmployerLinesNorTinyBatchLines) {
    TempFolder folder;
    ScriptedMessages messages;
    ReversalFixture::create(folder, false, 3);
    postOne(folder, "00002", false, [](WorkRecord& w) {
        // The contributions are added to the net pay before they are set to zero, so the payment
        // still adds up. With 50 and 15, say, the net pay rises by 65. In the reverse order
        // nothing would be added.
        w.results.netPay += w.results.cppContribution + w.results.eiPremium;
        w.results.cppContribution = w.results.eiPremium = 0;
        // Half of the 0.001 limit: the amount is not zero, so only the limit can keep its line out
        // of the batch.
        w.results.deductionResult[3] = 0.0005;
    });
    // The posting has already written its own batch lines. Only those from this position on belong
    // to the reversal.
    const std::size_t before = ReversalFixture::records(folder, "payglfl.01", kGlBatchRecordSize).size();
    CPaymentReversal reversal(optionsFor(folder, false));
    ASSERT_TRUE(reversal.Open());
    ASSERT_EQ(reversal.Reverse("00002", recordOf(reversal, "00002")), CPaymentReversal::Reversed);
    reversal.Close();
    std::vector<std::string> batch = ReversalFixture::records(folder, "payglfl.01", kGlBatchRecordSize);
    // Without at least one new line the loop below would check nothing and still pass.
    ASSERT_GT(batch.size(), before);
    for (size_t i = before; i < batch.size(); ++i) {
        GlBatchRecord g = glbatch_unpack(reinterpret_cast<const unsigned char*>(batch[i].data()));
        EXPECT_NE(g.account, "5200000") << "an employer line";
        EXPECT_NE(g.account, "2110000");
        EXPECT_NE(g.account, "2120000");
        EXPECT_NE(g.account, "2200100") << "a line under 0.001";
        // The reversal's lines are dated with the day it is made and not with the pay date of the
        // payment.
        EXPECT_EQ(g.date, date_today());
    }
    // Here the whole detail file is checked, the posting's lines included, since neither side may
    // have an employer line when both contributions are zero.
    for (const std::string& r : ReversalFixture::records(folder, "payglfld.01", kGlDetailLineSize))
        EXPECT_NE(gldetail_unpack(reinterpret_cast<const unsigned char*>(r.data())).party, "EMPLR");
}

// The list: the employee's payments of the year by pay date, without reversals and reversed
// payments; a reversed payment's stub left unrenamed is renamed.
TEST(ReversalList, ListsByDateWithoutReversals) {
    TempFolder folder;
    ScriptedMessages messages;
    ReversalFixture::create(folder, false, 0);
    std::string file = "3\n";
    // The first record slot is the header: the count as text, filled up with zero bytes to the
    // size of one record. The payments follow from the second slot on.
    file.resize(kPaySummaryRecordSize, '\0');
    auto add = [&](const char* employee, const char* date, int cheque, char kind) {
        PaySummaryRecord s;
        s.employee = employee;
        s.chequeDate = date;
        s.chequeNumber = cheque;
        s.gross = 100 * cheque;
        unsigned char image[kPaySummaryRecordSize];
        paysummary_pack(s, image);
        // The kind is set in the packed image, after packing, so that nothing overwrites it. N is
        // listed as a cheque and Y as a deposit, while D marks the reversal of a payment.
        image[628] = static_cast<unsigned char>(kind);
        file.append(reinterpret_cast<const char*>(image), sizeof image);
    };
    // Dates are month, day and a year in which C6 is 2026 and C5 is 2025. The records are added
    // out of date order, and plain text order would put 1231C5 last although it is the earliest.
    add("00001", "0201C6", 5, 'N');
    add("00001", "0115C6", 6, 'Y');
    add("00002", "0101C6", 8, 'N');
    add("00001", "0110C6", 7, 'N');
    add("00001", "0110C6", 7, 'D');
    add("00001", "1231C5", 9, 'N');
    // Puts the real count, 6, over the one the header was started with. The slot keeps its size,
    // so the records stay where they are.
    std::snprintf(file.data(), 8, "%d\n", 6);
    folder.write("paysumty.01", file);
    fs::create_directories(folder.path() / "PAYSTUBS.01/00001");
    // The stub of cheque 7 still has its ordinary name although a D record exists for that cheque.
    // Listing the payments alone must add -reverse to it.
    folder.write("PAYSTUBS.01/00001/20260110-7.pdf", "%PDF");
    CPaymentReversal reversal(optionsFor(folder, false));
    ASSERT_TRUE(reversal.Open());
    std::vector<ReversalRow> rows = reversal.ListPayments("00001");
    reversal.Close();
    // Six records leave three rows: cheque 8 is another employee's, and cheque 7 drops out twice,
    // as the payment and as its reversal.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].cheque, 9);
    EXPECT_EQ(rows[1].cheque, 6);
    EXPECT_TRUE(rows[1].deposit);
    EXPECT_EQ(rows[2].cheque, 5);
    // Cheque 5 comes last by date but was added first. The row therefore gives its place in the
    // file, counted from 1 after the header, and not its place in the list.
    EXPECT_EQ(rows[2].record, 1);
    EXPECT_TRUE(fs::exists(folder.path() / "PAYSTUBS.01/00001/20260110-7-reverse.pdf"));
    EXPECT_TRUE(messages.texts().empty());
}

} // namespace

// The reversed cheque's entry in the cheque list shows it Canceled, as the cheque reconcile
// program marks a cancelled cheque; a cheque the list shows Cashed is not reversed.
TEST_F(ReversalRefusals, TheChequeListMarksTheReversedChequeCanceledAndACashedOneIsRefused) {
    // Reads the cheque list from disk at every call, so each status seen is the one in the file at
    // that moment.
    auto entries = [&] {
        std::vector<ChequeListRecord> out;
        for (const std::string& r : ReversalFixture::records(folder, "paychl.01", kChequeListRecordSize))
            out.push_back(chequelist_unpack(reinterpret_cast<const unsigned char*>(r.data())));
        return out;
    };
    // The question mark for an employee without an entry matches none of the expected statuses, so
    // a missing entry fails the check. The statuses used here are 0 outstanding, 1 cashed and 2
    // canceled.
    auto statusOf = [&](const std::string& employee) {
        for (const ChequeListRecord& c : entries())
            if (c.employee == employee)
                return c.status;
        return '?';
    };
    ASSERT_EQ(statusOf("00002"), '0');
    // Cashed: refused, nothing written.
    {
        std::vector<std::string> records =
            ReversalFixture::records(folder, "paychl.01", kChequeListRecordSize);
        std::string bytes = folder.read("paychl.01");
        // The entries come without the header, which takes up slot 0 of the file. Entry 0
        // therefore starts at one record size and entry 1 at two, and the status byte is found
        // from there.
        for (std::size_t i = 0; i < records.size(); ++i)
            if (chequelist_unpack(reinterpret_cast<const unsigned char*>(records[i].data())).employee ==
                "00002")
                bytes[(i + 1) * kChequeListRecordSize + kChequeListStatusAt] = '1';
        folder.write("paychl.01", bytes);
        ASSERT_EQ(statusOf("00002"), '1');
        CPaymentReversal reversal(optionsFor(folder, false));
        ASSERT_TRUE(reversal.Open()) << reversal.Problem();
        expectRefused("00002", recordOf(reversal, "00002"),
                      "Cheque " + std::to_string(cheque.chequeNumber) +
                          " is marked Cashed in the cheque list, cannot reverse",
                      reversal);
        // Closed before the file is written back, so the reversal does not have it open while its
        // content is replaced. The status returns to 0 for the second half of the test.
        reversal.Close();
        for (std::size_t i = 0; i < records.size(); ++i)
            if (chequelist_unpack(reinterpret_cast<const unsigned char*>(records[i].data())).employee ==
                "00002")
                bytes[(i + 1) * kChequeListRecordSize + kChequeListStatusAt] = '0';
        folder.write("paychl.01", bytes);
    }
    // Outstanding: reversed, and the list shows it Canceled; the other entries stay.
    CPaymentReversal reversal(optionsFor(folder, false));
    ASSERT_TRUE(reversal.Open()) << reversal.Problem();
    // Remembered so that the check afterwards shows only the reversed employee's entry was
    // touched.
    const char depositBefore = statusOf("00001");
    ASSERT_EQ(reversal.Reverse("00002", recordOf(reversal, "00002")), CPaymentReversal::Reversed);
    reversal.Close();
    EXPECT_EQ(statusOf("00002"), '2');
    EXPECT_EQ(statusOf("00001"), depositBefore);
    // The summary text can still be read after Close().
    EXPECT_NE(reversal.Done().find("the cheque list shows it Canceled"), std::string::npos)
        << reversal.Done();
}
