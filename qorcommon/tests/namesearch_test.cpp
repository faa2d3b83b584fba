// The receivables name search over fixture customers: the search thread, the dialog's keys and
// buttons, the optometry edition's health card and appointments, and the call check against a
// loopback stand-in of the telephone system.
#include "ctreedb.h"
#include "datapath.h"
#include "datetext.h"
#include "fakemanager.h"
#include "input.h"
#include "isam.h"
#include "namesearch.h"
#include "namesearchdlg.h"
#include "numtext.h"
#include "otherfiles.h"
#include "otherlayouts.h"
#include "prefs.h"
#include "qorcommon.h"
#include "reportctrl.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSettings>
#include <QTime>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <future>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Writes fixture records through the same field tables that the program reads with. Set up,
// OpenFiles, add for each record, then CloseFiles; the ISAM layer must have been started with
// INTISAM before.
class FixtureTable : public CQOR_CtreeDB {
public:
    FixtureTable(int number, const char* stem, const FieldTable& table) {
        SetFile(number, stem);
        SetFieldTable(&table);
        // Keys are counted from 1 and take the file numbers right after the data file: table 400
        // has its first key at 401. Tables that are open together therefore need numbers far
        // enough apart, here ten.
        for (int k = 1; k <= table.keyCount; ++k)
            AddKey(number + k, &table.keys[k], table.keys[k].indexName);
        // The temporary folder starts without data files, so opening has to create them.
        SetCreateWhenMissing(true);
    }
    long add(std::initializer_list<std::pair<int, std::string>> fields) {
        // Without this, a field left out of the list would keep the text of the record added
        // before.
        ClearFields();
        for (const auto& [field, text] : fields)
            SetField(field, text.c_str());
        WriteRecord(true);
        return GetRecordAddress();
    }
};

