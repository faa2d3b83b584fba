/*
 * Checks the clock's time arithmetic on plain values, and its punches against a real payroll
 * client built in a temporary folder. The fixture opens the employee and clock files and fixes the
 * present at 2026-01-15 08:07:31, so the expected stamps are constant. Tests punch through the
 * clock functions, then look at the stored bytes, the row read back, the entry count or the
 * captured messages. Where a second user or an independent look at the files is needed, a helper
 * program runs as a separate process.
 */
#include "clockemployees.h"
#include "clockfile.h"
#include "datapath.h"
#include "datetext.h"
#include "hostconnection.h"
#include "isam.h"
#include "handover.h"
#include "payrollfixture.h"
#include "prefs.h"
#include "scriptedmessages.h"
#include "scriptedserver.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Fills a tm in its own units: 2026 becomes 126 and January becomes 0. The -1 in tm_isdst lets
// mktime work out whether daylight saving applies on that date.
std::time_t localMoment(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// The stored record at the address, as the kit holds it.
std::string recordBytes(long address) {
    // The string gets its full length first because READREC fills it through a plain pointer.
    // Offsets used on the result count from 0.
    std::string image(kClockLength, '\0');
    READREC(CClockFile::kDataFile, address, image.data());
    return image;
}

// Gives each test its own folder, client and open files, so punches of one test cannot show up in
// another.
class ClockFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(pay);
        payrollFixture_createClient(pay, "01");
        // The c-tree library has to be started and the data path set before the two opens that
        // follow.
        INTISAM(12, 12, 4);
        MKN_SETUP(pay.c_str(), "01");
        clockemployees_open();
        clock_open();
        g_session.user = "clerk";
        date_setNow(localMoment(2026, 1, 15, 8, 7, 31));
    }
    void TearDown() override {
        clock_close();
        clockemployees_close();
        CLISAM();
        // The data path, the fixed time and g_session outlive the fixture object, so they are put
        // back here or the next test would inherit them.
        db_forgetSetUp();
        date_setNow(0);
        g_session = SessionEnvironment{};
    }
    // Must stay above pay, whose initializer uses it. Members are destroyed in reverse order after
    // TearDown, so the files are closed before the folder object goes.
    TempFolder tmp;
    fs::path pay = tmp.path() / "pay";
    ScriptedMessages messages;
};

} // namespace

