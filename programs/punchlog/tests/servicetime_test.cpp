/*
 * Tests service work from the page down to the stored bytes: a clocked-in technician enters an
 * order, starts or ends time on it, and ended time is posted as a labour line of that order. The
 * fixture lays out payroll and inventory folders, fixes the local clock and runs a scripted server
 * that reports the same moment. Tests call the page's handlers or the clock and service functions
 * directly, then read records back at fixed offsets. at() makes the server, so it has to run
 * before start(), which hands the port on.
 */
#include "clockfile.h"
#include "clockpage.h"
#include "combobox.h"
#include "datapath.h"
#include "datetext.h"
#include "hostconnection.h"
#include "inventoryfixture.h"
#include "input.h"
#include "isam.h"
#include "killtest.h"
#include "otherlayouts.h"
#include "paymast.h"
#include "qorcommon.h"
#include "handover.h"
#include "payrollfixture.h"
#include "reportctrl.h"
#include "scriptedmessages.h"
#include "scriptedserver.h"
#include "servicefiles.h"
#include "servicetimepage.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "timecardsdlg.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::time_t localMoment(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    // tm counts years from 1900 and months from 0, so January 2026 is stored as 126 and 0.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    // A negative value leaves it to mktime to find out whether daylight saving time applies at
    // that moment.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// The stored record at the address, through the program's own open file.
std::string bytesOf(int fileNumber, int length, long address) {
    // READREC is given no length, so the caller must pass the full record length of that file for
    // the buffer to be large enough.
    std::string image(static_cast<size_t>(length), '\0');
    READREC(fileNumber, address, image.data());
    return image;
}
// These must be the numbers the program itself opens the two files under, because bytesOf and
// linesOf read through its open files. The kill test opens the files under the same numbers for
// that reason.
constexpr int kTimeFile = 30, kDetailFile = 33;

// The lines of an order in the detail file.
std::vector<std::string> linesOf(const std::string& order) {
    std::vector<std::string> out;
    long at = 0;
    // Passing 0 asks for the first record, and 0 comes back after the last. The walk needs the
    // data file alone and no index, so it also works where only that file is open.
    while ((at = isam_nextRecord(kDetailFile, at)) != 0) {
        const std::string image = bytesOf(kDetailFile, kServiceDetailLength, at);
        // The order number fills the first seven bytes, so callers must pass it padded:
        // \"0000123\" matches, \"123\" never would.
        if (image.substr(0, 7) == order)
            out.push_back(image);
    }
    return out;
}

