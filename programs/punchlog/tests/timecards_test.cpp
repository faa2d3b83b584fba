/*
 * Runs the time clock window, its clock page and its administration dialog against real payroll
 * files in a temporary folder. The fixture builds a small client, pins the clock to a fixed moment
 * and scripts the message boxes; a test then starts the dialog and calls its handlers directly.
 * Punches are checked twice over, in the stored rows through clock_findOpen and clock_readRow and
 * in the list on screen. The current folder, g_session, the database set-up and the pinned time
 * are process-wide, so TearDown has to put them back before another test runs.
 */
#include "balloon.h"
#include "clockadmindlg.h"
#include "clockemployees.h"
#include "clockfile.h"
#include "clockpage.h"
#include "combobox.h"
#include "combodaterange.h"
#include "datapath.h"
#include "datetext.h"
#include "input.h"
#include "isam.h"
#include "paymast.h"
#include "payname.h"
#include "handover.h"
#include "payrollfixture.h"
#include "prefs.h"
#include "reportctrl.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "timecardsdlg.h"

#include <QImage>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Takes the calendar year and a month counted from 1, while std::tm counts years from 1900 and
// months from 0: 2026 and 1 become 126 and 0. An isdst of -1 lets mktime work out daylight saving
// for the date, so the hour given stays the local wall-clock hour.
std::time_t localMoment(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Needs the pay master open, which is why SetUp calls it between paymast_openOrCreate and
// paymast_close. The slots are cleared first so that nothing of the previous employee stays in the
// shared record. The snprintf sizes limit the text: 6 leaves room for a five-character number and
// its terminator.
void addEmployee(const char* number, const char* name, const char* termDate, char include) {
    paymast_record().clearSlots();
    std::snprintf(paymast_field(EMP_NUMBER), 6, "%s", number);
    std::snprintf(paymast_field(EMP_NAME), 40, "%s", name);
    std::snprintf(paymast_field(EMP_TERM_DATE), 8, "%s", termDate);
    paymast_field(117)[0] = include;
    paymast_saveRecord(1);
}

// The security file of the Windows base folder with one user and its inventory rights.
std::vector<std::string> column(CReportCtrl* list, int c) {
    // Gathers the cells from the top row down, so one comparison with an expected vector checks
    // the number of rows, their order and their text together.
    std::vector<std::string> out;
    for (int r = 0; r < list->GetRowCount(); ++r)
        out.push_back(list->GetItemText(r, c));
    return out;
}

// Gives an empty string when no balloon is up, so a check that raised none fails its comparison
// instead of calling back() on an empty container.
std::string lastBalloon() {
    const auto& live = CBalloonMsgWnd::live();
    return live.empty() ? std::string() : live.back()->text().toStdString();
}

// Owns the folder, the scripted messages and the dialog of one test. A test calls start() after
// any settings or security file the constructor must find is in place.
class TimeCards : public ::testing::Test {
protected:
    void SetUp() override {
        old = fs::current_path();
        fs::current_path(tmp.path());
        fs::create_directories(pay);
        fs::create_directories(win);
        test_installResourcePictures(tmp.path());
        payrollFixture_createClient(pay, "01");
        // This database session serves the set-up alone. It is closed and forgotten again below
        // because the dialog's constructor runs INTISAM and MKN_SETUP itself.
        INTISAM(8, 8, 4);
        MKN_SETUP(pay.c_str(), "01");
        paymast_openOrCreate();
        // Employees 8 and 9 are the ones the clock must refuse: 8 through the 'N' in its include
        // field, 9 through its termination date ten days before the pinned today.
        addEmployee("00008", "Young, Yan", "", 'N');
        addEmployee("00009", "Zed, Tom", "0105C6", ' ');
        paymast_close();
        CLISAM();
        db_forgetSetUp();
        // 08:07 lies off the quarter hour, so rounding shows: with an increment of 15 the clock
        // offers 08:15, with 10 it offers 08:10.
        date_setNow(localMoment(2026, 1, 15, 8, 7));
    }
    void TearDown() override {
        // The dialog goes first, because its destructor may still close the clock files and the
        // database session that the next lines reset. The working folder is restored here, while
        // tmp still exists, since members are destroyed only after TearDown.
        dialog.reset();
        test_clearHandOver();
        CLISAM();
        db_forgetSetUp();
        date_setNow(0);
        g_session = SessionEnvironment{};
        fs::current_path(old);
    }
    // Prepares what the dialog's session start will find. The payroll-alone road hands over the
    // pay folder only; the suite road also creates the inventory folder and hands over both
    // together with the Windows base folder.
    void environment(Road road) {
        if (road == Road::PayAlone) {
            test_handOverPayAlone(pay);
            return;
        }
        fs::create_directories(inv);
        test_handOverSuite(tmp.path(), win, {{"pay", pay}, {"inv", inv}});
    }
    // The hand-over must come before the constructor, which starts the session and decides there
    // whether it runs payroll-alone. The reference returned stays valid only while the fixture's
    // dialog pointer holds that object.
    CTimeCardsDlg& start(Road road) {
        environment(road);
        dialog = std::make_unique<CTimeCardsDlg>();
        dialog->show();
        return *dialog;
    }
    // Calls the timer's handler directly, so a countdown of five runs without waiting in real
    // time.
    void tick(CClockPage* page, int times) {
        for (int i = 0; i < times; ++i)
            page->OnCountdownTick();
    }

    // Must stay ahead of the three paths: members are initialised in the order of declaration, and
    // each path is built from tmp.path().
    TempFolder tmp;
    fs::path pay = tmp.path() / "pay";
    fs::path win = tmp.path() / "win";
    fs::path inv = tmp.path() / "inv";
    fs::path old;
    ScriptedMessages messages;
    std::unique_ptr<CTimeCardsDlg> dialog;
};

} // namespace