// Runs this thread's events until done() holds or ms have passed. The result is asked for once
// more at the end, so a timeout comes back as false rather than as a failure; callers must check
// it.
template <typename Done> bool waitFor(Done done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// One customer as spread over two files: number links the armast and arextra records, key is the
// text the name search runs on, and active is "A" unless a case wants a deleted customer with "D".
struct Customer {
    std::string number, key, last, first, phone, active = "A";
};

// Gives each test its own folder with two clients, "ar" with 60 customers and "ar2" with 10, and
// points the working folder, environment and settings at it. Tests open the search window with
// run() and act on it from a script.
class NameSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = folder.path().string();
        for (const char* sub : {"ar", "ar2", "inv", "prefs", "resource"})
            fs::create_directories(folder.path() / sub);
        // Kept for TearDown, which goes back before the members are destroyed, so the process does
        // not stand in a folder that TempFolder is about to give up.
        previous = fs::current_path();
        fs::current_path(folder.path());
        // Sends the user's settings into the temporary folder, so the tests neither read nor
        // change the real ones.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder.file("settings")));
        // The session is a global; starting from a default one keeps values of an earlier test
        // out.
        g_session = SessionEnvironment{};
        setenv("QORUSER", "clerk", 1);
        setenv("QORUNIXPATH", root.c_str(), 1);
        setenv("QORINVCL", "01", 1);
        setenv("QORARCL", "01", 1);
        folder.write("qor.ctl", "winbasepath=" + root + "\nar=" + root + "/ar\ninv=" + root + "/inv\n");
        setenv("QORCTLFILE", folder.file("qor.ctl").c_str(), 1);
        // Open just while the fixture is written; CLISAM at the end of SetUp closes it again. A
        // test that touches the files itself has to call INTISAM first.
        INTISAM(12, 60, 4);
        // The three active Smiths differ in first name to test "last/first" searches. SMYTHE JOE
        // has empty name fields, which forces the fallback to the master's name, and SMITH JOEL
        // GONE is marked "D" and must not be listed.
        std::vector<Customer> customers = {
            {"00123", "SMITH JOHN", "Smith", "John", "6135551212"},
            {"00124", "SMITH JOAN", "Smith", "Joan", "6135550000"},
            {"00125", "SMITH BOB", "Smith", "Bob", "6135550001"},
            {"00126", "SMYTHE JOE", "", "", "6135550002"},
            {"00127", "SMITH JOEL GONE", "Smith", "Joel", "6135550003", "D"},
        };
        // 55 customers are five more than the list shows. For n = 7 this gives number 00207, key
        // "BULK 07" and phone 4165550107.
        for (int n = 1; n <= 55; ++n)
            customers.push_back({num_printf("%05d", 200 + n), num_printf("BULK %02d", n), "Bulk", std::to_string(n),
                                 num_printf("41655501%02d", n)});
        writeCustomers(root + "/ar", customers);
        // A client small enough to be listed without typing; n = 4 becomes number 00004 with key
        // "FEW 04".
        std::vector<Customer> few;
        for (int n = 1; n <= 10; ++n)
            few.push_back({num_printf("%05d", n), num_printf("FEW %02d", n), "Few", std::to_string(n), num_printf("8195550%03d", n)});
        writeCustomers(root + "/ar2", few);
        CLISAM();
    }
    void TearDown() override {
        for (const char* name : {"QORUSER", "QORUNIXPATH", "QORINVCL", "QORARCL", "QORCTLFILE"})
            unsetenv(name);
        g_session = SessionEnvironment{};
        fs::current_path(previous);
    }

    // Writes each customer to both files, with the number in field 22 of armast and field 1 of
    // arextra. The ISAM layer must be open, and the folder must exist.
    static void writeCustomers(const std::string& dir, const std::vector<Customer>& list) {
        FixtureTable masters(400, "armast", kArMastRecord), extras(410, "arextra", kArExtraRecord);
        masters.OpenFiles(dir.c_str(), "01");
        extras.OpenFiles(dir.c_str(), "01");
        // One group: one sync for the whole fixture.
        isam_beginGroup();
        for (const Customer& c : list) {
            // With an empty last name the master gets "Smythe, Joe", comma included, so that
            // splitting the name can be tested; the others get "Smith John".
            masters.add({{1, c.last.empty() ? "Smythe, Joe" : c.last + " " + c.first}, {3, "1 Main St"}, {7, c.phone},
                         {22, c.number}});
            extras.add({{1, c.number}, {34, c.first}, {35, c.last}, {41, c.key}, {42, c.phone}, {53, c.active}});
        }
        isam_commitGroup();
        masters.CloseFiles();
        extras.CloseFiles();
    }

    // Runs the export while the script acts on its window once it is open.
    std::string run(const std::string& folderName, const char* start, int mode,
                    std::function<void(CNameSearchDlg&)> script) {
        // The timer fires every 20 ms while the window is open; this lets the script run once.
        bool acted = false;
        QTimer timer;
        timer.setInterval(20);
        // ar_nameSearch returns when its window closes, so the script can only get at the window
        // from a timer started before the call.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<CNameSearchDlg*>(w); d && d->isVisible() && !acted) {
                    acted = true;
                    // Started from a timer of its own, so the script runs after the loop over the
                    // top-level widgets has ended. With d as context it is dropped if the window
                    // is destroyed first.
                    QTimer::singleShot(20, d, [d, &script] {
                        script(*d);
                        // A script that leaves the window open, for instance through a failed
                        // ASSERT, would block ar_nameSearch for good. After ten seconds the window
                        // is rejected and the test fails instead.
                        if (d->isVisible())
                            QTimer::singleShot(10000, d, [d] {
                                if (d->isVisible()) {
                                    ADD_FAILURE() << "the window stayed open";
                                    d->reject();
                                }
                            });
                    });
                }
        });
        timer.start();
        const std::string answer = ar_nameSearch((root + "/" + folderName).c_str(), "01", start, mode);
        timer.stop();
        return answer;
    }

    // The text typed and its pause over.
    static void type(CNameSearchDlg& d, const std::string& text) {
        // Calls the timer's handler directly instead of waiting for the pause, so a search starts
        // at a known moment.
        d.input()->SetValue(text);
        d.OnSearchTimer();
    }
    // after is searchesStarted() as read before typing. Comparing with it recognises a search that
    // was over before the waiting began. The second wait is for the status text, which may be set
    // later than the end of the search.
    static bool searched(CNameSearchDlg& d, int after) {
        return waitFor([&] { return d.searchesStarted() > after && !d.searching(); }) &&
               waitFor([&] { return d.statusText().contains("Result") || d.statusText() == "Cancelled"; });
    }
    static std::vector<std::string> column(CNameSearchDlg& d, int c) {
        std::vector<std::string> out;
        for (int r = 0; r < d.list()->GetRowCount(); ++r)
            out.push_back(d.list()->GetItemText(r, c));
        return out;
    }

    TempFolder folder;
    std::string root;
    fs::path previous;
    ScriptedMessages messages;
};