// Each test starts at 09:10 on 15 January 2026 with both clients' files written and no window yet;
// start() builds the window once the test has arranged what it needs. Employee 1 has a cost
// designation marked Y, employee 2 one marked N, and employee 9 is terminated.
class ServiceWork : public ::testing::Test {
protected:
    void SetUp() override {
        old = fs::current_path();
        fs::current_path(tmp.path());
        fs::create_directories(pay);
        fs::create_directories(win);
        fs::create_directories(inv);
        payrollFixture_createClient(pay, "01");
        INTISAM(8, 8, 4);
        MKN_SETUP(pay.c_str(), "01");
        paymast_openOrCreate();
        paymast_record().clearSlots();
        std::snprintf(paymast_field(EMP_NUMBER), 6, "00009");
        std::snprintf(paymast_field(EMP_NAME), 20, "Zed, Tom");
        // The date text is month, day and a coded year: the 15 January 2026 of these tests is
        // stored as 0115C6, so this employee left ten days earlier.
        std::snprintf(paymast_field(EMP_TERM_DATE), 8, "0105C6");
        paymast_saveRecord(1);
        paymast_close();
        // The kit is shut down here because inventoryFixture_write starts and ends a run of its
        // own.
        CLISAM();
        db_forgetSetUp();
        order123 = inventoryFixture_write(inv);
        tmp.write("inv/invsetup.inf", "TIMECARDS_SVCORDERS 01\n");
        HostSettings settings;
        settings.timeoutSeconds = 2;
        settings.infoPassword = "info-secret";
        host_setSettings(settings);
        svc_setLockWaitMilliseconds(200);
        at(9, 10);
    }
    void TearDown() override {
        // The window goes first, while the server and the open files it uses still exist; the
        // working directory is moved back before tmp is destroyed.
        dialog.reset();
        server.reset();
        test_clearHandOver();
        CLISAM();
        db_forgetSetUp();
        date_setNow(0);
        host_setSettings(HostSettings{});
        g_session = SessionEnvironment{};
        fs::current_path(old);
    }
    // The server's clock (and the local one) on 15 January 2026 at the hour.
    void at(int hour, int minute) {
        date_setNow(localMoment(2026, 1, 15, hour, minute));
        char time[16];
        // The seconds are fixed at 05, which is why the tests find 091005 and 104005 in the exact
        // stamps.
        std::snprintf(time, sizeof time, "%02d:%02d:05", hour, minute);
        using S = ScriptedServer;
        std::vector<S::Script> scripts;
        // A script ends by closing the connection, so a further connection needs a script of its
        // own.
        for (int i = 0; i < 8; ++i) {
            S::Script s = S::login("Welcome\r\n");
            s.push_back(S::say(std::string("Server Date=011526\r\nServer Time=") + time + "\r\nEND\r\n"));
            s.push_back(S::close());
            scripts.push_back(s);
        }
        // The new server exists before the old one is dropped, so its port can differ. The session
        // is told at once, which lets a test move the time on while a window is open.
        server = std::make_unique<ScriptedServer>(scripts);
        g_session.serverPort = server->port();
    }
    CTimeCardsDlg& start(bool payAlone = false) {
        if (payAlone)
            test_handOverPayAlone(pay);
        else
            test_handOverSuite(tmp.path(), win, {{"pay", pay}, {"inv", inv}},
                               "serverport=" + std::to_string(server->port()) + "\n");
        dialog = std::make_unique<CTimeCardsDlg>();
        // The pay-alone road passes no port in its hand-over, so the session gets it here on
        // either road.
        g_session.serverPort = server->port();
        dialog->show();
        return *dialog;
    }
    // Needs a window made by start(); after dialog.reset() this would go through a null pointer.
    CServiceTimePage* page() { return dialog->servicePage(); }

    // Declared ahead of the three folders because they are built from its path and members are
    // initialised in order of declaration.
    TempFolder tmp;
    fs::path pay = tmp.path() / "pay";
    fs::path win = tmp.path() / "win";
    fs::path inv = tmp.path() / "inv";
    fs::path old;
    long order123 = 0;
    ScriptedMessages messages;
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<CTimeCardsDlg> dialog;
};

} // namespace

TEST_F(ServiceWork, TheTabOnlyOnTheSuiteRoadWithTheOption) {
    EXPECT_EQ(start(true).tabs()->count(), 1);
    dialog.reset();
    // The first start leaves the pay-alone switch set. Unless it and the session are cleared, the
    // next window could lack the tab because of the road and not because of option 00.
    unsetenv("QORPAYALONE");
    g_session = SessionEnvironment{};
    tmp.write("inv/invsetup.inf", "TIMECARDS_SVCORDERS 00\n");
    EXPECT_EQ(start().tabs()->count(), 1);
    dialog.reset();
    g_session = SessionEnvironment{};
    tmp.write("inv/invsetup.inf", "TIMECARDS_SVCORDERS 01\n");
    CTimeCardsDlg& d = start();
    ASSERT_EQ(d.tabs()->count(), 2);
    EXPECT_EQ(d.tabs()->tabText(1), "Service Work");
    // The fixture names none of these indexes, so opening the window with the option on has to
    // build them, the last one over a detail file that already holds three lines.
    for (const char* name : {"invsvctime_desigTime.01", "invsvctime_orderTime.01", "invsvcdetail_woline.01"})
        EXPECT_TRUE(fs::exists(inv / name)) << name;
}

