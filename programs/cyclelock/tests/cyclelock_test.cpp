// The period close program on the close-out fixture: its description texts, the month end with
// its questions, backups, close log and payroll-closed marker, the backup safety stops, the
// year end, payroll-alone, the same data as the close-out program's payroll month end, and its
// GL update after the month end.

#include "clientlock.h"
#include "closeoutfixture.h"
#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "datapath.h"
#include "glcloselog.h"
#include "glfixture.h"
#include "glupdate.h"
#include "glupdatedlg.h"
#include "hostconnection.h"
#include "input.h"
#include "isam.h"
#include "nonpostableaccountsdlg.h"
#include "payrollclose.h"
#include "payrunfiles.h"
#include "payytd.h"
#include "periodclose.h"
#include "periodclosedlg.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "taborder.h"
#include "tempfolder.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Runs an action on a modal dialog that the test itself cannot reach, because exec() blocks the
// caller. The timer fires inside the dialog's own event loop every 20 ms and ignores other modal
// windows until one of the wanted type is active. Call it before the code that opens the dialog.
template <typename Dialog>
void whenModal(std::function<void(Dialog*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            // Stopped before the action runs, so an action that spins the event loop cannot be
            // started twice. The timer is deleted later because this is its own callback.
            timer->stop();
            timer->deleteLater();
            action(d);
        }
    });
    timer->start();
}

// A pyclose naming the auto-backup client: no lines, one line, no triples, then the client.
std::string configuration(const std::string& client) {
    return "0\nx\n0\n" + client + "\n";
}

// Gives each test a fresh installation in a temporary folder and puts the global session,
// close-out state and host settings back afterwards, so that tests do not affect one another.
class CyclelockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the installation's paths are applied to g_session, since TearDown restores
        // from it.
        saved = g_session;
        g_closeout = CloseoutState{};
        closeout_setHoldMilliseconds(0);
        HostSettings host;
        host.timeoutSeconds = 2;
        host.infoPassword = "info";
        host_setSettings(host);
        in = closeoutFixture_createInstallation(tmp.path());
        closeoutFixture_applyToSession(in, g_session);
        g_session.user = "clerk";
        INTISAM(60, 120, 4);
        // Index 5 is the payroll folder; the tests look for the GL files, the marker among them,
        // under index 1.
        pay = in.folder[5];
    }
    void TearDown() override {
        // Closes the isam files while the temporary folder still exists; tmp is destroyed only
        // after TearDown.
        CLISAM();
        closeout_setHoldMilliseconds(1000);
        host_setSettings(HostSettings{});
        g_session = saved;
        g_closeout = CloseoutState{};
    }
    // A missing file reads as an empty string, so a comparison with expected bytes fails rather
    // than throwing.
    std::string read(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    void write(const fs::path& p, const std::string& bytes) {
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        f << bytes;
    }
    // Call it again after changing pyclose or the BAK folder: both are looked at only in
    // periodclose_openFiles, and a state read earlier keeps the old answer.
    PeriodCloseState open(int type = PERIOD_MONTH) {
        PeriodCloseState s;
        s.closeType = type;
        EXPECT_EQ(periodclose_openFiles(s), 1);
        return s;
    }
    // Every file of the folders by name, kit files by their records.
    std::map<std::string, std::string> contents(const fs::path& root) {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            if (!e.is_regular_file())
                continue;
            const std::string name = fs::relative(e.path(), root).string();
            // The client's hold, left by every program that worked in the client.
            if (name.rfind("qorclient.", 0) == 0)
                continue;
            std::string bytes = read(e.path());
            // Two databases with equal records can differ in their raw bytes, so the raw bytes are
            // dropped and replaced by the records in the order isam_nextRecord walks them. A file
            // that cannot be opened is left with empty contents.
            if (bytes.compare(0, 15, "SQLite format 3") == 0) {
                bytes.clear();
                if (OPNFIL(95, e.path().c_str(), ISAM_SHARED) == 0) {
                    if (GETFIL(95, 1) == 0) {
                        std::vector<char> r(static_cast<size_t>(GETFIL(95, 0)));
                        // Starts from 0 and ends when 0 comes back, so 0 is never a record's
                        // address here.
                        for (long a = isam_nextRecord(95, 0); a != 0; a = isam_nextRecord(95, a))
                            if (READREC(95, a, r.data()) == 0)
                                bytes.append(r.data(), r.size());
                    }
                    CLSFIL(95, 0);
                }
            }
            out[name] = bytes;
        }
        return out;
    }

    SessionEnvironment saved;
    TempFolder tmp;
    CloseoutInstallation in;
    fs::path pay;
};