using Texts = std::vector<std::string>;

TEST_F(NameSearchTest, NamesPhonesAndTheirLimits) {
    // numbers holds the expected rows in list order, which is key order: "SMI/JO" gives JOAN
    // (00124) before JOHN (00123). The two BULK cases leave it empty because their row counts are
    // checked instead.
    struct Case {
        const char* typed;
        Texts numbers;
        const char* status;
    };
    const Case cases[] = {
        {"SMI/JO", {"00124", "00123"}, "2 Results"},
        {"SMYTHE", {"00126"}, "1 Result"},
        {"555-1212", {"00123"}, "1 Result"},
        {"BU", {}, "Over 50 Results"},
        {"BULK 0", {}, "9 Results"},
        {"SMITH JOEL", {}, "0 Results"},
    };
    std::map<std::string, std::pair<Texts, std::string>> got;
    // All cases are typed into one window, so each search also has to clear the rows of the one
    // before. The results are collected here and compared after the window has closed.
    run("ar", "", 0, [&](CNameSearchDlg& d) {
        for (const Case& c : cases) {
            const int before = d.searchesStarted();
            type(d, c.typed);
            if (!searched(d, before))
                ADD_FAILURE() << c.typed << ": no search";
            got[c.typed] = {column(d, 0), d.statusText().toStdString()};
        }
        // The last case, "SMITH JOEL", matches only the deleted customer, so the list must be
        // empty again.
        EXPECT_EQ(column(d, 1).size(), 0u);
        d.reject();
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // "BU" matches all 55 BULK customers and is cut at 50 rows; "BULK 0" matches 01 to 09,
        // nine rows.
        if (std::string(c.typed) == "BU")
            EXPECT_EQ(got[c.typed].first.size(), 50u);
        else if (std::string(c.typed) == "BULK 0")
            EXPECT_EQ(got[c.typed].first.size(), 9u);
        else
            EXPECT_EQ(got[c.typed].first, c.numbers);
        EXPECT_EQ(got[c.typed].second, c.status);
    }
}

TEST_F(NameSearchTest, RowsShowNamesAddressAndPhone) {
    run("ar", "", 0, [&](CNameSearchDlg& d) {
        type(d, "SMYTHE");
        // A failed ASSERT leaves just this script, not the test; the watch in run() then closes
        // the window.
        ASSERT_TRUE(waitFor([&] { return d.list()->GetRowCount() == 1; }));
        EXPECT_EQ(d.list()->GetItemText(0, 1), "Smythe") << "Name 1 split when the extra names are empty";
        EXPECT_EQ(d.list()->GetItemText(0, 2), "Joe");
        EXPECT_EQ(d.list()->GetItemText(0, 3), "1 Main St");
        EXPECT_EQ(d.list()->GetItemText(0, 4), "6135550002");
        d.reject();
    });
}

TEST_F(NameSearchTest, ChoosingCancellingAndTheLastCustomer) {
    // Enter on 123 chooses the customer number directly.
    EXPECT_EQ(run("ar", "", 0, [](CNameSearchDlg& d) {
                  // Digits alone are filled up with zeros to the five of a customer number: "123"
                  // becomes "00123".
                  d.input()->SetValue("123");
                  d.OnEnter();
              }),
              "00123");
    // A choice is remembered as the last customer. The runs below depend on it: the opening status
    // names 123, and F3 loads it.
    EXPECT_STREQ(prefs_getValue("LAST_CUST"), "00123");
    // Cancel: nothing, and the last customer stays.
    std::string status;
    EXPECT_EQ(run("ar", "", 0, [&](CNameSearchDlg& d) {
                  // Read before anything is typed, so this is the text the window opens with.
                  status = d.statusText().toStdString();
                  d.reject();
              }),
              "");
    EXPECT_EQ(status, "* Enter Name as Last/First or Phone, Press F3 to load Number 123 (Smith John) *");
    EXPECT_STREQ(prefs_getValue("LAST_CUST"), "00123");
    // F3 loads it.
    EXPECT_EQ(run("ar", "", 0, [](CNameSearchDlg& d) { QTest::keyClick(d.input(), Qt::Key_F3); }), "00123");
    // Advanced.
    EXPECT_EQ(run("ar", "", 0, [](CNameSearchDlg& d) { d.advancedButton()->click(); }), "]]ADV");
    EXPECT_STREQ(prefs_getValue("LAST_CUST"), "00123");
    // Select needs exactly one row.
    EXPECT_EQ(run("ar", "", 0, [&](CNameSearchDlg& d) {
                  type(d, "SMITH");
                  waitFor([&] { return d.list()->GetRowCount() == 3; });
                  // Nothing is selected yet, so this click shows the message and the window stays
                  // open.
                  d.selectButton()->click();
                  // Rows count from 0 and follow the key: BOB, JOAN, JOHN. Row 2 is therefore
                  // 00123.
                  d.list()->SetRowState(2, RPT_SELECT | RPT_FOCUS);
                  d.selectButton()->click();
              }),
              "00123");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Please select a Patient");
    EXPECT_EQ(messages.shown()[0].caption, "Patient");
}

TEST_F(NameSearchTest, ASmallClientListsAtOnce) {
    // Nothing is typed: the ten customers must appear by themselves. Row 3 is the fourth, FEW 04,
    // hence 00004.
    EXPECT_EQ(run("ar2", "", 0, [](CNameSearchDlg& d) {
                  if (!waitFor([&] { return d.list()->GetRowCount() == 10; }))
                      ADD_FAILURE() << "listed " << d.list()->GetRowCount();
                  d.list()->SetRowState(3, RPT_SELECT | RPT_FOCUS);
                  d.OnSelect();
              }),
              "00004");
}

TEST_F(NameSearchTest, QuickRetypesNeverShowARowOfAnOlderSearch) {
    run("ar", "", 0, [&](CNameSearchDlg& d) {
        // Each new search stops the one before; the list ends with the last one's rows alone.
        for (int i = 0; i < 200; ++i) {
            type(d, i % 2 ? "BU" : "SMI");
            // Lets results of the searches so far arrive between two retypes, which is where a row
            // of a stopped search could slip in.
            QCoreApplication::processEvents();
        }
        type(d, "SMI/JOA");
        EXPECT_TRUE(waitFor([&] { return !d.searching() && d.statusText() == "1 Result"; }))
            << d.statusText().toStdString();
        // The status is already right here; another 200 ms of events give a late row the chance to
        // show itself before the list is compared.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 200)
            QCoreApplication::processEvents();
        EXPECT_EQ(column(d, 0), Texts{"00124"});
        d.reject();
    });
}

TEST_F(NameSearchTest, TypingDuringASearchInterruptsIt) {
    run("ar", "", 0, [&](CNameSearchDlg& d) {
        // Another holder of the kit keeps the search from its files for a while.
        std::promise<void> held;
        // Takes the lock that the search needs and holds it for 300 ms, so the search is certain
        // to be still running when the next text is typed.
        std::thread holder([&held] {
            std::lock_guard<std::mutex> kit(namesearch_kitLock());
            held.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        });
        // Typing may start only once the lock is really held; otherwise the first search could
        // finish before it.
        held.get_future().wait();
        type(d, "BU");
        EXPECT_TRUE(d.searching());
        type(d, "SM");
        EXPECT_EQ(d.statusText(), "Search interrupted");
        holder.join();
        EXPECT_TRUE(waitFor([&] { return !d.searching() && d.statusText().contains("Result"); }));
        // SM matches BOB, JOAN and JOHN Smith and SMYTHE JOE; the deleted JOEL is left out, and so
        // are the BULK rows of the interrupted search.
        EXPECT_EQ(d.list()->GetRowCount(), 4) << "the SM search's rows alone";
        d.reject();
    });
}

TEST_F(NameSearchTest, OptometryHealthCardAndAppointments) {
    g_session = SessionEnvironment{};
    INTISAM(12, 60, 4);
    {
        FixtureTable patients(420, "arpatient", kArPatientRecord);
        patients.OpenFiles((root + "/ar").c_str(), "01");
        // Ties the health card number to customer 00125, the row that the 10-digit search below
        // must find.
        patients.add({{1, "00125"}, {2, "9876543210"}});
        patients.CloseFiles();
        const QDate today = QDate::currentDate();
        const QTime now = QTime::currentTime();
        const std::string day = today.toString("yyyyMMdd").toStdString();
        FixtureTable events(430, "invevent", kInvEventRecord);
        events.OpenFiles((root + "/inv").c_str(), "01");
        // Gives today's date, the shifted time and "00" seconds. QTime wraps at midnight while the
        // day stays the same: at 00:10, -20 minutes gives 23:50 of today. That is why the exact
        // checks run only from 2 to 22 o'clock.
        auto stamp = [&](int minutesFromNow) {
            const QTime t = now.addSecs(minutesFromNow * 60);
            return day + t.toString("HHmm").toStdString() + "00";
        };
        // Field 2 is the state, 11 the customer and 12 the doctor. The first two share a time, the
        // third is deleted ("D"), and the fourth, 90 minutes back, is too old for the list of the
        // last hour.
        events.add({{1, "E000001"}, {2, "1"}, {3, stamp(-20)}, {11, "00123"}, {12, "00007"}});
        events.add({{1, "E000002"}, {2, "C"}, {3, stamp(-20)}, {11, "00124"}, {12, "00008"}});
        events.add({{1, "E000003"}, {2, "D"}, {3, stamp(5)}, {11, "00125"}, {12, "00007"}});
        events.add({{1, "E000004"}, {2, "X"}, {3, stamp(-90)}, {11, "00125"}, {12, "00007"}});
        events.CloseFiles();
    }
    CLISAM();
    // The two key forms, straight from the files.
    INTISAM(12, 60, 4);
    // Sets the folder and client for the files opened next, so it is called once for ar and again
    // for inv.
    MKN_SETUP((root + "/ar").c_str(), "01");
    arExtra_open();
    MKN_SETUP((root + "/inv").c_str(), "01");
    otherFile_open(OtherInvEvent);
    const QTime now = QTime::currentTime();
    const std::string day = QDate::currentDate().toString("yyyyMMdd").toStdString();
    // The time as one number: 14:05 becomes 1405.
    const int hhmm = now.hour() * 100 + now.minute();
    std::vector<AppointmentRow> rows = namesearch_appointments(day, hhmm, "");
    if (now.hour() >= 2 && now.hour() < 23) { // the walk starts at the hour before; no day boundary near
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].number, "00123");
        // Without a doctor given, the name starts with the doctor's number stripped of its zeros.
        EXPECT_EQ(rows[0].name, "7 - Smith, John");
        EXPECT_EQ(rows[0].icon, 1);
        EXPECT_EQ(rows[1].time, "") << "the same time as the row before";
        EXPECT_EQ(rows[1].icon, 2);
        EXPECT_TRUE(rows[0].time.ends_with("am") || rows[0].time.ends_with("pm")) << rows[0].time;
    }
    // With a doctor given, the hour no longer limits the list: of the three events of 00007, the
    // one 90 minutes back now counts and the deleted one does not, which makes two. The name then
    // goes without the doctor's number.
    rows = namesearch_appointments(day, hhmm, "00007");
    std::vector<std::string> names;
    for (const AppointmentRow& r : rows)
        names.push_back(r.name);
    EXPECT_EQ(names.size(), 2u) << "the doctor's whole day, deleted ones passed over";
    if (!rows.empty()) {
        EXPECT_EQ(rows[0].name.find(" - "), std::string::npos);
    }
    otherFile_close(OtherInvEvent);
    arExtra_close();
    // Closed again so that the window starts from the same state as in the other tests.
    CLISAM();
    EXPECT_EQ(namesearch_timeText(1330), "1:30pm");

    // Turns on the optometry edition for this client, which is what makes the appointment button
    // visible.
    folder.write("inv/invsetup.inf", "OPTOMETRYSYS 01\n");
    // A 10-digit text beginning with 9: the patient with that health card number; the list
    // shows the events of the last hour (none near midnight, when they fall on the day's end).
    const bool listed = now.hour() >= 2 && now.hour() < 23;
    // Stays -1 if the script never gets as far as the list, which the check for 2 then reports.
    int appointments = -1;
    const std::string chosen = run("ar", "", 0, [&](CNameSearchDlg& d) {
                  EXPECT_TRUE(d.appointmentButton()->isVisibleTo(&d));
                  const int before = d.searchesStarted();
                  type(d, "9876543210");
                  searched(d, before);
                  EXPECT_EQ(column(d, 0), Texts{"00125"});
                  d.appointmentButton()->click();
                  EXPECT_TRUE(d.appointments()->isVisible());
                  appointments = d.appointments()->GetRowCount();
                  // Near midnight the list may be empty; rejecting then closes the window, so
                  // run() can return.
                  if (appointments > 0)
                      d.takeAppointment(0);
                  else
                      d.reject();
              });
    if (listed) {
        EXPECT_EQ(appointments, 2);
        EXPECT_EQ(chosen, "00123") << "a double-click takes the appointment's customer";
    }
}