TEST_F(TimeCards, CountdownClocksInAndOutAtTheRoundedTime) {
    CTimeCardsDlg& d = start(Road::PayAlone);
    CClockPage* p = d.clockPage();
    EXPECT_EQ(d.tabs()->count(), 1);
    EXPECT_EQ(d.tabs()->tabText(0), "Employees");
    EXPECT_FALSE(d.serviceOrders());
    // Active employees only, in name order.
    ASSERT_EQ(p->employeeCombo()->count(), 3);
    // Three entries, numbers 1 to 3: employees 8 and 9 from SetUp are left out of the combo box,
    // although the list can show them.
    EXPECT_EQ(p->employeeCombo()->itemDisplayText(0), "00001 - Adams, Alice");
    EXPECT_TRUE(p->spin()->isHidden());

    ASSERT_EQ(p->OnEmployeeEnter("1"), 0);
    EXPECT_EQ(std::string(p->timeField()->GetValue()), "08:15");
    EXPECT_EQ(p->clockInButton()->text(), "Clock In (5)");
    EXPECT_TRUE(p->clockInButton()->isEnabled());
    EXPECT_FALSE(p->clockOutButton()->isEnabled());
    EXPECT_TRUE(p->countdownTimer()->isActive());
    // While a countdown runs the page reports itself busy, and the dialog then locks the tab bar
    // and the Close button. Both must come back when the countdown ends.
    EXPECT_FALSE(d.tabs()->tabBar()->isEnabled());
    EXPECT_FALSE(d.closeButton()->isEnabled());
    EXPECT_FALSE(p->employeeCombo()->isEnabled());
    // The button starts at 5, so four ticks show 4, 3, 2 and 1. The fifth, after the loop, writes
    // the punch and restores the plain caption.
    for (int left = 4; left >= 1; --left) {
        tick(p, 1);
        EXPECT_EQ(p->clockInButton()->text().toStdString(), "Clock In (" + std::to_string(left) + ")");
    }
    tick(p, 1);
    EXPECT_EQ(p->clockInButton()->text(), "Clock In");
    EXPECT_FALSE(p->countdownTimer()->isActive());
    EXPECT_TRUE(p->employeeCombo()->isEnabled());
    EXPECT_TRUE(d.closeButton()->isEnabled());
    // clock_findOpen gives the row's address, or 0 when the employee has no open punch. The
    // address is kept because clocking out must complete this same row, not add another.
    const long at = clock_findOpen("1");
    ASSERT_GT(at, 0);
    EXPECT_EQ(clock_readRow(at).timeIn, "08:15");
    EXPECT_EQ(column(p->list(), 2), std::vector<std::string>{"08:15"});

    // Cancel stops the countdown and writes nothing.
    date_setNow(localMoment(2026, 1, 15, 16, 38));
    // The open punch makes the page offer Clock Out this time, where the same entry offered Clock
    // In before.
    ASSERT_EQ(p->OnEmployeeEnter("1"), 0);
    EXPECT_EQ(p->clockOutButton()->text(), "Clock Out (5)");
    EXPECT_FALSE(p->clockInButton()->isEnabled());
    p->cancelButton()->click();
    EXPECT_FALSE(p->countdownTimer()->isActive());
    EXPECT_EQ(p->clockOutButton()->text(), "Clock Out");
    EXPECT_FALSE(p->clockOutButton()->isEnabled());
    EXPECT_GT(clock_findOpen("1"), 0);

    // Entering the number again starts a fresh countdown of five. 16:38 is rounded to 16:45, and
    // from 08:15 to 16:45 is 8.50 hours.
    ASSERT_EQ(p->OnEmployeeEnter("1"), 0);
    tick(p, 5);
    EXPECT_EQ(clock_findOpen("1"), 0);
    const ClockRow r = clock_readRow(at);
    EXPECT_EQ(r.timeOut, "16:45");
    EXPECT_EQ(r.hours, "8.50");
    EXPECT_EQ(column(p->list(), 3), std::vector<std::string>{"16:45"});
}

