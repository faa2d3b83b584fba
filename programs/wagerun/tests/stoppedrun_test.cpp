// A pay run stopped part way in each dialog that posts, then processed again in the same session,
// ends with the books of a run that never stopped: every file's records the same (as sets, the
// clock fixed), the GL per account the same, cheque numbers unique and without a gap, a stub copy
// for every payment, no advance twice, no state left.

#include "calculatedlg.h"
#include "issueadvancesdlg.h"
#include "issuepaymentdlg.h"

#include "combobox.h"

#include "datapath.h"
#include "datetext.h"
#include "filetext.h"
#include "handover.h"
#include "input.h"
#include "isam.h"
#include "payadepb.h"
#include "paymast.h"
#include "payname.h"
#include "payrollfixture.h"
#include "payrunfiles.h"
#include "payrunlines.h"
#include "payrunupdate.h"
#include "paytp.h"
#include "reportctrl.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "settingsstore.h"
#include "tempfolder.h"
#include "text.h"
#include "workfields.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Every row of every table of a kit file; record and key entries without their addresses.
std::multiset<std::string> kitRows(const fs::path& path) {
    // A multiset ignores the order of the rows but keeps duplicates: rows written in another order
    // compare equal, a row posted twice does not.
    std::multiset<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, so it is closed here too. The
        // marker row keeps an unreadable file from looking like an empty one.
        sqlite3_close(db);
        rows.insert("<unreadable>");
        return rows;
    }
    std::vector<std::string> tables;
    sqlite3_stmt* s = nullptr;
    // sqlite_sequence holds SQLite's own autoincrement counters, not rows of the books, so it
    // stays out of the comparison.
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' AND name<>'sqlite_sequence'",
                       -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    for (const std::string& t : tables) {
        // From rec only img is read and from idx only k, since the place where a record was stored
        // may differ between two runs with the same content. Other tables count with all their
        // columns.
        const std::string what = t == "rec" ? "img" : t == "idx" ? "k" : "*";
        // SQL cannot bind a table or column name as a parameter, so the statement is put together
        // as text. The names come from the file's own schema.
        sqlite3_prepare_v2(db, ("SELECT " + what + " FROM " + t).c_str(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::string row = t + ":";
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                // SQLite returns a null pointer for NULL and for an empty blob; the empty literal
                // with length 0 then stands for both. The length is passed explicitly, so zero
                // bytes inside a record are kept.
                const void* b = sqlite3_column_blob(s, c);
                row += std::string(static_cast<const char*>(b ? b : ""),
                                   static_cast<size_t>(sqlite3_column_bytes(s, c)));
                // The separator keeps columns apart: without it "ab", "c" and "a", "bc" would give
                // the same row.
                row += '\x1f';
            }
            rows.insert(row);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return rows;
}

// What the books hold, file by file.
struct Books {
    std::map<std::string, std::multiset<std::string>> records; // a file's records (or its bytes)
    std::map<std::string, long long> glBatch, glDetail;        // cents per account
    std::vector<long> cheques, deposits;                       // the summaries' numbers
    std::set<std::string> stubCopies;
};

// Takes each regular file under the pay folder by its relative name and reduces it to what two
// runs must share: names for stub copies, cents per account for the GL files, records for the flat
// files, rows for SQLite files and the plain bytes for the rest.
Books books(const fs::path& pay) {
    Books b;
    const std::map<std::string, int> flat = {
        {"paysumtx.01", kPaySummaryRecordSize},   {"paysumty.01", kPaySummaryRecordSize},
        {"paysumc.01", kCostLineRecordSize},      {"paychl.01", kChequeListRecordSize},
        {"payadepb.01", kDepositBatchRecordSize}, {"paytp.01", kPayTransactionRecordSize}};
    for (const auto& e : fs::recursive_directory_iterator(pay)) {
        if (!e.is_regular_file())
            continue;
        const std::string name = fs::relative(e.path(), pay).string();
        std::string bytes;
        file_readAll(e.path().c_str(), bytes);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Only the name of a stub copy is kept, its content is not compared.
        if (name.rfind("PAYSTUBS.01/", 0) == 0) {
            b.stubCopies.insert(name);
            continue;
        }
        auto eachSlot = [&](int size, const std::function<void(const unsigned char*)>& each) {
            // Starts one record in, because the first slot is the header, and leaves out an
            // incomplete record at the end. With size 100 and 350 bytes it visits offsets 100 and
            // 200; 300 is dropped as 400 is past the end.
            for (size_t at = static_cast<size_t>(size); at + static_cast<size_t>(size) <= bytes.size();
                 at += size)
                each(reinterpret_cast<const unsigned char*>(bytes.data() + at));
        };
        if (name == "payglfl.01") {
            eachSlot(kGlBatchRecordSize, [&](const unsigned char* r) {
                GlBatchRecord g = glbatch_unpack(r);
                // An account not seen before starts at zero. Each amount is rounded to whole cents
                // before it is added, so the order of the lines cannot change the sum.
                b.glBatch[g.account] += std::llround(g.amountCents);
            });
        } else if (name == "payglfld.01") {
            eachSlot(kGlDetailLineSize, [&](const unsigned char* r) {
                GlDetailLine g = gldetail_unpack(r);
                // A line of 500 cents adds 500 to its debit account and takes 500 from its credit
                // account. Comparing the net per account lets a stopped run spread the same money
                // over more lines.
                b.glDetail[g.debitAccount] += std::llround(g.amountCents);
                b.glDetail[g.creditAccount] -= std::llround(g.amountCents);
            });
        } else if (flat.count(name)) {
            const int size = flat.at(name);
            std::multiset<std::string>& set = b.records[name];
            // The whole header slot is compared as well, with a prefix that sets it apart from the
            // records.
            set.insert("header:" + bytes.substr(0, std::min(bytes.size(), static_cast<size_t>(size))));
            // atol reads the digits at the start of the header as the number of records and stops
            // at the first other character.
            const long count = std::atol(bytes.c_str());
            long n = 0;
            eachSlot(size, [&](const unsigned char* r) {
                // Slots past the header's count do not belong to the file's records. With a count
                // of 3, slots 1 to 3 are taken and a fourth is ignored.
                if (++n <= count)
                    set.insert(std::string(reinterpret_cast<const char*>(r), static_cast<size_t>(size)));
            });
            if (name == "paysumtx.01")
                eachSlot(size, [&](const unsigned char* r) {
                    // The numbers go into vectors in file order, so a gap, a repeat or a changed
                    // order all show up as a difference.
                    PaySummaryRecord s = paysummary_unpack(r);
                    (s.deposit ? b.deposits : b.cheques).push_back(s.chequeNumber);
                });
        } else if (bytes.compare(0, 15, "SQLite format 3") == 0) {
            // The file is known by the text that opens every SQLite database, not by its name.
            // Rows are compared because the page layout may differ between databases with equal
            // content.
            b.records[name] = kitRows(e.path());
        } else {
            b.records[name] = {bytes};
        }
    }
    return b;
}

// Bonus has no main dialog of its own: run() reaches it through CCalculateDlg and its issue
// payment dialog, on a client without pending payments.
enum Dialog { Calculate, Advances, Bonus };

class StoppedRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        old = fs::current_path();
        // Fixes the clock once for the whole test, so the reference runs and the stopped runs
        // stamp their records with the same time.
        date_setNow(time(nullptr));
        setenv("QORPAYALONE", "YES", 1);
        setenv("QORPAYCL", "01", 1);
    }
    void TearDown() override {
        // The refused payment is a static setting that would outlive this test, for instance when
        // an assertion ends it before the second attempt.
        CPayRunUpdate::SetRefusedPayment(0);
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
            unsetenv(name);
        CLISAM();
        g_session = SessionEnvironment{};
        date_setNow(0);
        fs::current_path(old);
    }
    // A client of four employees with pending time sheets (the Calculate dialog) or advance rates,
    // made once for each dialog and copied for each run.
    fs::path client(const TempFolder& tmp, Dialog dialog) {
        fs::current_path(tmp.path());
        test_installResourcePictures(tmp.path());
        const fs::path pay = tmp.path() / "pay";
        // A reference into the map, so filling it below stores the folder for the next call with
        // the same dialog.
        std::unique_ptr<TempFolder>& made = pristine[dialog];
        if (!made) {
            made = std::make_unique<TempFolder>();
            create(made->path(), dialog);
        }
        // Each run starts from a copy of the same files, so a difference found at the end comes
        // from the run and not from the client's creation.
        fs::copy(made->path(), pay, fs::copy_options::recursive);
        setenv("QORPAYPATH", (pay.string() + "/").c_str(), 1);
        return pay;
    }
    static void create(const fs::path& pay, Dialog dialog) {
        PayrollFixtureOptions o;
        o.employees = 4;
        // Only the Calculate client gets pending payments; the other two start without them, so
        // their summaries hold just the advances or the bonus.
        o.pendingPayments = dialog == Calculate ? 4 : 0;
        payrollFixture_createClient(pay, "01", o);
        std::ofstream(pay / "paydepinfo.01") << "Enabled\n";
        // Opened for the set-up only. CLISAM at the end closes the files again before client()
        // copies the folder.
        INTISAM(20, 30, 4);
        MKN_SETUP((pay.string() + "/").c_str(), "01");
        {
            CSettingsStore store;
            store.OpenOrCreate(5);
            // BANK matters again later: the test looks up account 1010000 in the GL batch to prove
            // that the reference run booked something.
            const std::vector<std::pair<const char*, const char*>> accounts = {
                {"BANK", "1010000"}, {"FEDTAX", "2100000"}, {"CPP", "2110000"}, {"EI", "2120000"},
                {"TB", "5100000"},   {"EMPL", "5200000"},   {"ADV", "1200000"}, {"HOLACCR", "2300000"}};
            for (auto [key, account] : accounts)
                store.SetValue(5, "GLACCOUNTS", "ACCOUNT", key, "", account);
            store.Close();
        }
        if (dialog == Advances) {
            paymast_openOrCreate();
            for (const char* e : {"00001", "00002", "00003", "00004"}) {
                // The address found through the key is put into the record before it is unpacked
                // and saved, so the change goes to that employee's record.
                paymast_record().address = EQLKEY(PAYMAST_ACCOUNT_KEY, e);
                paymast_unpackFields(1);
                std::strcpy(paymast_field(110), "125.50");
                paymast_saveRecord(0);
            }
            paymast_close();
        }
        // An employer EI factor whose share of a part of the run rounds away from the run's own.
        const std::string header = (pay / "payname.01").string();
        CompanyHeader company{};
        // The header is read first and written back whole, so the fields other than line10 keep
        // their values.
        payname_readHeader(header.c_str(), &company, "01");
        text_copyBounded(company.line10, "1.37", sizeof company.line10);
        payname_writeHeader(header.c_str(), &company);
        CLISAM();
        db_forgetSetUp();
    }

    // Runs the dialog on the client: processing everything, refused at payment `refused` (0 none)
    // the first time and processed again then. Returns what the clerk was told at the stop.
    std::string run(Dialog dialog, int refused) {
        std::string told;
        // Runs between the two attempts. It keeps the last message for the caller, checks the
        // numbers offered next, clears the messages and lifts the refusal so that the second
        // attempt can go through.
        auto afterStop = [&](CQOR_Input* cheque, CQOR_Input* deposit, long wantCheque, long wantDeposit) {
            told = messages.texts().empty() ? "" : messages.texts().back();
            EXPECT_EQ(cheque->GetValueStr(), std::to_string(wantCheque)) << "the next free cheque";
            EXPECT_EQ(deposit->GetValueStr(), std::to_string(wantDeposit)) << "the next free deposit";
            messages.clear();
            CPayRunUpdate::SetRefusedPayment(0);
        };
        CPayRunUpdate::SetRefusedPayment(refused);
        if (dialog == Advances) {
            CIssueAdvancesDlg d;
            // Replaces delivery with a function that just returns 1, so no printer is needed.
            d.SetDelivery([](const std::string&) { return 1; });
            EXPECT_TRUE(d.Start());
            d.SetModeChooser([](int) { return ProcessUpdateOnly; });
            d.OnAutoAdd();
            // Worked out anew on each call, because the advances posted before the stop have left
            // the list by the second attempt.
            auto all = [&] {
                std::vector<int> rows;
                for (int r = 0; r < d.list()->GetRowCount(); ++r)
                    rows.push_back(r);
                return rows;
            };
            d.SelectRows(all());
            d.OnProcessSelected();
            if (refused) {
                // Employee 00001 is paid by deposit, the others by cheque, in that order.
                const int posted = refused - 1;
                EXPECT_EQ(d.list()->GetRowCount(), 4 - posted) << "the posted advances leave the list";
                // Numbering starts at cheque 1000 and deposit 1, and the first payment uses the
                // deposit. After three posted payments the next cheque is 1000 + 2 = 1002 and the
                // next deposit 2; after one, the cheque is still 1000.
                afterStop(d.nextCheque(), d.nextDeposit(), 1000 + std::max(0, posted - 1),
                          posted >= 1 ? 2 : 1);
                d.SelectRows(all());
                d.OnProcessSelected();
            }
            EXPECT_EQ(d.list()->GetRowCount(), 0);
            d.reject();
        } else {
            CCalculateDlg d;
            d.SetPeriodConfirmer([] { return true; });
            d.SetDelivery([](const std::string&) { return 1; });
            EXPECT_TRUE(d.Start());
            // The list also has rows with a negative key that are not payments; they are neither
            // selected nor counted.
            auto rows = [&] {
                std::vector<int> out;
                for (int r = 0; r < d.list()->GetRowCount(); ++r)
                    if (d.list()->GetRowKey(r) >= 0)
                        out.push_back(r);
                return out;
            };
            if (dialog == Calculate) {
                d.SetModeChooser([](int) { return ProcessUpdateAndPrint; });
                // This mode asks whether to go on with the update after printing, so an answer is
                // queued before processing.
                messages.answer(AnswerYes);
                d.SelectRows(rows());
                d.OnProcessSelected();
                if (refused) {
                    // Refusals count from 1: with refused = 3 two payments were posted, and 4 - 2
                    // = 2 rows must remain.
                    const int posted = refused - 1;
                    EXPECT_EQ(rows().size(), static_cast<size_t>(4 - posted))
                        << "the posted payments leave the list";
                    afterStop(d.nextCheque(), d.nextDeposit(), 1000 + std::max(0, posted - 1),
                              posted >= 1 ? 2 : 1);
                    // The second attempt prints and asks again, so it needs an answer of its own.
                    messages.answer(AnswerYes);
                    d.SelectRows(rows());
                    d.OnProcessSelected();
                }
                EXPECT_TRUE(rows().empty());
            } else {
                d.SetModeChooser([](int) { return ProcessUpdateOnly; });
                // The lambda holds references to locals of run(), which is sound because the
                // dialog is used up before run() returns. The ASSERT inside leaves only the
                // lambda.
                d.SetIssueRunner([&](CIssuePaymentDlg& issue) {
                    issue.OnEmployeeChosen("2");
                    issue.amountInput()->SetValue("750.00");
                    issue.OnChange();
                    ASSERT_TRUE(issue.Applied());
                    issue.OnProcess();
                    if (refused) {
                        // The only payment was the refused one, so both numbers are unused: still
                        // cheque 1000 and deposit 1. The same dialog then processes again without
                        // its fields being filled in anew.
                        afterStop(d.nextCheque(), d.nextDeposit(), 1000, 1);
                        issue.OnProcess();
                    }
                    // Index -1 is Qt's value for a combo box with nothing selected.
                    EXPECT_EQ(issue.employeeCombo()->currentIndex(), -1) << "posted and reset";
                });
                d.OnIssuePayment(ExtraBonus);
            }
            d.reject();
        }
        return told;
    }
    fs::path old;
    ScriptedMessages messages;
    // googletest makes a new fixture object for each test, so these folders are shared by the runs
    // of one test and removed after it.
    std::map<Dialog, std::unique_ptr<TempFolder>> pristine;
};