TEST_F(CyclelockTest, DescriptionTexts) {
    write(pay / "pyclose.01", configuration("02"));
    PeriodCloseState month = open();
    EXPECT_EQ(month.autoBackupClient, "02");
    EXPECT_EQ(periodclose_caption(month), "Month End Closeout");
    std::string d = periodclose_description(month);
    EXPECT_EQ(d.rfind("End-of-Month Closeout\n\nThis option will perform the following Operations :\n\nA. The monthly "
                      "Payroll Summary Report will be reset to zero.\n\n",
                      0),
              0u);
    EXPECT_NE(d.find("Before continuing, it is advisable that you have run all necessary reports.\n"), std::string::npos);
    EXPECT_EQ(d.find("Last Month End"), std::string::npos) << "no close log yet";
    const std::string client = "\nAuto Backup Client: 02 ";
    // Compares the end of the text. Without a BAK folder nothing follows the blank after the
    // client number, so the description ends in "02 ".
    EXPECT_TRUE(d.size() > client.size() && d.substr(d.size() - client.size()) == client) << d;
    // The contents do not matter, as the date shown is the file's time of last change.
    write(pay / "payclslg.01", "x\n");
    fs::create_directories(pay / "BAK");
    // Opened anew so that the state sees the BAK folder just created; the close log's date is
    // looked up when the description is built.
    month = open();
    d = periodclose_description(month);
    EXPECT_TRUE(std::regex_search(d, std::regex("\n\nLast Month End : \\d\\d-[A-Z][a-z][a-z]-\\d\\d\n"))) << d;
    EXPECT_NE(d.find("\nAuto Backup Client: 02 (Backup Directory)"), std::string::npos);
    PeriodCloseState year = open(PERIOD_YEAR);
    EXPECT_EQ(periodclose_caption(year), "Year End Closeout");
    d = periodclose_description(year);
    EXPECT_NE(d.find("C. Accrued Holiday Pay will be carried forward\n\nD. EI Periods will be carried forward\n\n\n"),
              std::string::npos);
    EXPECT_EQ(d.find("Last Month End"), std::string::npos);
    // Set by hand to reach the wording that advises a backup, which is used when no automatic one
    // will be made.
    year.payAlone = true;
    d = periodclose_description(year);
    const std::string advice = "you have made a backup of your data and have run all necessary reports.";
    EXPECT_EQ(d.substr(d.size() - advice.size()), advice);
    // The 2 skips a, b and c, the 1 skips x, y and z, and the blank after 05 is trimmed.
    EXPECT_EQ(periodclose_autoBackupClient("2\na\nb\nc\n1\nx\ny\nz\n05 \n"), "05");
    // A count of 2 asks for three lines but only one follows, so no client is named.
    EXPECT_EQ(periodclose_autoBackupClient("2\na\n"), "");
}