TEST(ClockTimes, RoundingByIncrementAndMethod) {
    struct Case {
        const char* time;
        int increment, method;
        const char* rounded;
    };
    // Method 1 goes to the nearest step, 2 down and 3 up. With 15 the turning point of method 1 is
    // minute 7: 08:06 gives 08:00 and 08:07 gives 08:15. Rounding up late in the evening gives
    // 24:00, not 00:00, and a time already on a step stays put. The first four cases feed the same
    // time in different spellings.
    const Case cases[] = {
        {"08:07", 15, 1, "08:15"}, {"0807", 15, 1, "08:15"},   {"807", 15, 1, "08:15"},   {"080730", 15, 1, "08:15"},
        {"08:06", 15, 1, "08:00"}, {"08:14", 15, 2, "08:00"},  {"08:01", 15, 3, "08:15"}, {"23:53", 15, 3, "24:00"},
        {"08:02", 6, 1, "08:00"},  {"08:03", 6, 1, "08:06"},   {"08:07", 1, 1, "08:07"},  {"08:07", 1, 3, "08:07"},
        {"08:04", 10, 1, "08:00"}, {"08:05", 10, 1, "08:10"},  {"08:09", 10, 2, "08:00"}, {"08:21", 20, 3, "08:40"},
        {"08:09", 20, 1, "08:00"}, {"08:10", 20, 1, "08:20"},  {"08:14", 30, 1, "08:00"}, {"08:15", 30, 1, "08:30"},
        {"08:45", 30, 1, "09:00"}, {"08:31", 30, 3, "09:00"},  {"08:59", 30, 2, "08:30"}, {"08:00", 30, 3, "08:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clock_roundTime(c.time, c.increment, c.method), c.rounded)
            << c.time << " by " << c.increment << " method " << c.method;
}

TEST(ClockTimes, DurationsAndTheSpinButton) {
    struct Case {
        const char* from;
        const char* to;
        const char* time;
        const char* hours;
    };
    // Hours are minutes divided by 60 with two decimals: 10 minutes give 0.17, 20 give 0.33 and
    // 525 give 8.75. Equal times are a zero duration, not a negative one.
    const Case cases[] = {{"08:00", "16:45", "08:45", "8.75"}, {"08:50", "09:05", "00:15", "0.25"},
                          {"08:00", "08:10", "00:10", "0.17"}, {"09:00", "09:00", "00:00", "0.00"},
                          {"08:01", "08:21", "00:20", "0.33"}};
    for (const Case& c : cases) {
        const ClockDuration d = clock_duration(c.from, c.to);
        EXPECT_FALSE(d.negative) << c.from;
        EXPECT_EQ(d.time, c.time) << c.from << "-" << c.to;
        EXPECT_EQ(d.hours, c.hours) << c.from << "-" << c.to;
    }
    EXPECT_TRUE(clock_duration("09:00", "08:30").negative);

    // A step up from 08:50 stops at 09:00 instead of 09:05, while a step down from 08:05 gives
    // 07:50. The ends of the day hold the result: 00:10 goes down to 00:00 and 23:45 up to 23:59.
    // 24:00, which rounding can produce, is accepted as a starting point.
    EXPECT_EQ(clock_spinTime("08:50", 15, 1), "09:00");
    EXPECT_EQ(clock_spinTime("08:05", 15, -1), "07:50");
    EXPECT_EQ(clock_spinTime("08:00", 15, 3), "08:45");
    EXPECT_EQ(clock_spinTime("00:10", 15, -1), "00:00");
    EXPECT_EQ(clock_spinTime("23:45", 15, 1), "23:59");
    EXPECT_EQ(clock_spinTime("24:00", 15, -1), "23:45");
}

TEST_F(ClockFileTest, SettingsDefaultAndKeepTheUsersChange) {
    ClockSettings s = clock_readSettings();
    EXPECT_EQ(s.increment, 15);
    EXPECT_EQ(s.roundMethod, 1);
    EXPECT_EQ(s.showAll, 0);
    EXPECT_EQ(s.allowUserChange, 0);
    const std::string path = clock_settingsPath();
    EXPECT_EQ(path, (pay / "pyclock.cnf.01").string());
    // Written straight to the file, because the last check below shows that clock_writeSettings
    // does not store this tag.
    prefs_writeTagFile(path.c_str(), "ALLOWUSERCHG", "1");
    // An increment of 7 is not accepted, so the reader falls back to 15.
    prefs_writeTagFile(path.c_str(), "INCREMENT", "7");
    EXPECT_EQ(clock_readSettings().increment, 15);
    s.increment = 30;
    s.roundMethod = 3;
    s.showAll = 1;
    // The file holds 1 by now. Reading 1 back after this 0 was handed to the writer proves that
    // the stored permission is left as it was.
    s.allowUserChange = 0;
    clock_writeSettings(s);
    const ClockSettings back = clock_readSettings();
    EXPECT_EQ(back.increment, 30);
    EXPECT_EQ(back.roundMethod, 3);
    EXPECT_EQ(back.showAll, 1);
    EXPECT_EQ(back.allowUserChange, 1);
}

// Local and server time name the same minute, so the seconds tell the sources apart: the local one
// gives 080700, the server's 080731.
TEST_F(ClockFileTest, NowIsLocalPayrollAloneAndTheServersOtherwise) {
    ClockNow now;
    ASSERT_TRUE(clock_takeNow(true, now));
    EXPECT_EQ(now.date, "20260115");
    EXPECT_EQ(now.time, "080700");

    HostSettings settings;
    // Keeps the attempts that must fail from holding up the test for long.
    settings.timeoutSeconds = 2;
    settings.infoPassword = "info-secret";
    host_setSettings(settings);
    g_session.server = "127.0.0.1";
    {
        using S = ScriptedServer;
        S::Script script = S::login("Welcome\r\n");
        script.push_back(S::say("Server Version=5\r\nServer Date=011526\r\nServer Time=08:07:31\r\nEND\r\n"));
        script.push_back(S::close());
        ScriptedServer server({script});
        g_session.serverPort = server.port();
        ASSERT_TRUE(clock_takeNow(false, now));
        EXPECT_EQ(now.date, "20260115");
        EXPECT_EQ(now.time, "080731");
        ASSERT_EQ(clock_punchIn("1", now.date.c_str(), now.time.c_str(), "08:15", ""), ClockWritten);
        // The stamp starts at offset 5, after the five-character employee number, and keeps the
        // server's seconds.
        EXPECT_EQ(recordBytes(clock_file().GetRecordAddress()).substr(5, 14), "20260115080731");
    }
    {
        using S = ScriptedServer;
        S::Script script = S::login("Welcome\r\n");
        // This answer lacks the date line. The time alone must not be used, and exactly one
        // message is expected.
        script.push_back(S::say("Server Version=5\r\nServer Time=08:07:31\r\nEND\r\n"));
        script.push_back(S::close());
        ScriptedServer server({script});
        g_session.serverPort = server.port();
        messages.clear();
        EXPECT_FALSE(clock_takeNow(false, now));
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"Cannot read the date and time from the server"});
    }
    // No peer at all.
    {
        // The server object lives only for this block, so its port was valid a moment ago but has
        // no listener afterwards.
        ScriptedServer closed({});
        g_session.serverPort = closed.port();
    }
    messages.clear();
    EXPECT_FALSE(clock_takeNow(false, now));
    ASSERT_FALSE(messages.texts().empty());
    // Only the last message is checked, so others may come before it.
    EXPECT_EQ(messages.texts().back(), "Cannot read the date and time from the server");
    // TearDown does not put the host settings back, so the test does it itself.
    host_setSettings(HostSettings{});
}