TEST_F(ServiceWork, TechniciansWhoCannotWorkAreRefused) {
    start();
    // Employee 2 is clocked in today, so the refusal below comes from the cost designation and not
    // from a missing punch.
    ASSERT_EQ(clock_punchIn("2", "20260115", "080000", "08:00", ""), ClockWritten);
    // This punch belongs to the 14th while the page works on the 15th: employee 1 has clocked in,
    // but not today.
    ASSERT_EQ(clock_punchIn("1", "20260114", "080000", "08:00", "16:00"), ClockWritten);
    // An open service time does not stand for a clock-in.
    ClockNow now{"20260115", "083000"};
    ASSERT_EQ(svc_start("1", "123", now, "08:30"), ClockWritten);
    struct Case {
        const char* typed;
        const char* message;
    };
    const Case cases[] = {{"77", "Employee not found"},
                          {"9", "Employee is terminated"},
                          {"1", "Employee has not clocked in today"},
                          {"2", "Employee is not setup in Cost Designation file"}};
    for (const Case& c : cases) {
        messages.clear();
        // The handler returns 1 for a refusal and 0 when the entry is taken. After a refusal the
        // employee can be typed again and the order field stays shut.
        EXPECT_EQ(page()->OnEmployeeEnter(c.typed), 1) << c.typed;
        EXPECT_EQ(messages.texts(), std::vector<std::string>{c.message}) << c.typed;
        EXPECT_TRUE(page()->employeeCombo()->isEnabled());
        EXPECT_FALSE(page()->orderField()->isEnabled());
    }
}

TEST_F(ServiceWork, OrdersAreLookedUpAndTheirLinesCounted) {
    start();
    ASSERT_EQ(clock_punchIn("1", "20260115", "080000", "08:00", ""), ClockWritten);
    ASSERT_EQ(page()->OnEmployeeEnter("1"), 0);
    EXPECT_TRUE(page()->orderField()->isEnabled());
    struct Case {
        const char* typed;
        const char* message;
    };
    const Case cases[] = {{"999", "Service Order not found"},
                          {"124", "Service Order is flagged as complete"},
                          {"125", "Service Order has reached maximum number of allowable lines.\n\nPlease Close "
                                  "Service Order and Start a New Service Order"}};
    for (const Case& c : cases) {
        messages.clear();
        EXPECT_EQ(page()->OnOrderEnter(c.typed), 1) << c.typed;
        EXPECT_EQ(messages.texts(), std::vector<std::string>{c.message}) << c.typed;
    }
    // The result is the highest line number of the order, or 0 when it has no lines. The limit
    // lies at 1001: order 126 with 1000 is accepted below, order 125 with 1001 was refused above.
    EXPECT_EQ(svc_lastLine("0000126"), 1000);
    EXPECT_EQ(svc_lastLine("0000123"), 0);
    EXPECT_EQ(svc_lastLine("0000125"), 1001);
    EXPECT_EQ(page()->OnOrderEnter("126"), 0);
    EXPECT_EQ(page()->startButton()->text(), "Start Time (5)");
    // Drops the countdown the order entry has begun, so that the work on order 126 is started by
    // the direct call below and not by the button.
    page()->OnCancel();

    // Line 1000 still takes 1001; then the order is full.
    ClockNow now{"20260115", "091000"};
    ASSERT_EQ(svc_start("1", "126", now, "09:15"), ClockWritten);
    ASSERT_EQ(svc_end(svc_findOpen("1", "126", "20260115"), "20260115094000", "09:45", ""), ClockWritten);
    EXPECT_EQ(svc_lastLine("0000126"), 1001);
    // A complete order takes the end of work already begun on it.
    ASSERT_EQ(svc_start("1", "124", now, "09:15"), ClockWritten);
    // svc_start took the complete order without objection, so the refusal seen earlier comes from
    // the page's order entry and not from the start itself.
    ASSERT_EQ(page()->OnEmployeeEnter("1"), 0);
    messages.clear();
    EXPECT_EQ(page()->OnOrderEnter("126"), 1);
    EXPECT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(page()->OnOrderEnter("124"), 0);
    EXPECT_EQ(page()->endButton()->text(), "End Time (5)");
    page()->OnCancel();
}