TEST_F(CyclelockTest, MonthEndWithBackupsLogAndMarker) {
    write(pay / "pyclose.01", configuration("02"));
    PeriodCloseState s = open();
    ScriptedMessages messages;
    // The day count is -1 without a log, which is under the limit of 10.
    messages.answer(AnswerYes); // under 10 days: no close log yet
    messages.answer(AnswerYes); // confirm
    std::vector<std::string> statuses;
    closeout_setProgressSink({[&](int, const std::string& t, int) { statuses.push_back(t); }, {}, {}, {}});
    ASSERT_EQ(periodclose_proceed(s), 1);
    closeout_setProgressSink({});
    // At least two, because only the first two messages are fixed here; later ones would not fail
    // the test.
    ASSERT_GE(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].text, "Last month end was less than 10 days ago\n\nOverride and Close anyway?");
    EXPECT_EQ(messages.shown()[0].caption, "Warning");
    EXPECT_EQ(messages.shown()[1].text, "Proceed with Month End Closeout ?");
    EXPECT_EQ(messages.shown()[1].caption, "Confirm");
    EXPECT_TRUE(fs::exists(pay / "paymast.01M"));
    EXPECT_TRUE(fs::exists(pay / "paysumtx.01M"));
    EXPECT_TRUE(fs::exists(pay / "paymast.02")) << "the auto backup beside the client";
    // compare gives 0 on a match: the monthly copy is a database file like the one it came from.
    EXPECT_EQ(read(pay / "paymast.01M").compare(0, 15, "SQLite format 3"), 0);
    const std::string log = read(pay / "payclslg.01");
    // Anchored at both ends, so the log must hold exactly one line: 24 characters, then the kind
    // of close and a name in brackets.
    EXPECT_TRUE(std::regex_match(log, std::regex("^.{24}  Month - \\(.+\\) \n$"))) << log;
    // The marker lies in the GL folder; the file of the same name in the payroll folder is the
    // configuration written above.
    EXPECT_EQ(read(in.folder[1] / "pyclose.01"), "1\n");
    for (const char* t : {"Scanning Employees...", "Creating Monthly Backup...", "Creating Auto Backup..."})
        EXPECT_NE(std::find(statuses.begin(), statuses.end(), t), statuses.end()) << t;

    // Again with the backup directory: the auto backup goes into it.
    fs::create_directories(pay / "BAK");
    // With a BAK folder the configured client has to be the payroll client itself, so "02" would
    // now be refused.
    write(pay / "pyclose.01", configuration("01"));
    s = open();
    messages.clear();
    // The override question comes again, this time because the log was written moments ago and
    // gives 0 days.
    messages.answer(AnswerYes);
    messages.answer(AnswerYes);
    ASSERT_EQ(periodclose_proceed(s), 1);
    EXPECT_TRUE(fs::exists(pay / "BAK" / "paymast.01"));
}

// The first two cases stop at a question, before the client is taken. The last two are confirmed
// and stop in closeMonth's safety checks, ahead of the first copy, which is why they also end with
// "Month End not completed".
TEST_F(CyclelockTest, StopsChangeNothing) {
    struct Case {
        const char* name;
        bool bak;
        const char* client;
        std::vector<int> answers;
        std::vector<std::string> texts;
    } cases[] = {
        {"no override", false, "02", {AnswerNo}, {"Last month end was less than 10 days ago\n\nOverride and Close anyway?"}},
        {"not confirmed",
         false,
         "02",
         {AnswerYes, AnswerNo},
         {"Last month end was less than 10 days ago\n\nOverride and Close anyway?", "Proceed with Month End Closeout ?"}},
        {"backup directory, other client",
         true,
         "02",
         {AnswerYes, AnswerYes},
         {"Last month end was less than 10 days ago\n\nOverride and Close anyway?", "Proceed with Month End Closeout ?",
          "When using Backup Directory, client number must match backup Client\n\nPlease contact your System "
          "Administrator",
          "Month End not completed"}},
        {"no backup directory, same client",
         false,
         "01",
         {AnswerYes, AnswerYes},
         {"Last month end was less than 10 days ago\n\nOverride and Close anyway?", "Proceed with Month End Closeout ?",
          "Destination Client is same as source Client\n\nPlease contact your System Administrator",
          "Month End not completed"}},
    };
    const std::map<std::string, std::string> before = contents(pay);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bak)
            fs::create_directories(pay / "BAK");
        write(pay / "pyclose.01", configuration(c.client));
        // Taken after the configuration is written, so that the comparison covers only what the
        // close itself does.
        std::map<std::string, std::string> was = contents(pay);
        PeriodCloseState s = open();
        ScriptedMessages messages;
        for (int a : c.answers)
            messages.answer(a);
        EXPECT_EQ(periodclose_proceed(s), 0);
        EXPECT_EQ(messages.texts(), c.texts);
        // Only the two safety cases show a third message.
        if (messages.shown().size() > 2) {
            EXPECT_EQ(messages.shown()[2].caption, "Backup Safety");
        }
        EXPECT_EQ(contents(pay), was);
        EXPECT_FALSE(fs::exists(in.folder[1] / "pyclose.01"));
        // The next case must start without the folder, as its presence alone changes which safety
        // rule applies. Removing a folder that is not there is no error.
        fs::remove_all(pay / "BAK");
    }
    (void)before;
}