TEST_F(ClockFileTest, RecordBytesOfAClockInAndAClockOut) {
    ASSERT_EQ(clock_punchIn("1", "20260115", "080700", "08:15", ""), ClockWritten);
    const long at = clock_findOpen("00001");
    ASSERT_GT(at, 0);
    // Pins the stored layout byte by byte. The number typed as 1 is stored as 00001, and fields
    // without a value are blanks rather than zero bytes.
    std::string r = recordBytes(at);
    EXPECT_EQ(r.substr(0, 5), "00001");
    EXPECT_EQ(r.substr(5, 14), "20260115080700");
    EXPECT_EQ(r.substr(19, 14), std::string(14, ' '));
    EXPECT_EQ(r.substr(33, 6), "0115C6");
    EXPECT_EQ(r.substr(39, 5), "08:15");
    EXPECT_EQ(r.substr(44, 5), "     ");
    EXPECT_EQ(r.substr(161, 20), "clerk" + std::string(15, ' '));
    EXPECT_EQ(r.substr(181, 30), (g_session.computerName.substr(0, 30) + std::string(30, ' ')).substr(0, 30));
    EXPECT_EQ(r.substr(211, 60), std::string(60, ' '));

    ASSERT_EQ(clock_punchOut("1", "20260115", "164300", "16:45", ""), ClockWritten);
    EXPECT_EQ(clock_findOpen("00001"), 0);
    // Read at the same address as before: clocking out completes the existing record instead of
    // adding one.
    r = recordBytes(at);
    EXPECT_EQ(r.substr(19, 14), "20260115164300");
    EXPECT_EQ(r.substr(44, 5), "16:45");
    EXPECT_EQ(r.substr(49, 13), std::string(13, ' '));
    // The duration comes from the users' times, 08:15 to 16:45, which is 08:30 or 8.50 hours. The
    // stamps, 08:07 to 16:43, would give 08:36.
    EXPECT_EQ(r.substr(62, 5), "08:30");
    EXPECT_EQ(r.substr(67, 8), "8.50    ");
    EXPECT_EQ(r.substr(118, 43), std::string(43, ' '));
    // Nothing open: nothing to close.
    EXPECT_EQ(clock_punchOut("1", "20260115", "170000", "17:00", ""), ClockNotWritten);
}

