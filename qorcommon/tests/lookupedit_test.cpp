/*
 * Exercises the lookup edit field in a real, active window: how it shows and stores values by
 * format, and how it starts searches, outside programs and the calendar. The tests type keys and
 * move the focus, since the field switches between its shown and its typed form on focus changes.
 * Library calls are caught by placing fake functions in the services table with qor_setServices
 * and restoring the former table at the end. The fakes note what they were given in globals, which
 * the tests then read.
 */
#include "lookupedit.h"

#include "datetext.h"
#include "qorcommon.h"
#include "prefs.h"
#include "process.h"
#include "qorservices.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QtTest/QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <QSettings>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

time_t localNoon(int year, int month, int day) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 12 May 2026 becomes 126, 4 and 12.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    // A negative value lets mktime work out itself whether daylight saving time applies on that
    // day.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// The services are plain function pointers without room for a context, so the fakes can record
// their calls only in globals.
int g_vendorSearches = 0;
std::string g_vendorAsked;

const char* fakeVendorSearch(const char* start) {
    ++g_vendorSearches;
    g_vendorAsked = start ? start : "";
    // The trailing blanks are deliberate input: the field must show V1000 without them.
    return "V1000  ";
}

struct IndexSearchAsked {
    int type = 0;
    std::string product, client, path, preset;
} g_indexAsked;

int fakeIndexInitialize(int type, const char* product, const char* client, const char* path) {
    // The preset is emptied with each initialisation, so a text left from an earlier search cannot
    // pass for a new one.
    g_indexAsked = {type, product, client, path, ""};
    return 0;
}
int fakeIndexPreset(int, const char* text) {
    g_indexAsked.preset = text;
    return 0;
}
const char* fakeIndexShow() {
    return "C-7  ";
}

class LookupEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        before_ = fs::current_path();
        fs::current_path(tmp_.path());
        // Settings stored through QSettings land in the temporary folder and not in those of the
        // user who runs the tests.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(tmp_.dir()));
        g_session.user = "tester";
        window.resize(300, 100);
        // Both fields are children of the window, which deletes them; the fixture must not do so
        // itself.
        edit = new CLookupEdit(&window);
        other = new QLineEdit(&window);
        edit->setGeometry(10, 10, 150, 24);
        other->setGeometry(10, 50, 150, 24);
        // The pictures are written relative to the working directory, which is why that was
        // changed first.
        fs::create_directories("resource");
        QImage picture(13, 13, QImage::Format_RGB32);
        picture.fill(Qt::white);
        picture.save("resource/find.bmp", "BMP");
        picture.save("resource/calendar.bmp", "BMP");
        window.show();
        QApplication::setActiveWindow(&window);
        // Focus events reach a widget only in an active window, and most checks here rest on them.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Moves the focus away so that the field takes its finished form, and runs the pending events
    // before the caller checks the result.
    void leave() {
        other->setFocus();
        QCoreApplication::processEvents();
    }
    void TearDown() override { fs::current_path(before_); }
    TempFolder tmp_;
    fs::path before_;
    QWidget window;
    CLookupEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

} // namespace

TEST_F(LookupEditTest, AccountsAndDatesShowAndStoreByTheirType) {
    edit->SetFormat('E', 7, 0);
    edit->setFocus();
    QTest::keyClicks(edit, "1234567");
    leave();
    EXPECT_EQ(edit->text(), "1234-567");
    EXPECT_STREQ(edit->GetValue(), "1234567");
    edit->setFocus();
    QCoreApplication::processEvents();
    // The dash belongs to the display alone: it disappears as soon as the field has the focus
    // again.
    EXPECT_EQ(edit->text(), "1234567");
    edit->selectAll();
    QTest::keyClicks(edit, "123456789");
    EXPECT_EQ(edit->text(), "1234567") << "seven digits while focused";

    // The clock is fixed because the typed 0315 has no year; the field adds it from the current
    // date, here 2026.
    date_setNow(localNoon(2026, 5, 12));
    edit->SetFormat('G', 6, 0);
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, "0315");
    leave();
    EXPECT_EQ(edit->text(), "15-Mar-26");
    // The stored year is a decade letter and a digit: C and 6 for 26.
    EXPECT_STREQ(edit->GetValue(), "0315C6");
    date_setNow(0);
}

TEST_F(LookupEditTest, APromptCountsAsEmpty) {
    edit->SetFormat('@', 20, 0);
    edit->SetCueText("Name");
    leave();
    // Once the focus is gone, text() returns the prompt, so it cannot tell whether the field is
    // empty; GetValue and IsEmpty can.
    EXPECT_EQ(edit->text(), "Name");
    EXPECT_STREQ(edit->GetValue(), "");
    EXPECT_EQ(edit->IsEmpty(), 1);
}

TEST_F(LookupEditTest, TrailingQuestionMarkRunsItsLookupOnce) {
    QorServices fake;
    fake.apVendorMasterSearch = fakeVendorSearch;
    const QorServices previous = qor_setServices(fake);
    edit->SetFormat('@', 10, 0);
    edit->SetSearchKind(2);
    edit->setFocus();
    QTest::keyClicks(edit, "Acme?");
    QTest::keyClick(edit, Qt::Key_Return);
    // The question mark only asks for the lookup and is cut off before the text is passed on:
    // "Acme?" arrives as "Acme".
    EXPECT_EQ(g_vendorSearches, 1);
    EXPECT_EQ(g_vendorAsked, "Acme");
    EXPECT_EQ(edit->text(), "V1000");
    qor_setServices(previous);
}