TEST_F(TimeCards, OutstandingPunchOfYesterdayIsClosedThenClockInOffered) {
    CTimeCardsDlg& d = start(Road::PayAlone);
    // Leaves a punch of the 14th without a clock-out, while the pinned today is the 15th. A punch
    // of today left open would lead to Clock Out instead, as the countdown test shows.
    ASSERT_EQ(clock_punchIn("2", "20260114", "080000", "08:00", ""), ClockWritten);
    messages.clear();
    ASSERT_EQ(d.clockPage()->OnEmployeeEnter("2"), 0);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Detected outstanding entry from 2026-01-14\n\nPlease notify your Administrator");
    EXPECT_EQ(messages.shown()[0].caption, "Not Clocked-Out");
    // Clock In being offered shows that yesterday's punch no longer counts as open once the
    // message has been given.
    EXPECT_TRUE(d.clockPage()->clockInButton()->isEnabled());
    EXPECT_EQ(d.clockPage()->clockInButton()->text(), "Clock In (5)");
}

TEST_F(TimeCards, EmployeesWhoCannotPunchAreRefused) {
    CTimeCardsDlg& d = start(Road::PayAlone);
    struct Case {
        const char* typed;
        const char* message;
    };
    // One case for each reason of refusal: a number not on file, a termination date, and the
    // include field set to 'N'. OnEmployeeEnter returns 1 for a refusal and 0 when the countdown
    // starts.
    const Case cases[] = {{"77", "Employee not found"},
                          {"9", "Employee is terminated"},
                          {"8", "Employee is configured to not use the Time Board"}};
    for (const Case& c : cases) {
        messages.clear();
        EXPECT_EQ(d.clockPage()->OnEmployeeEnter(c.typed), 1) << c.typed;
        ASSERT_EQ(messages.shown().size(), 1u) << c.typed;
        EXPECT_EQ(messages.shown()[0].text, c.message);
        EXPECT_EQ(messages.shown()[0].caption, "Employee");
        EXPECT_TRUE(d.clockPage()->employeeCombo()->isEnabled());
        EXPECT_FALSE(d.clockPage()->countdownTimer()->isActive());
    }
    // The data file is still empty, so none of the refusals left a row behind.
    EXPECT_EQ(DATENT(CClockFile::kDataFile), 0);
}