TEST_F(ServiceWork, EndingWorkPostsTheLabourLine) {
    CTimeCardsDlg& d = start();
    ASSERT_EQ(clock_punchIn("1", "20260115", "080000", "08:00", ""), ClockWritten);
    ASSERT_EQ(page()->OnEmployeeEnter("1"), 0);
    ASSERT_EQ(page()->OnOrderEnter("123"), 0);
    EXPECT_EQ(std::string(page()->orderField()->GetValue()), "0000123");
    // 09:10 is offered as 09:15, and 10:40 later becomes 10:45: the page works in quarter hours.
    EXPECT_EQ(std::string(page()->timeField()->GetValue()), "09:15");
    EXPECT_EQ(page()->startButton()->text(), "Start Time (5)");
    EXPECT_FALSE(page()->endButton()->isEnabled());
    EXPECT_FALSE(d.closeButton()->isEnabled());
    // The text is reached in three steps: the order names package PKG001, its header names
    // component COMP001, and the detail record of that component holds the make, model and the
    // rest.
    EXPECT_EQ(page()->detailText()->text().toStdString(),
              "Make    : Acme\nModel   : X200\nSerial  : SN-77\nWarranty: 2 years\nStock   : ST-9\n");
    // The ticks are called by hand instead of waiting for a timer. The label begins at 5, and the
    // fifth tick carries the action out; the work record is looked up only after that.
    for (int i = 0; i < 5; ++i)
        page()->OnCountdownTick();
    EXPECT_EQ(page()->startButton()->text(), "Start Time");
    EXPECT_TRUE(d.closeButton()->isEnabled());
    const long work = svc_findOpen("1", "123", "20260115");
    ASSERT_GT(work, 0);
    // The time is the rounded one: started 09:10 by the technician's spin is not allowed here.
    const std::string started = bytesOf(kTimeFile, kServiceTimeLength, work);
    EXPECT_EQ(started.substr(0, 7), "0000123");
    EXPECT_EQ(started.substr(7, 5), "00001");
    // The exact server time and the rounded time are kept side by side: 09:10:05 in this stamp,
    // 09:15 in the field at 46.
    EXPECT_EQ(started.substr(12, 14), "20260115091005");
    EXPECT_EQ(started.substr(40, 6), "0115C6");
    EXPECT_EQ(started.substr(46, 5), "09:15");

    // Clocking out with the work open is refused.
    messages.clear();
    EXPECT_EQ(d.clockPage()->OnEmployeeEnter("1"), 1);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Active Service Order(s), cannot continue"});

    // Moves both clocks on by an hour and a half with the same window open.
    at(10, 40);
    ASSERT_EQ(page()->OnEmployeeEnter("1"), 0);
    EXPECT_EQ(page()->list()->GetRowCount(), 1);
    ASSERT_EQ(page()->OnOrderEnter("123"), 0);
    EXPECT_EQ(page()->endButton()->text(), "End Time (5)");
    EXPECT_FALSE(page()->startButton()->isEnabled());
    for (int i = 0; i < 5; ++i)
        page()->OnCountdownTick();
    EXPECT_EQ(page()->endButton()->text(), "End Time");
    const std::string ended = bytesOf(kTimeFile, kServiceTimeLength, work);
    EXPECT_EQ(ended.substr(26, 14), "20260115104005");
    EXPECT_EQ(ended.substr(51, 5), "10:45");
    // From 09:15 to 10:45 is one hour thirty, stored once as hours and minutes and once as the
    // decimal 1.50 that the labour line takes over.
    EXPECT_EQ(ended.substr(69, 5), "01:30");
    EXPECT_EQ(ended.substr(74, 8), "1.50    ");
    // The mark is blank while the work is open and becomes Y together with the posted line, as the
    // kill test checks.
    EXPECT_EQ(ended.substr(388, 1), "Y");
    const std::vector<std::string> lines = linesOf("0000123");
    ASSERT_EQ(lines.size(), 1u);
    const std::string& line = lines[0];
    EXPECT_EQ(line.substr(7, 6), "0115C6");
    EXPECT_EQ(line.substr(13, 15), "00001          ");
    EXPECT_EQ(line.substr(28, 10), "1.50      ");
    EXPECT_EQ(line.substr(52, 2), "4 ");
    EXPECT_EQ(line.substr(75, 14), "* Auto track *");
    // Order 123 had no lines, so its last line number was 0 and this one gets 1. The type R and
    // the customer 00042 that follow are those of the order header.
    EXPECT_EQ(line.substr(120, 4), "0001");
    EXPECT_EQ(line.substr(124, 1), "R");
    EXPECT_EQ(line.substr(125, 5), "00042");
    // Blank because the order is still open; a line posted to a complete order carries a 2 here.
    EXPECT_EQ(line.substr(152, 1), " ");
    EXPECT_EQ(line.substr(38, 14), std::string(14, ' '));
}