TEST_F(StoppedRunTest, ProcessedAgainTheBooksAreThoseOfARunThatNeverStopped) {
    struct Case {
        const char* name;
        Dialog dialog;
        int stoppedAfter; // payments posted before the refused one
        int payments;
        const char* who; // the employee whose payment stopped the run
    };
    // The refused payment is stoppedAfter + 1: after 2 posted payments the third is refused, which
    // is employee 3. Bonus has one payment, so n-1 is 0, and its employee is the one chosen in
    // run().
    const Case cases[] = {
        {"Calculate after 1", Calculate, 1, 4, "2"},   {"Calculate after 2", Calculate, 2, 4, "3"},
        {"Calculate after n-1", Calculate, 3, 4, "4"}, {"Advances after 1", Advances, 1, 4, "2"},
        {"Advances after 2", Advances, 2, 4, "3"},     {"Advances after n-1", Advances, 3, 4, "4"},
        {"Bonus after n-1", Bonus, 0, 1, "2"},
    };
    std::map<Dialog, Books> reference;
    for (Dialog dialog : {Calculate, Advances, Bonus}) {
        TempFolder tmp;
        const fs::path pay = client(tmp, dialog);
        run(dialog, 0);
        // Only the Calculate run prints before updating and may bring up this question; any other
        // text means that the reference run itself went wrong.
        for (const std::string& text : messages.texts())
            EXPECT_EQ(text, "Printing complete, continue with update ?");
        reference[dialog] = books(pay);
        // Two empty sets of books would compare equal, so the reference must first prove that it
        // posted something.
        ASSERT_NE(reference[dialog].glBatch["1010000"], 0) << "the bank account is booked";
        ASSERT_FALSE(reference[dialog].records["paysumtx.01"].empty());
        messages.clear();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        const fs::path pay = client(tmp, c.dialog);
        const std::string told = run(c.dialog, c.stoppedAfter + 1);
        // For the case "Calculate after 2" the text must contain "2 of 4 payments were posted
        // before the pay run stopped".
        EXPECT_NE(told.find(std::to_string(c.stoppedAfter) + " of " + std::to_string(c.payments) +
                            " payments were posted before the pay run stopped"),
                  std::string::npos)
            << told;
        EXPECT_NE(told.find(std::string("Employee ") + c.who + " could not be posted (the disk is full)"),
                  std::string::npos)
            << told;
        const Books b = books(pay);
        const Books& want = reference[c.dialog];
        // This loop finds files that are missing or differ, the next one files that only the
        // stopped run left behind. Going name by name puts the file into the failure message.
        for (const auto& [name, records] : want.records)
            EXPECT_TRUE(b.records.count(name) && b.records.at(name) == records) << name;
        for (const auto& [name, records] : b.records)
            EXPECT_TRUE(want.records.count(name)) << name << " is left over";
        EXPECT_EQ(b.glBatch, want.glBatch);
        EXPECT_EQ(b.glDetail, want.glDetail);
        EXPECT_EQ(b.stubCopies, want.stubCopies);
        EXPECT_EQ(b.cheques, want.cheques);
        EXPECT_EQ(b.deposits, want.deposits);
        messages.clear();
    }
    // The run that never stopped numbers without a gap and keeps a copy of every stub.
    const Books& calc = reference[Calculate];
    // Four payments make one deposit, number 1, and three cheques, 1000 to 1002; with a stub for
    // each that gives four copies.
    EXPECT_EQ(calc.cheques, (std::vector<long>{1000, 1001, 1002}));
    EXPECT_EQ(calc.deposits, (std::vector<long>{1}));
    EXPECT_EQ(calc.stubCopies.size(), 4u);
    EXPECT_EQ(reference[Advances].cheques, (std::vector<long>{1000, 1001, 1002}));
    EXPECT_EQ(reference[Advances].stubCopies.size(), 4u);
}

} // namespace