TEST_F(ClockFileTest, APunchOfTheSameMinuteIsRefusedAndWritesNothing) {
    // Passing an end time as well stores a finished punch, as the later search for an open one
    // shows. The refusal below is therefore due to the equal clock-in moment, not to an open
    // entry.
    ASSERT_EQ(clock_punchIn("2", "20260115", "080700", "08:15", "16:00", "late entry"), ClockWritten);
    const long before = DATENT(CClockFile::kDataFile);
    messages.clear();
    EXPECT_EQ(clock_punchIn("2", "20260115", "080700", "08:15", ""), ClockDuplicate);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{
                                    "A punch at 08:07 already exists for this employee, please try again in a minute"});
    EXPECT_EQ(DATENT(CClockFile::kDataFile), before);
    EXPECT_EQ(clock_findOpen("2"), 0);
    // A second open punch of one employee: the unique Clock Out Key keeps it out.
    ASSERT_EQ(clock_punchIn("2", "20260115", "090000", "09:00", ""), ClockWritten);
    messages.clear();
    EXPECT_EQ(clock_punchIn("2", "20260115", "090100", "09:00", ""), ClockDuplicate);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Employee already has an open entry"});
    // Only the 09:00 punch was added; the refused one left no record behind.
    EXPECT_EQ(DATENT(CClockFile::kDataFile), before + 1);
}

TEST_F(ClockFileTest, AnOpenPunchOfYesterdayClosesAtElevenOrItsOwnLaterStart) {
    // Employee 1 started before 23:00 and is closed at that hour: 08:00 to 23:00 gives 15.00
    // hours. Employee 3 started at 23:20, so his end is his own start and the hours are 0.00
    // instead of negative.
    ASSERT_EQ(clock_punchIn("1", "20260114", "075800", "08:00", ""), ClockWritten);
    ASSERT_EQ(clock_punchIn("3", "20260114", "232000", "23:20", ""), ClockWritten);
    messages.clear();
    std::string day;
    EXPECT_EQ(clock_autoClockOut("1", "20260115", &day), "20260114");
    EXPECT_EQ(messages.shown().at(0).text,
              "Detected outstanding entry from 2026-01-14\n\nPlease notify your Administrator");
    EXPECT_EQ(messages.shown().at(0).caption, "Not Clocked-Out");
    // clock_autoClockOut leaves the punch it closed as the current record, and its address is used
    // here.
    const ClockRow one = clock_readRow(clock_file().GetRecordAddress());
    EXPECT_EQ(one.clockOut, "20260114230000");
    EXPECT_EQ(one.timeOut, "23:00");
    EXPECT_EQ(one.note, "* Auto Clock Out *");
    EXPECT_EQ(one.hours, "15.00");
    EXPECT_EQ(clock_findOpen("1"), 0);

    EXPECT_EQ(clock_autoClockOut("3", "20260115", &day), "20260114");
    const ClockRow three = clock_readRow(clock_file().GetRecordAddress());
    EXPECT_EQ(three.clockOut, "20260114232000");
    EXPECT_EQ(three.timeOut, "23:20");
    EXPECT_EQ(three.hours, "0.00");

    // Today's open punch stays open.
    ASSERT_EQ(clock_punchIn("1", "20260115", "080000", "08:00", ""), ClockWritten);
    // An empty result means nothing was closed, while the day argument still reports the day of
    // the open punch.
    EXPECT_EQ(clock_autoClockOut("1", "20260115", &day), "");
    EXPECT_EQ(day, "20260115");
    EXPECT_GT(clock_findOpen("1"), 0);
}