// Kind 11 searches the client the library was last given, never the session's inventory client.
TEST_F(LookupEditTest, CostDesignationSearchUsesTheLibrarysCurrentClient) {
    QorServices fake;
    fake.qorsearchInitialize = fakeIndexInitialize;
    fake.qorsearchSetDefaultSearchString = fakeIndexPreset;
    fake.qorsearchShowsearch = fakeIndexShow;
    const QorServices previous = qor_setServices(fake);
    // The session's client 07 differs from the 03 given to the library below, so a mix-up of the
    // two would show in g_indexAsked.
    g_session.invClient = "07";
    g_session.invPath = tmp_.dir();
    _qorsalesperson_initialize(tmp_.dir().c_str(), "03");
    edit->SetFormat('@', 10, 0);
    edit->SetSearchKind(11);
    edit->setFocus();
    // Leading blanks and the question mark are both removed before the text becomes the preset: "
    // AB?" turns into "AB".
    QTest::keyClicks(edit, "  AB?");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(g_indexAsked.type, 7);
    EXPECT_EQ(g_indexAsked.product, "inv");
    EXPECT_EQ(g_indexAsked.client, "03");
    EXPECT_EQ(g_indexAsked.path, tmp_.dir());
    EXPECT_EQ(g_indexAsked.preset, "AB");
    EXPECT_EQ(edit->text(), "C-7");
    qor_setServices(previous);
}

TEST_F(LookupEditTest, F3RecallsTheRememberedValueAsEnter) {
    edit->SetFormat('@', 20, 0);
    edit->SetRememberKey("Employee", "LAST_NAME");
    edit->setFocus();
    QTest::keyClicks(edit, "Smith");
    // The value is remembered when the field is left, so this has to come before the preference is
    // read.
    leave();
    EXPECT_STREQ(prefs_getValue("LAST_NAME"), "Smith");
    // The field is emptied first, so that Smith can come back only from the remembered value.
    edit->SetValue("");
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F3);
    EXPECT_STREQ(edit->GetValue(), "Smith");
    EXPECT_NE(QApplication::focusWidget(), edit) << "F3 acts as Enter";
}

TEST_F(LookupEditTest, OutsideSearchProgramsGetTheTextAndTheLineCode) {
    TempFolder programs, runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    setenv("QORTEST_RECORD", tmp_.file("record").c_str(), 1);
    // The test child answers with the text after "reply:" and writes the environment it was given
    // to the record file named above.
    setenv("QORTEST_CHILD", "reply:ST-100", 1);
    proc_setProgramFolder(programs.path().string());
    for (const char* folder : {"inv", "ar", "ap"})
        fs::create_directories(programs.file(folder));
    fs::create_symlink(QOR_TEST_CHILD, programs.file("inv/stockfinder.qor"));
    fs::create_symlink(QOR_TEST_CHILD, programs.file("ar/custfinder.qor"));
    fs::create_symlink(QOR_TEST_CHILD, programs.file("ap/vendfinder.qor"));
    struct Case {
        int kind;
        const char* line;
    };
    // Six kinds share the three linked programs. The line code tells the program what is wanted,
    // and kinds 6 and 7 use the same one.
    const Case cases[] = {{4, "I"}, {5, "T"}, {8, "W"}, {12, "V"}, {6, "P"}, {7, "P"}};
    for (const Case& c : cases) {
        // Without the removal, a record left by the previous kind could satisfy the check even if
        // no program had run.
        fs::remove(tmp_.file("record"));
        edit->SetFormat('@', 20, 0);
        edit->SetSearchKind(c.kind);
        edit->SetValue("bolt");
        edit->RunSearch();
        EXPECT_EQ(edit->text(), "ST-100") << c.kind;
        const std::string record = tmp_.read("record");
        EXPECT_NE(record.find(std::string("QORCE=bolt\nQORLINENO=") + c.line + "\n"), std::string::npos)
            << c.kind << " " << record;
        // The variable must be present but empty after the search; an unset one would give a null
        // pointer and fail here.
        EXPECT_STREQ(std::getenv("QORLINENO"), "") << c.kind;
    }
    proc_setProgramFolder("");
    for (const char* name : {"XDG_RUNTIME_DIR", "QORTEST_RECORD", "QORTEST_CHILD"})
        unsetenv(name);
}

namespace {
// Starts at -1, so that a calendar which was not called differs from one called with the flag at
// 0.
int g_lateDecade = -1;
int fakeSetDate(const char*, int lateDecade) {
    g_lateDecade = lateDecade;
    return 8;
}
const char* fakeShow(int, int) {
    return "";
}
} // namespace

TEST_F(LookupEditTest, LateDecadeFlagReachesTheCalendarOnly) {
    QorServices fake;
    fake.calendarSetDate = fakeSetDate;
    fake.calendarShow = fakeShow;
    const QorServices previous = qor_setServices(fake);
    edit->SetFormat('G', 6, 0x04 | 0x20);
    edit->SetValue("010125");
    // The year 25 becomes C5, the same form as without the flag; the flag itself shows up only as
    // the 1 passed to fakeSetDate.
    EXPECT_STREQ(edit->GetValue(), "0101C5") << "the stored form keeps the decade letter below '8'";
    edit->ShowCalendar();
    EXPECT_EQ(g_lateDecade, 1);
    qor_setServices(previous);
}