TEST_F(TimeCards, SpinButtonOnlyWhenTheUserMayChangeTheTime) {
    // The settings have to be on disk before start(), because the dialog reads them once in its
    // constructor. This short session is closed again before the dialog opens its own.
    INTISAM(4, 4, 4);
    MKN_SETUP(pay.c_str(), "01");
    prefs_writeTagFile(clock_settingsPath().c_str(), "ALLOWUSERCHG", "1");
    prefs_writeTagFile(clock_settingsPath().c_str(), "INCREMENT", "10");
    CLISAM();
    CTimeCardsDlg& d = start(Road::PayAlone);
    CClockPage* p = d.clockPage();
    EXPECT_FALSE(p->spin()->isHidden());
    EXPECT_EQ(p->settings().increment, 10);
    ASSERT_EQ(p->OnEmployeeEnter("3"), 0);
    EXPECT_EQ(std::string(p->timeField()->GetValue()), "08:10");
    // Two steps down of ten minutes each take 08:10 to 07:50. Changing the time also stops the
    // countdown, so the punch is written only by the click that follows.
    p->spin()->stepBy(-2);
    EXPECT_EQ(std::string(p->timeField()->GetValue()), "07:50");
    EXPECT_FALSE(p->countdownTimer()->isActive());
    p->clockInButton()->click();
    EXPECT_EQ(clock_readRow(clock_findOpen("3")).timeIn, "07:50");
}

TEST_F(TimeCards, TheListShowsTodaysPunchesOrEveryEmployee) {
    CTimeCardsDlg& d = start(Road::PayAlone);
    // The punches are written out of order on purpose: the list must sort by employee name and,
    // for Chen, by time. Brown's punch of the 14th must stay out of today's list.
    ASSERT_EQ(clock_punchIn("3", "20260115", "070000", "07:00", "07:30"), ClockWritten);
    ASSERT_EQ(clock_punchIn("1", "20260115", "080000", "08:00", ""), ClockWritten);
    ASSERT_EQ(clock_punchIn("3", "20260115", "090000", "09:00", ""), ClockWritten);
    ASSERT_EQ(clock_punchIn("2", "20260114", "090000", "09:00", "17:00"), ClockWritten);
    CClockPage* p = d.clockPage();
    p->RefreshList();
    EXPECT_EQ(column(p->list(), 1), (std::vector<std::string>{"Adams, Alice", "Chen, Carol", "Chen, Carol"}));
    EXPECT_EQ(column(p->list(), 2), (std::vector<std::string>{"08:00", "07:00", "09:00"}));
    EXPECT_TRUE(p->refreshTimer()->isActive());
    // settings() is the dialog's own set; the page gets the change through SetSettings, the same
    // way OnAdministration passes it on.
    d.settings().showAll = 1;
    p->SetSettings(d.settings());
    p->RefreshList();
    EXPECT_EQ(column(p->list(), 1), (std::vector<std::string>{"Adams, Alice", "Brown, Bob", "Chen, Carol",
                                                              "Chen, Carol", "Young, Yan", "Zed, Tom"}));
    // With showAll, an employee without a punch today gets one row with blank times, Brown
    // included, whose only punch is from yesterday. Chen keeps both rows, so six rows stand for
    // five employees.
    EXPECT_EQ(column(p->list(), 2), (std::vector<std::string>{"08:00", "", "07:00", "09:00", "", ""}));
    EXPECT_EQ(column(p->list(), 3), (std::vector<std::string>{"", "", "07:30", "", "", ""}));
}