TEST_F(NameSearchTest, TheCallCheckOffersTheCallerForF4) {
    // Has to exist before the configuration is written, because its port goes into that file.
    FakeManager manager;
    folder.write("inv/invphone.cnf.01", "<AST_HOST>127.0.0.1</AST_HOST>\n<AST_USER>desk</AST_USER>\n<AST_PASS>s3cret</AST_PASS>\n"
                                        "<AST_PORT>" + std::to_string(manager.port()) + "</AST_PORT>\n");
    // The extension is the desktop user's preference.
    session_getWindowsUser();
    prefs_writeTagFile(("prefs/" + g_session.windowsUser + ".pref").c_str(), "PHONE_EXT", "12");
    // Extension 12 is bridged to the trunk channel, and the outside caller's number stands on that
    // second channel. The check has to follow the bridge, then offer the last seven digits:
    // 16135551212 becomes 5551212.
    manager.channels = "Event: CoreShowChannel\r\nChannel: PJSIP/12-00000003\r\nBridgedChannel: PJSIP/trunk-00000004\r\n"
                       "CallerIDnum: 12\r\n\r\n"
                       "Event: CoreShowChannel\r\nChannel: PJSIP/trunk-00000004\r\nCallerIDnum: 16135551212\r\n\r\n";
    EXPECT_EQ(run("ar", "", 0, [&](CNameSearchDlg& d) {
                  ASSERT_TRUE(waitFor([&] { return d.statusText().startsWith("* Active"); })) << d.statusText().toStdString();
                  EXPECT_EQ(d.statusText(), "* Active phone call detected - Press F4 to search for 5551212 *");
                  EXPECT_TRUE(d.callIconShown());
                  const int before = d.searchesStarted();
                  QTest::keyClick(d.input(), Qt::Key_F4);
                  EXPECT_EQ(d.input()->GetValueStr(), "5551212");
                  searched(d, before);
                  EXPECT_EQ(column(d, 0), Texts{"00123"});
                  // With the caller as the one row found, Enter takes that customer, although the
                  // input holds digits.
                  d.OnEnter();
              }),
              "00123");
}

} // namespace