TEST_F(ServiceWork, EndingWorkKilledAtAnyWriteLeavesItOpenOrEndedWithItsOneLine) {
    start();
    ASSERT_EQ(clock_punchIn("1", "20260115", "080000", "08:00", ""), ClockWritten);
    ClockNow now{"20260115", "091000"};
    ASSERT_EQ(svc_start("1", "123", now, "09:10"), ClockWritten);
    const long work = svc_findOpen("1", "123", "20260115");
    ASSERT_GT(work, 0);
    // Window and kit are closed before the folders are copied, so the saved state is one that no
    // program has open.
    dialog.reset();
    CLISAM();
    for (const char* folder : {"pay", "inv"})
        fs::copy(tmp.path() / folder, tmp.path() / (std::string(folder) + ".saved"), fs::copy_options::recursive);
    // As another program finds the files: the kit's checks, the work's end and mark, the
    // order's lines.
    auto state = [&] {
        const std::string kit = std::string(QORKIT_PATH) + " check ";
        std::string s = test_commandOutput(kit + (inv / "invsvctime.01").string() + " " +
                                           (inv / "invsvctime_desigTime.01").string() + " " +
                                           (inv / "invsvctime_orderTime.01").string() + " 2>&1") +
                        test_commandOutput(kit + (inv / "invsvcdetail.01").string() + " " +
                                           (inv / "invsvcdetail_woline.01").string() + " 2>&1");
        // The kit checks above run as commands of their own; only then does this process open the
        // two data files, under the numbers that bytesOf and linesOf expect.
        INTISAM(4, 4, 4);
        EXPECT_EQ(OPNFIL(kTimeFile, (inv / "invsvctime.01").c_str(), 3), 0);
        EXPECT_EQ(OPNFIL(kDetailFile, (inv / "invsvcdetail.01").c_str(), 3), 0);
        const std::string time = bytesOf(kTimeFile, kServiceTimeLength, work);
        s += "end " + time.substr(26, 14) + " mark " + time.substr(388, 1) + " lines " +
             std::to_string(linesOf("0000123").size());
        CLISAM();
        return s;
    };
    const std::string before = state();
    // Three blanks follow the word mark: the blank mark byte between its two separators.
    EXPECT_EQ(before, "ok\nok\nend " + std::string(14, ' ') + " mark   lines 0");
    const std::string after = "ok\nok\nend 20260115104005 mark Y lines 1";
    at(10, 40);
    // The first function runs in a child that is stopped at the given write, the second looks at
    // what it left behind. Ending the work writes the end time, the mark and the line, and these
    // must show up together or not at all.
    ASSERT_EQ(test_killAtEveryWrite(
                  [&](long step) {
                      start();
                      // No message window: a forked child cannot paint, the parent's painting
                      // threads are not in it.
                      svc_setHooks({});
                      page()->OnEmployeeEnter("1");
                      page()->OnOrderEnter("123");
                      // Armed only after the employee and the order are entered, so the steps
                      // count the writes of ending the work and not those made before.
                      isam_setCrashAt(step);
                      for (int i = 0; i < 5; ++i)
                          page()->OnCountdownTick();
                  },
                  [&](long step, bool finished) {
                      const std::string now = state();
                      // A child that ran to its end must have reached the later state. One that
                      // was stopped may show either state, but nothing in between.
                      EXPECT_TRUE(now == after || (!finished && now == before))
                          << "killed at write " << step << ": " << now;
                      for (const char* folder : {"pay", "inv"}) {
                          // The whole folder is replaced, leftovers of the stopped child included.
                          // The saved copy has the same records in the same places, so the address
                          // in work stays good for the next step.
                          fs::remove_all(tmp.path() / folder);
                          fs::copy(tmp.path() / (std::string(folder) + ".saved"), tmp.path() / folder,
                                   fs::copy_options::recursive);
                      }
                      // The server's scripts of the next child.
                      at(10, 40);
                  }),
              "");
}