TEST_F(TimeCards, AdministrationNeedsItsRightOrTheClientPassword) {
    int opened = 0;
    {
        // All 150 inventory flags are '0', so the administration right is missing. The second
        // block sets only the flag at index 135, the one the dialog asks for.
        test_writeSecurityFile(win, test_loginName(), kSecurityInventoryFlags, std::string(150, '0'));
        CTimeCardsDlg& d = start(Road::Suite);
        d.setAdminRunner([&](CTimeCardsDlg&) { ++opened; });
        messages.clear();
        d.OnAdministration();
        EXPECT_EQ(opened, 0);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, "You do not have Administration permission");
        EXPECT_EQ(messages.shown()[0].caption, "Permission");
        // The old dialog must be gone before start() runs again. Assigning over it would build the
        // new dialog first and destroy the old one afterwards, whose destructor would then close
        // the database session just opened.
        dialog.reset();
    }
    {
        fs::remove(win / "qorsecurity");
        fs::remove(win / "qorsecurity_user");
        std::string flags(150, '0');
        flags[135] = '1';
        test_writeSecurityFile(win, test_loginName(), kSecurityInventoryFlags, flags);
        CTimeCardsDlg& d = start(Road::Suite);
        d.setAdminRunner([&](CTimeCardsDlg&) { ++opened; });
        d.OnAdministration();
        EXPECT_EQ(opened, 1);
        dialog.reset();
        // Takes back the suite's hand-over, both the variables and g_session, so that the
        // payroll-alone start below does not meet its remains.
        for (const char* name : {"QORUSER", "QORCTLFILE", "QORINVCL"})
            unsetenv(name);
        g_session = SessionEnvironment{};
    }
    // Payroll-alone: the client's password, when it has one.
    CTimeCardsDlg& d = start(Road::PayAlone);
    d.setAdminRunner([&](CTimeCardsDlg&) { ++opened; });
    d.OnAdministration();
    EXPECT_EQ(opened, 2);
    // The header is loaded first so that writing it back changes the password and keeps the other
    // fields as they are.
    payname_loadHeader();
    std::snprintf(g_companyHeader.password, sizeof g_companyHeader.password, "%s", "Secret");
    ASSERT_NE(payname_writeHeader("", &g_companyHeader), 0);
    int asked = 0;
    std::string answer = "wrong";
    // The asker captures answer by reference, so changing the variable later changes the next
    // reply without installing a new one.
    d.setPasswordAsker([&] {
        ++asked;
        return answer;
    });
    d.OnAdministration();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(opened, 2);
    // The stored password is "Secret": this reply differs from it only in case and must be
    // accepted.
    answer = "SECRET";
    d.OnAdministration();
    EXPECT_EQ(opened, 3);
}