// Closes two identical copies of the payroll folder, one through periodclose_proceed and one
// through payrollclose_run, and expects the same data in both.
TEST_F(CyclelockTest, TheSameDataAsTheCloseOutProgramsMonthEnd) {
    const fs::path other = tmp.path() / "other";
    // Copied before either close runs, so both start from the same records.
    fs::copy(pay, other, fs::copy_options::recursive);
    write(pay / "pyclose.01", configuration("02"));
    write(other / "pyclose.01", configuration("02"));
    PeriodCloseState s = open();
    ScriptedMessages messages;
    ASSERT_EQ(periodclose_proceed(s), 1) << (messages.texts().empty() ? "" : messages.texts().back());
    // Only the payroll folder is redirected; the client and the rest of the loaded tables stay as
    // periodclose_openFiles left them.
    g_closeout.folder[MODULE_PAY] = other.string();
    ASSERT_EQ(payrollclose_run(CLOSE_MONTH), 1);
    auto data = [&](const fs::path& root) {
        std::map<std::string, std::string> m = contents(root);
        for (auto it = m.begin(); it != m.end();) {
            const std::string& n = it->first;
            // Leaves out what may differ without the data differing: backup copies such as
            // "paymast.01M" and "paymast.02", and the close log, whose lines carry a time.
            const bool aside = n.rfind("autoback", 0) == 0 || n.rfind("BAK", 0) == 0 ||
                               (n.size() > 3 && n.substr(n.size() - 3) == "01M") ||
                               (n.size() > 3 && n.substr(n.size() - 3) == ".02") || n.rfind("payclslg", 0) == 0;
            // erase returns the entry after the removed one, so the iterator stays valid in both
            // branches.
            it = aside ? m.erase(it) : std::next(it);
        }
        return m;
    };
    const auto a = data(pay), b = data(other);
    // With equal sizes, finding each file of one side in the other is enough to show that neither
    // has extra files.
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a)
        EXPECT_TRUE(b.count(name) && b.at(name) == bytes) << name;
}

TEST_F(CyclelockTest, PayrollAloneMakesNoOtherClientsBackupNorMarker) {
    write(pay / "pyclose.01", configuration("02"));
    PeriodCloseState s = open();
    // Set after open(), because periodclose_openFiles overwrites it from the session.
    s.payAlone = true;
    ScriptedMessages messages;
    ASSERT_EQ(periodclose_proceed(s), 1);
    // The monthly copy under the client's own number is still made; only the auto backup and the
    // marker are skipped.
    EXPECT_TRUE(fs::exists(pay / "paymast.01M"));
    EXPECT_FALSE(fs::exists(pay / "paymast.02"));
    EXPECT_FALSE(fs::exists(in.folder[1] / "pyclose.01"));
}

TEST_F(CyclelockTest, TheMarkerIsNotWrittenOverTheCloseConfiguration) {
    // The GL and the payroll in one folder under one client.
    g_session.glPath = pay.string() + "/";
    g_session.glClient = "01";
    write(pay / "pyclose.01", configuration("02"));
    // periodclose_openFiles reads the GL dates from the GL folder, which is now the payroll
    // folder.
    fs::copy_file(in.folder[1] / "gldate.01", pay / "gldate.01");
    PeriodCloseState s = open();
    ScriptedMessages messages;
    // The close itself succeeds; only the marker is held back, and the last message says so.
    ASSERT_EQ(periodclose_proceed(s), 1);
    EXPECT_EQ(read(pay / "pyclose.01"), configuration("02"));
    EXPECT_EQ(messages.texts().back(),
              "Payroll-closed marker not written: " + (pay / "pyclose.01").string() + " is the close configuration");
}