TEST_F(ServiceWork, WorkLeftOpenYesterdayIsEndedAtItsDaysEnd) {
    start();
    ASSERT_EQ(clock_punchIn("1", "20260115", "080000", "08:00", ""), ClockWritten);
    ClockNow yesterday{"20260114", "141000"};
    ASSERT_EQ(svc_start("1", "0000124", yesterday, "14:15"), ClockWritten);
    messages.clear();
    ASSERT_EQ(page()->OnEmployeeEnter("1"), 0);
    ASSERT_EQ(messages.texts(), std::vector<std::string>{"Detected outstanding entry from 2026-01-14 for Service "
                                                         "Order 124\n\nPlease notify your Administrator"});
    long work = 0;
    // The work has been ended, so svc_findOpen would no longer find it. It is the only record in
    // the file, and therefore the first one.
    work = isam_nextRecord(kTimeFile, 0);
    const std::string ended = bytesOf(kTimeFile, kServiceTimeLength, work);
    // The end is put at 23:59 of the day the work began, so the time never runs over midnight into
    // today.
    EXPECT_EQ(ended.substr(26, 14), "20260114235900");
    EXPECT_EQ(ended.substr(51, 5), "23:59");
    EXPECT_EQ(ended.substr(210, 17), "* Auto End Time *");
    // Counted from the rounded 14:15 and not from 14:10: up to 23:59 that is 9 hours 44 minutes,
    // and 44 / 60 = 0.733 gives the 9.73 of the labour line.
    EXPECT_EQ(ended.substr(69, 5), "09:44");
    EXPECT_EQ(ended.substr(388, 1), "Y");
    // The complete order's line is marked invoiced today.
    const std::vector<std::string> lines = linesOf("0000124");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(28, 4), "9.73");
    EXPECT_EQ(lines[0].substr(124, 1), "W");
    EXPECT_EQ(lines[0].substr(152, 1), "2");
    EXPECT_EQ(lines[0].substr(160, 6), "0115C6");
}