TEST_F(ClockFileTest, AMissingFileIsCreatedWithItsThreeUniqueIndexes) {
    for (const char* name : {"payclock.01", "payclock_empClockIn.01", "payclock_empClockOut.01",
                             "payclock_dateEmpTime.01"})
        EXPECT_TRUE(fs::exists(pay / name)) << name;
    // A separate program inspects the files on disk, so the lengths and the unique flag do not
    // rest on the clock's own tables.
    EXPECT_EQ(test_commandOutput(std::string(QORKIT_PATH) + " info " + (pay / "payclock.01").string()), "data 271\n");
    for (const char* name : {"payclock_empClockIn.01", "payclock_empClockOut.01", "payclock_dateEmpTime.01"})
        EXPECT_EQ(test_commandOutput(std::string(QORKIT_PATH) + " info " + (pay / name).string()), "index 19 unique\n") << name;
}

TEST_F(ClockFileTest, AWrongRecordLengthEndsTheProgram) {
    clock_close();
    // Ends the whole c-tree session, the employee file included, so that the data file can be
    // replaced by one with records of 270 bytes instead of 271.
    CLISAM();
    fs::remove(pay / "payclock.01");
    INTISAM(4, 4, 4);
    ASSERT_EQ(CREDAT(60, (pay / "payclock.01").c_str(), 270, 8192, 3), 0);
    CLSFIL(60, 3);
    // In this style the child process starts the test program anew instead of going on from a fork
    // of the running one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            msg_setHandler({});
            clock_open();
        },
        ::testing::ExitedWithCode(1), "Clock In/Out record Size is Incorrect \\(270\\)\\(271\\)\n\nCall Tessaly Data");
    // The exit happened in the child only. The parent removes the short file and opens everything
    // again, so TearDown finds the state it expects.
    CLISAM();
    fs::remove(pay / "payclock.01");
    INTISAM(12, 12, 4);
    clockemployees_open();
    clock_open();
}

TEST_F(ClockFileTest, TwoClocksInTwoProcessesLeaveOneOpenPunch) {
    ASSERT_EQ(clock_punchIn("1", "20260115", "080700", "08:15", ""), ClockWritten);
    // The second process punches one minute later, at 08:08, so the refusal comes from the open
    // entry and not from an equal clock-in moment.
    const std::string second = test_commandOutput(std::string(PROBE_PATH) + " " + pay.string() + " 01 in 1 20260115 080800 08:15 2>&1");
    EXPECT_NE(second.find("Employee already has an open entry"), std::string::npos) << second;
    EXPECT_NE(second.find("-1"), std::string::npos) << second;
    EXPECT_EQ(DATENT(CClockFile::kDataFile), 1);

    // Another process holding the punch: the clock-out is refused and nothing is written.
    const long at = clock_findOpen("1");
    ASSERT_GT(at, 0);
    const std::string held = tmp.file("held.txt");
    // The lock holder runs in the background with its output sent to a file, so the command
    // returns at once with just the process number, needed for the kill below.
    const std::string pid = test_commandOutput(std::string(QORKIT_PATH) + " lock " + (pay / "payclock.01").string() + " " +
                                std::to_string(at) + " 30 >" + held + " 2>&1 & echo $!");
    // Waits up to 200 times 0.05 seconds for the lock to be reported. Clocking out earlier could
    // succeed and defeat the test.
    for (int i = 0; i < 200 && test_commandOutput("cat " + held).empty(); ++i)
        test_commandOutput("sleep 0.05");
    ASSERT_EQ(test_commandOutput("cat " + held), "granted\n");
    messages.clear();
    EXPECT_EQ(clock_punchOut("1", "20260115", "160000", "16:00", ""), ClockLocked);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Record locked by another user");
    EXPECT_EQ(messages.shown()[0].caption, "Locked");
    EXPECT_EQ(recordBytes(at).substr(19, 14), std::string(14, ' '));
    test_commandOutput("kill " + pid);
    // The lock may outlast the kill for a moment, so the clock-out is tried up to 100 times, 0.05
    // seconds apart, until it is written.
    for (int i = 0; i < 100 && clock_punchOut("1", "20260115", "160000", "16:00", "") != ClockWritten; ++i)
        test_commandOutput("sleep 0.05");
    EXPECT_EQ(recordBytes(at).substr(44, 5), "16:00");
}