TEST_F(CyclelockTest, YearEndWarnsOfAnOpenMonth) {
    // The 2 on the first line marks a month still open, with a body of 2 * 632 bytes; once the
    // month is closed the line reads 0.
    write(pay / "paysumtx.01", "2\n1000\n" + std::string(2 * 632, 'p'));
    write(pay / "pyclose.01", configuration("02"));
    PeriodCloseState s = open(PERIOD_YEAR);
    ScriptedMessages messages;
    messages.answer(AnswerYes); // confirm
    // This question is answered by button position: 1 is No and 0 is Yes.
    messages.answer(1);         // month end not done: No, the default
    EXPECT_EQ(periodclose_proceed(s), 0);
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{"Proceed with Year End Closeout ?",
                                        "Warning, a Month End has not been performed\n\nContinue Anyway ?",
                                        "Year End not completed"}));
    EXPECT_EQ(messages.shown()[1].defaultButton, 1);
    // No copy exists, because the guard stops closeYear before its first backup.
    EXPECT_FALSE(fs::exists(pay / "paymast.01M"));
    messages.clear();
    messages.answer(AnswerYes);
    messages.answer(0);
    ASSERT_EQ(periodclose_proceed(s), 1);
    // Yes: the month's copy first, then the month closed, then the year with its own copies.
    const std::string year = std::to_string(payytd_taxYear(pay.string(), "01"));
    EXPECT_TRUE(fs::exists(pay / "paysumtx.01M"));
    // The copy still starts with 2, which shows it was taken before the month was closed; the live
    // file below starts with 0.
    EXPECT_EQ(read(pay / "paysumtx.01M").substr(0, 2), "2\n");
    EXPECT_TRUE(fs::exists(pay / ("payytd.01Y" + year)));
    EXPECT_EQ(read(pay / "paysumtx.01").substr(0, 2), "0\n");
    EXPECT_TRUE(std::regex_search(read(pay / "payclslg.01"), std::regex("  Year - \\(.+\\) \n$")));
    // A second year end would write over that year's copies: refused, every copy as it was.
    const std::map<std::string, std::string> before = contents(pay);
    // One answer is enough: the month is closed by now, so the open-month warning does not return
    // and the refusal is the second message.
    messages.clear();
    messages.answer(AnswerYes);
    EXPECT_EQ(periodclose_proceed(s), 0);
    ASSERT_GE(messages.texts().size(), 2u);
    EXPECT_EQ(messages.texts()[1].rfind("Year End copies for " + year + " already exist in ", 0), 0u);
    EXPECT_EQ(contents(pay), before);
}

// A close runs only with the client to itself, and names who else is in it.
TEST_F(CyclelockTest, AnotherProgramInTheClientStopsTheClose) {
    write(pay / "pyclose.01", configuration("02"));
    // A year end, so the question about the last ten days does not come up.
    PeriodCloseState s = open(PERIOD_YEAR);
    CClientLock other;
    // Even a shared hold by another program is enough to stop the close.
    ASSERT_TRUE(other.acquire(pay.string(), "01", CClientLock::Shared, "clerk - staffbook.qor"));
    const std::map<std::string, std::string> before = contents(pay);
    ScriptedMessages messages;
    messages.answer(AnswerYes);
    EXPECT_EQ(periodclose_proceed(s), 0);
    // Exactly two messages: the stop comes from payrollclose_takeClient, before closeHeld, so no
    // "Year End not completed" follows.
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{
                                    "Proceed with Year End Closeout ?",
                                    "The Year End cannot run while other programs are open on client 01:\n\n"
                                    "clerk - staffbook.qor\n\nClose them and try again."}));
    EXPECT_EQ(messages.shown()[1].caption, "Active Users");
    EXPECT_EQ(contents(pay), before);
    // Gone: the close runs.
    other.release();
    messages.clear();
    ASSERT_EQ(periodclose_proceed(s), 1) << messages.texts().back();
}

// Uses neither the fixture nor Start: names, tab order and font are set by the constructor alone.
TEST(CyclelockGlUpdate, ItsOwnIdsOrderAndFont) {
    // The close-out program's dialog shows the same fields in another order under other ids.
    CGLUpdateDlg dialog;
    // Each pair is an object name and its label; both date fields share one label and the buttons
    // have none.
    EXPECT_EQ(test_tabRows(&dialog), (TabRows{{"description1006", "Description"},
                                              {"audit1007", "Audit Number"},
                                              {"entryDate1010", "GL Entry Date"},
                                              {"from1004", "Transaction Dates"},
                                              {"to1005", "Transaction Dates"},
                                              {"update1008", ""},
                                              {"cancel", ""}}));
    EXPECT_EQ(dialog.objectName().toStdString(), "glUpdate130");
    EXPECT_EQ(dialog.font().family().toStdString(), "Arial");
    EXPECT_EQ(dialog.font().pointSize(), 8);
    EXPECT_EQ(dialog.updateButton()->text().toStdString(), "Update");
}