TEST_F(ServiceWork, ALockedOrderIsWaitedForAndItsLinePostedOnce) {
    start();
    ASSERT_EQ(clock_punchIn("1", "20260115", "080000", "08:00", ""), ClockWritten);
    ClockNow now{"20260115", "091000"};
    ASSERT_EQ(svc_start("1", "123", now, "09:10"), ClockWritten);
    const std::string held = tmp.file("held.txt");
    // A kit command in a process of its own locks the header record of order 123, at the address
    // the fixture returned. It runs in the background, so the test goes on while the lock is held.
    const std::string pid = test_commandOutput(std::string(QORKIT_PATH) + " lock " + (inv / "invsvcheader.01").string() + " " +
                                std::to_string(order123) + " 2 >" + held + " 2>&1 & echo $!");
    // Waits up to 200 times 50 ms, ten seconds, for the helper to report. Without this the work
    // could be ended before the lock is in place, and no waiting would be seen.
    for (int i = 0; i < 200 && test_commandOutput("cat " + held).empty(); ++i)
        QTest::qWait(50);
    ASSERT_EQ(test_commandOutput("cat " + held), "granted\n");

    at(10, 40);
    std::vector<std::string> shown;
    bool windowSeen = false;
    ServiceHooks hooks;
    hooks.status = [&](const std::string& text) {
        shown.push_back(text);
        _messagewindow_settext(text.c_str());
    };
    // The message window is looked for during the wait because it may be gone once the click
    // returns. It is found by class name among the top-level windows, and qWait keeps events
    // running so that it can appear.
    hooks.wait = [&](int ms) {
        for (QWidget* w : QApplication::topLevelWidgets())
            windowSeen = windowSeen || (std::string(w->metaObject()->className()) == "CMessageWindowDlg" && w->isVisible());
        QTest::qWait(ms);
    };
    svc_setHooks(hooks);
    ASSERT_EQ(page()->OnEmployeeEnter("1"), 0);
    ASSERT_EQ(page()->OnOrderEnter("123"), 0);
    // The click ends the work without counting down. The waiting takes place inside this call, so
    // the line can be counted right after it.
    page()->endButton()->click();
    EXPECT_TRUE(windowSeen);
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Another user is editing Service Order 123, Waiting"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Updating Service Order 123"), shown.end());
    EXPECT_EQ(linesOf("0000123").size(), 1u);
}

TEST_F(ServiceWork, WrongSizedFilesEndTheProgram) {
    struct Case {
        const char* stem;
        int length;
        const char* message;
    };
    // Each file is made one byte shorter than the program's record, and the message gives the
    // file's length first and the expected one second. The brackets are escaped because the text
    // is matched as a regular expression.
    const Case cases[] = {
        {"invsvctime", 516, "SVCTime record Size is Incorrect \\(516\\)\\(517\\)"},
        {"invsvcdetail", 267, "INV Service Detail record Size is Incorrect \\(267\\)\\(268\\)"},
        {"invcdm", 47, "Cost Designation record Size is Incorrect \\(47\\)\\(48\\)"},
        {"invpkgdetail", 601, "INV Package Detail record Size is Incorrect \\(601\\)\\(602\\)"},
    };
    // In this style the child runs the test program afresh up to its own EXPECT_EXIT instead of
    // going on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        const fs::path file = inv / (std::string(c.stem) + ".01");
        const fs::path saved = inv / (std::string(c.stem) + ".saved");
        // The time file does not exist yet, as the fixture writes none and no window has been
        // opened; the other three are set aside and put back.
        if (fs::exists(file))
            fs::rename(file, saved);
        INTISAM(4, 4, 4);
        ASSERT_EQ(CREDAT(393, file.c_str(), c.length, 8192, 3), 0);
        CLSFIL(393, 3);
        CLISAM();
        // No window is built here, so the paths and clients that svc_open needs are put into the
        // session by hand.
        g_session.invPath = inv.string();
        g_session.invClient = "01";
        g_session.payPath = pay.string();
        g_session.payClient = "01";
        // Taking the handler away sends the message to standard error, which is where EXPECT_EXIT
        // looks for it; ScriptedMessages would otherwise keep it.
        EXPECT_EXIT(
            {
                msg_setHandler({});
                svc_open();
            },
            ::testing::ExitedWithCode(1), std::string(c.message) + "\n\nCall Tessaly Data")
            << c.stem;
        // The wrong file has to go before the next round, or svc_open would stop at it again and
        // report the wrong record.
        fs::remove(file);
        if (fs::exists(saved))
            fs::rename(saved, file);
    }
}