TEST_F(TimeCards, AdministrationListsCorrectsAndSetsTheRounding) {
    CTimeCardsDlg& d = start(Road::PayAlone);
    // The dialog has already read its settings, so they are read again by hand. The flag is set
    // here to prove at the end that saving the rounding leaves it alone.
    prefs_writeTagFile(clock_settingsPath().c_str(), "ALLOWUSERCHG", "1");
    d.settings() = clock_readSettings();
    ASSERT_EQ(clock_punchIn("3", "20260115", "070000", "07:00", "07:30"), ClockWritten);
    ASSERT_EQ(clock_punchIn("1", "20260115", "080000", "08:00", "12:00"), ClockWritten);
    ASSERT_EQ(clock_punchIn("1", "20260112", "080000", "08:00", ""), ClockWritten); // left open
    ASSERT_EQ(clock_punchIn("1", "20260113", "080000", "08:00", "16:00", kAutoClockOutNote), ClockWritten);
    ASSERT_EQ(clock_punchIn("1", "20260101", "080000", "08:00", "16:00", "old"), ClockWritten);

    auto admin = std::make_unique<CClockAdminDlg>(d.settings(), &d);
    CReportCtrl* list = admin->list();
    EXPECT_EQ(admin->rangeCombo()->count(), 4);
    // The dialog opens on today's punches of all employees, so only the two of the 15th appear.
    EXPECT_EQ(column(list, 0), (std::vector<std::string>{"1", "3"}));
    admin->employeeCombo()->SetValue("00001");
    // For employee 1 the last seven days hold the 12th, the 13th and the 15th; the punch of the
    // 1st falls outside.
    admin->rangeCombo()->SetValueInt(DateRangeDates::RangeLast7Days);
    admin->OnApply();
    EXPECT_EQ(column(list, 2).size(), 3u);
    EXPECT_EQ(column(list, 6), (std::vector<std::string>{"", "* Auto Clock Out *", ""}));
    // Row 0 is the punch left open on the 12th and row 1 the automatic clock-out of the 13th. Both
    // are marked yellow, while the ordinary punch of the 15th is not.
    EXPECT_EQ(list->GetCellBackColor(0, 1), rgbColor(255, 255, 0));
    EXPECT_EQ(list->GetCellBackColor(1, 3), rgbColor(255, 255, 0));
    EXPECT_NE(list->GetCellBackColor(2, 1), rgbColor(255, 255, 0));

    // The entry's checks, in their order.
    struct Case {
        const char* date;
        const char* employee;
        const char* in;
        const char* out;
        const char* note;
        const char* balloon;
    };
    // Each case spoils one field, so the balloon names the check that stopped it. An empty Clock
    // Out is no error for employee 2, but it is for employee 1, whose punch of the 12th is still
    // open.
    const Case cases[] = {
        {"", "00002", "09:00", "", "x", "Date cannot be empty"},
        {"0115C6", "", "09:00", "", "x", "Employee cannot be empty"},
        {"0115C6", "00002", "", "", "x", "Clock In cannot be empty"},
        {"0115C6", "00002", "09:00", "", "", "Administration Note cannot be empty"},
        {"0115C6", "00001", "09:00", "", "x", "Clock Out cannot be empty"},
    };
    const long before = DATENT(CClockFile::kDataFile);
    for (const Case& c : cases) {
        CClockEntryDlg entry(d.settings(), 0, "0115C6", true, admin.get());
        entry.dateField()->SetValue(c.date);
        entry.employeeCombo()->SetValue(c.employee);
        entry.clockInCombo()->SetValue(c.in);
        entry.clockOutCombo()->SetValue(c.out);
        entry.noteField()->SetValue(c.note);
        entry.OnSave();
        EXPECT_EQ(lastBalloon(), c.balloon) << c.balloon;
        EXPECT_EQ(entry.result().rc, ClockNotWritten);
    }
    EXPECT_EQ(DATENT(CClockFile::kDataFile), before);
    // Employee 9 is terminated and so not among those offered. The entry goes straight to
    // clock_saveEntry to reach that check without the combo box.
    ClockEntryInput unlisted{"0115C6", "00009", false, "09:00", "", "x"};
    EXPECT_EQ(clock_saveEntry(unlisted, 0, true).message, "Employee is invalid");

    auto fillEntry = [](const char* in, const char* out, const char* note) {
        // The captures are by value because the returned function runs later, inside OnAdd, when
        // the parameters of fillEntry no longer exist. It reports Accepted only when the row was
        // really written.
        return [=](CClockEntryDlg& e) {
            e.employeeCombo()->SetValue("00002");
            e.clockInCombo()->SetValue(in);
            e.clockOutCombo()->SetValue(out);
            e.noteField()->SetValue(note);
            e.OnSave();
            return e.result().rc == ClockWritten ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
    };
    messages.clear();
    admin->setEntryRunner(fillEntry("09:00", "08:30", "forgot"));
    admin->OnAdd();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Start Time must be before End Time"});
    EXPECT_EQ(messages.shown()[0].caption, "Error");
    EXPECT_EQ(DATENT(CClockFile::kDataFile), before);
    // Equal times are allowed and give 0.00 hours; only an end before the start is refused. The
    // new row is appended at index rows, although the list was last filtered for employee 1.
    admin->setEntryRunner(fillEntry("09:00", "09:00", "forgot"));
    const int rows = list->GetRowCount();
    admin->OnAdd();
    ASSERT_EQ(list->GetRowCount(), rows + 1);
    EXPECT_EQ(list->GetItemText(rows, 5), "0.00");
    EXPECT_EQ(list->GetItemText(rows, 1), "Brown, Bob");

    // Edit reopens the closed entry when Clock Out is emptied; Delete asks first.
    admin->employeeCombo()->SetValue("");
    admin->rangeCombo()->SetValueInt(DateRangeDates::RangeToday);
    admin->OnApply();
    const std::vector<std::string> names = column(list, 1);
    // When the name is missing, find gives the end and the index equals the number of rows, which
    // the check against GetRowCount catches.
    const int bob = static_cast<int>(std::find(names.begin(), names.end(), "Brown, Bob") - names.begin());
    ASSERT_LT(bob, list->GetRowCount());
    ASSERT_GE(bob, 0);
    list->SetRowState(bob, RPT_SELECT | RPT_FOCUS);
    // In an edit the employee and the date are fixed. Emptying Clock Out must clear the hours as
    // well, and the punch then counts as open again.
    admin->setEntryRunner([](CClockEntryDlg& e) {
        EXPECT_FALSE(e.employeeCombo()->isEnabled());
        EXPECT_FALSE(e.dateField()->isEnabled());
        e.clockOutCombo()->SetValue("");
        e.noteField()->SetValue("still here");
        e.OnSave();
        return e.result().rc == ClockWritten ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    admin->OnEdit();
    const long bobAt = clock_findOpen("2");
    ASSERT_GT(bobAt, 0);
    const ClockRow reopened = clock_readRow(bobAt);
    EXPECT_EQ(reopened.clockOut, "");
    EXPECT_EQ(reopened.hours, "");
    EXPECT_EQ(reopened.note, "still here");
    // Alice's closed punch of the 13th cannot reopen while her punch of the 12th is open.
    ClockEntryInput alice{"0113C6", "00001", true, "08:00", "", "reopen"};
    long aliceAt = 0;
    // The range is a single day on which employee 1 has one punch, so the loop picks up exactly
    // that row's address.
    for (const ClockRow& r : clock_rangeRows("00001", "20260113", "20260113"))
        aliceAt = r.address;
    ASSERT_GT(aliceAt, 0);
    messages.clear();
    EXPECT_EQ(clock_saveEntry(alice, aliceAt, true).rc, ClockNotWritten);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Employee already has an open entry"});

    messages.answer(1); // "No"
    const int count = list->GetRowCount();
    admin->OnDelete();
    EXPECT_EQ(list->GetRowCount(), count);
    EXPECT_EQ(messages.shown().back().text, "Delete this entry?");
    EXPECT_EQ(messages.shown().back().caption, "Confirm");
    EXPECT_EQ(messages.shown().back().defaultButton, 1) << "No";
    messages.answer(0); // "Yes"
    admin->OnDelete();
    EXPECT_EQ(list->GetRowCount(), count - 1);
    // The row deleted is the punch just reopened, so employee 2 has no open entry any more.
    EXPECT_EQ(clock_findOpen("2"), 0);

    // Increment 30: every half hour of the day.
    admin->incrementCombo()->SetValueInt(30);
    admin->methodCombo()->SetValueInt(3);
    admin->showCombo()->SetValueInt(1);
    const ClockSettings chosen = admin->chosenSettings();
    {
        // The entry is built from the chosen settings before they are saved. A day has 24 x 2 = 48
        // half hours; one blank entry stands ahead of 00:00 and 00:30, which puts 01:00 at index
        // 3.
        CClockEntryDlg half(chosen, 0, "0115C6", true, admin.get());
        int times = 0;
        for (int i = 0; i < half.clockInCombo()->count(); ++i)
            times += !half.clockInCombo()->itemCode(i).empty();
        EXPECT_EQ(times, 48);
        EXPECT_EQ(half.clockInCombo()->itemCode(3), "01:00");
        EXPECT_EQ(half.clockInCombo()->itemDisplayText(3), " 1:00");
    }

    // Cancel keeps the saved entries and the old rounding.
    admin->reject();
    admin.reset();
    EXPECT_EQ(clock_readSettings().increment, 15);
    EXPECT_EQ(d.settings().increment, 15);
    admin = std::make_unique<CClockAdminDlg>(d.settings(), &d);
    admin->incrementCombo()->SetValueInt(30);
    admin->methodCombo()->SetValueInt(3);
    admin->showCombo()->SetValueInt(1);
    // OK must reach two places: the settings file, read back below, and the dialog's own settings,
    // which the administration was given at construction.
    admin->OnOK();
    const ClockSettings saved = clock_readSettings();
    EXPECT_EQ(saved.increment, 30);
    EXPECT_EQ(saved.roundMethod, 3);
    EXPECT_EQ(saved.showAll, 1);
    EXPECT_EQ(saved.allowUserChange, 1);
    EXPECT_EQ(d.settings().increment, 30);
}

TEST_F(TimeCards, EditAndDeleteRefuseAPunchAnotherProcessHolds) {
    CTimeCardsDlg& d = start(Road::PayAlone);
    ASSERT_EQ(clock_punchIn("1", "20260115", "080000", "08:00", ""), ClockWritten);
    const long at = clock_findOpen("1");
    CClockAdminDlg admin(d.settings(), &d);
    ASSERT_EQ(admin.list()->GetRowCount(), 1);
    admin.list()->SetRowState(0, RPT_SELECT | RPT_FOCUS);
    // The helper's output goes to a file, so its first words can be watched for while it keeps
    // running and holding the lock.
    const std::string held = tmp.file("held.txt");
    // Locks the row in a separate process running in the background. The shell prints that
    // process's id, which is needed to end it later.
    const std::string pid = test_commandOutput(std::string(QORKIT_PATH) + " lock " + (pay / "payclock.01").string() + " " +
                                std::to_string(at) + " 30 >" + held + " 2>&1 & echo $!");
    // Waits until the helper has written something, at most 200 rounds of 50 ms, about ten
    // seconds, so the test does not run ahead of the lock.
    for (int i = 0; i < 200 && test_commandOutput("cat " + held).empty(); ++i)
        QTest::qWait(50);
    int entries = 0;
    // Counts how often the entry dialog would open. A count of 0 shows that the lock is tried
    // before the user is let in to type.
    admin.setEntryRunner([&](CClockEntryDlg&) {
        ++entries;
        return int(QDialog::Rejected);
    });
    messages.clear();
    admin.OnEdit();
    admin.OnDelete();
    EXPECT_EQ(entries, 0);
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Record locked by another user", "Record locked by another user"}));
    EXPECT_EQ(messages.shown()[0].caption, "Locked");
    EXPECT_EQ(admin.list()->GetRowCount(), 1);
    // Ending the process frees its lock, and the short wait gives it time to go before the edit is
    // tried again.
    test_commandOutput("kill " + pid);
    QTest::qWait(200);
    admin.OnEdit();
    EXPECT_EQ(entries, 1);
    // The cancelled edit let the lock go.
    EXPECT_NE(test_commandOutput(std::string(QORKIT_PATH) + " lock " + (pay / "payclock.01").string() + " " + std::to_string(at))
                  .find("granted"),
              std::string::npos);
}