TEST_F(CyclelockTest, GlUpdateAfterTheMonthEnd) {
    // GL lines from the pay run's writer; one account not on the chart.
    {
        CPayRunFiles files;
        ASSERT_EQ(files.Open(pay.string() + "/", "01"), CPayRunFiles::Opened);
        // The amounts balance: 12345 - 10000 - 2345 = 0. Account 7000000 is the one the update has
        // to ask about.
        for (auto [account, cents] : {std::pair<const char*, double>{"1000000", 12345}, {"4000000", -10000},
                                      {"7000000", -2345}}) {
            GlBatchRecord r{account, cents, "0815C5", 2, 1};
            unsigned char image[kGlBatchRecordSize];
            glbatch_pack(r, image);
            ASSERT_TRUE(files.Append(CPayRunFiles::GlBatch, image));
        }
        ASSERT_TRUE(files.Close());
    }
    write(in.folder[1] / "gltr.01", "0\n0\n");
    write(in.folder[1] / "glyltx.01", "0\n0\n");
    // Fills g_closeout, whose GL period supplies the month checked below.
    PeriodCloseState s = open();
    ScriptedMessages messages;
    CGLUpdateDlg dialog;
    ASSERT_TRUE(dialog.Start());
    const int month = g_closeout.glPeriod.calendarMonth;
    // The proposed audit number is the calendar month plus 500, so August gives 508.
    EXPECT_EQ(dialog.auditInput()->GetValueStr(), std::to_string(month + 500));
    EXPECT_EQ(dialog.descriptionInput()->GetValueStr().rfind("Pay ME ", 0), 0u);
    EXPECT_EQ(dialog.countText()->text().toStdString(), "* Number of entries to process : 3 *");
    EXPECT_TRUE(dialog.updateButton()->isEnabled());
    // Set up before OnUpdate, which does not return while the accounts dialog is open.
    whenModal<CNonPostableAccountsDlg>([](CNonPostableAccountsDlg* d) {
        EXPECT_EQ(d->list()->topLevelItem(0)->text(0).toStdString(), "7000000");
        // This program's "GL Accounts", not the close-out program's.
        EXPECT_EQ(d->list()->topLevelItem(0)->text(1).toStdString(), "Not found");
        EXPECT_EQ(d->objectName().toStdString(), "glAccounts131");
        EXPECT_EQ(d->list()->objectName().toStdString(), "list1011");
        EXPECT_EQ(d->substituteInput()->objectName().toStdString(), "substitute1012");
        std::vector<std::string> labels;
        for (QLabel* label : d->findChildren<QLabel*>())
            labels.push_back(label->text().toStdString());
        EXPECT_EQ(labels, (std::vector<std::string>{"The following accounts are not post-able",
                                                    "Substitute Account"}));
        // The substitute takes the place of the account not found, letting the update go on.
        d->substituteInput()->SetValue("5000000");
        d->accept();
    });
    dialog.OnUpdate();
    EXPECT_EQ(dialog.cancelButton()->text().toStdString(), "Close");
    EXPECT_FALSE(dialog.updateButton()->isEnabled());
    // The batch file is back to its empty form, so the same lines cannot be posted a second time.
    EXPECT_EQ(read(pay / "payglfl.01"), "0\n0\n");
    const std::string gltr = read(in.folder[1] / "gltr.01");
    // One 88-byte header slot and three entries make 352 bytes.
    ASSERT_EQ(gltr.size(), 4u * 88);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(std::string(gltr.c_str() + n * 88 + 55), "Payroll 01 Update") << n;
    // Opened under file numbers of the test's own, with the usual ones put back after the check.
    glcloselog_setFileNumbers(70, 71);
    glcloselog_openOrCreate(in.folder[1].c_str(), "01");
    GlCloseLogEntry entry;
    EXPECT_FALSE(glcloselog_lastEntry('G', MODULE_PAY, "01", &entry)) << "no log entry";
    glcloselog_close();
    glcloselog_setFileNumbers(GLCLOSELOG_FILE, GLCLOSELOG_MOD_DATE_KEY);
    // No other message may appear: the update has to run through without a complaint of its own.
    for (const std::string& t : messages.texts())
        EXPECT_NE(t.find("Calendar bitmap"), std::string::npos) << t;
}

} // namespace
